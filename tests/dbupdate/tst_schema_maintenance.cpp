// The built-in schema-maintenance jobs on a copy of the sample hospital: what each job
// adds or changes, that repeating a job is harmless, that a failing statement is reported
// while the job goes on, and the Patient_Files copy tick by tick.

#include "SchemaSiteFixture.h"

#include "config/NextToken.h"

#include "config/CurrentUser.h"
#include "config/SignIn.h"
#include "dbupdate/IndexScripts.h"
#include "dbupdate/OtherUpdates.h"
#include "dbupdate/PatientFiles.h"
#include "dbupdate/SchemaJobs.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Sign-in prompt installed for the whole test case. It counts each request in asked and returns
// whatever answer holds, so an emptied answer reaches the code as a sign-in that gave no
// credentials.
struct OneAnswerPrompt : SignInPrompt {
    // An empty optional is returned unchanged; init restores a filled answer before every test
    // row.
    std::optional<SignInCredentials> answer;
    // Number of askCredentials calls since the last init; radiologyTables reads it to tell whether
    // a sign-in was kept between two runs.
    int asked = 0;
    // The prompt text is ignored: every call gets the same answer.
    std::optional<SignInCredentials> askCredentials(const QString &) override
    {
        ++asked;
        return answer;
    }
};

// Returns each name that already appeared earlier in the list, compared without case, so a name
// seen three times is listed twice. Example: {"ID", "Name", "id"} gives {"id"}; an empty list
// gives an empty list.
QStringList duplicates(const QStringList &columns)
{
    // Lower-cased names, so "VerifiedBy" and "verifiedby" count as one column.
    QSet<QString> seen;
    QStringList twice;
    for (const QString &c : columns)
        if (seen.contains(c.toLower()))
            twice << c;
        else
            seen.insert(c.toLower());
    return twice;
}

} // namespace

// Each test builds its own SchemaSiteFixture, damages it where a row asks for that, runs one job
// through the fixture's statements, then checks columns, row counts, dialog texts, the result box
// and the log.
class tst_schema_maintenance : public QObject {
    Q_OBJECT

    OneAnswerPrompt m_prompt;

private Q_SLOTS:
    // Prepares the sample site once before any fixture is built, and installs m_prompt as the
    // global sign-in prompt for every test; m_prompt is a member so it lives as long as all the
    // tests.
    void initTestCase()
    {
        SchemaSiteFixture::sampleSite();
        setSignInPrompt(&m_prompt);
    }
    // Uninstalls the prompt so nothing keeps pointing at m_prompt once the test object is gone.
    void cleanupTestCase() { setSignInPrompt(nullptr); }
    // Runs before every test and every data row, so each starts without a kept sign-in and with
    // the default answer, even after radiologyTables emptied it.
    void init()
    {
        // Without this, a sign-in kept by an earlier test would carry over and change how often
        // the prompt is asked.
        forgetLoginComponent();
        m_prompt.asked = 0;
        m_prompt.answer = SignInCredentials{QStringLiteral("8"), QStringLiteral("7DA2")};
    }

    // Runs Demographics twice on one fixture. The second run must leave every column list
    // unchanged and free of case-insensitive repeats, and must not repeat its civil-status
    // inserts.
    void demographicsTwiceAddsNoColumnTwice()
    {
        SchemaSiteFixture site;
        Demographics(*site.statements);
        const QStringList master = site.columns(QStringLiteral("patient_data..tbmaster"));
        const QStringList master2 = site.columns(QStringLiteral("patient_data..tbmaster2"));
        QVERIFY(master.contains(QStringLiteral("VerifiedBy")));
        QVERIFY(master.contains(QStringLiteral("TelNumTemp")));
        QVERIFY(master2.contains(QStringLiteral("ContactCellNum")));
        QVERIFY(master2.contains(QStringLiteral("ContactHospNum")));
        QVERIFY(site.columns(QStringLiteral("patient_data..tbhismaster")).contains(QStringLiteral("IdNum")));

        // Clearing the box lets the later boxHas checks see only the second run's lines.
        site.box.clear();
        Demographics(*site.statements);
        QCOMPARE(site.columns(QStringLiteral("patient_data..tbmaster")), master);
        QCOMPARE(site.columns(QStringLiteral("patient_data..tbmaster2")), master2);
        // duplicates ignores case, so a second ADD of a column under another spelling of case also
        // fails here.
        for (const char *table : {"tbmaster", "tbmaster2", "tbPatient", "tbOutPatient", "tbpatientGuarantor", "tbhismaster"})
            QCOMPARE(duplicates(site.columns(QStringLiteral("patient_data..") + QLatin1String(table))), QStringList());
        // The second run finds every checked column and says so.
        QVERIFY(site.boxHas(QStringLiteral("VerifiedBy - tbmaster")));
        // The second run adds nothing, so no "New Added Fields" line may appear.
        QVERIFY(!site.boxHas(QStringLiteral("New Added Fields")));
        // Exactly two rows for IDs 6 and 7 after two runs means the inserts were not added twice.
        QCOMPARE(site.local.scalar(QStringLiteral("SELECT count(*) FROM build_file..tbcocivilstatus WHERE civilstatusID IN (6, 7)")).toInt(), 2);
        QCOMPARE(site.local.scalar(QStringLiteral("SELECT CivilStatus FROM build_file..tbcocivilstatus WHERE civilstatusID = 7")).toString(),
                 QStringLiteral("Annulled"));
        // Each run ends with its own "Done." dialog.
        QCOMPARE(site.dialogs.texts(), (QStringList{"Done.", "Done."}));
    }

    // "Done." only when every statement ran; otherwise how many failed. Each field added is
    // named by its table and column, and only once it was added.
    void demographicsSaysDoneOnlyWhenEverythingRan_data()
    {
        // ranBefore runs the job once before the measured run.
        QTest::addColumn<bool>("ranBefore");
        // breakIt holds ';'-separated statements run on the local database to damage the site;
        // empty means no damage.
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("message");
        // Text the box must contain; an empty string skips that check.
        QTest::addColumn<QString>("failureInBox");
        // The count and the noun change with the number of failures: compare the singular message
        // of the "one table missing" row.
        const QString two = QStringLiteral("2 statements failed; each is listed with its error in the result box. The other statements ran.");
        // The first run does not widen the two tbmaster2 columns it is about to add.
        QTest::newRow("sample hospital, first run")
            << false << QString() << "Done." << "Not widened, not there: patient_data.dbo.tbmaster2.MotherEmpAddress";
        // Nothing is left to add, yet the run still ends in "Done.".
        QTest::newRow("second run") << true << QString() << "Done." << QString();
        // The new civil-status table has no civilstatusID column, so the two statements naming it
        // fail while the rest run.
        QTest::newRow("a column of another name: two deletes fail")
            << true << "DROP TABLE build_file..tbcocivilstatus; CREATE TABLE build_file..tbcocivilstatus (ID int, CivilStatus varchar(50))"
            << two << "Invalid column name 'civilstatusID'.";
        // Only the ALTER on the dropped table fails, and the box shows that statement as the job
        // built it.
        QTest::newRow("one table missing")
            << true << "DROP TABLE patient_data..tbHisMaster2"
            << "1 statement failed; each is listed with its error in the result box. The other statements ran."
            << "ALTER TABLE  PATIENT_DATA..tbHisMaster2  ADD  IdNum  VARCHAR(20) NULL";
    }
    // Takes a snapshot of the columns of eight patient tables, runs Demographics, and requires the
    // "New Added Fields" lines in the box to match exactly the columns that appeared, ignoring
    // order and case.
    void demographicsSaysDoneOnlyWhenEverythingRan()
    {
        QFETCH(bool, ranBefore);
        QFETCH(QString, breakIt);
        QFETCH(QString, message);
        QFETCH(QString, failureInBox);
        SchemaSiteFixture site;
        // The first run's dialogs and box lines are thrown away, so only the measured run is
        // compared.
        if (ranBefore) {
            Demographics(*site.statements);
            site.dialogs.shown.clear();
            site.box.clear();
        }
        // SkipEmptyParts drops the empty piece that an empty breakIt would give, so no empty
        // statement is executed.
        for (const QString &statement : breakIt.split(u';', Qt::SkipEmptyParts))
            site.local.execute(statement);
        const char *const tables[] = {"tbPatient",         "tbOutPatient", "tbpatientinformant", "tbpatientGuarantor",
                                      "tbmaster",          "tbmaster2",    "tbHisMaster",        "tbHisMaster2"};
        // Two texts: the embedded engine keeps the column list of a "SELECT *" text it has seen.
        const auto columnsNow = [&site](const char *table, const char *where) {
            try {
                return site.local.query(QStringLiteral("SELECT * FROM patient_data..") + QLatin1String(table) + QLatin1String(where)).columns;
            } catch (const db::DbError &) {
                return QStringList();   // the table the row dropped
            }
        };
        // Column lists before the run, keyed by table name.
        QMap<QString, QStringList> before;
        for (const char *table : tables)
            before[QLatin1String(table)] = columnsNow(table, " WHERE 2=3");

        Demographics(*site.statements);

        // The run shows exactly one dialog, holding the expected summary.
        QCOMPARE(site.dialogs.texts(), QStringList{message});
        // On failure the whole box is printed, which shows every failed statement.
        if (!failureInBox.isEmpty())
            QVERIFY2(site.boxHas(failureInBox), qPrintable(site.box.join(u'\n')));
        // Each column present after the run but not before, without regard to case, written like
        // the job's own box line so the two lists compare directly.
        QStringList added;
        for (const char *table : tables)
            for (const QString &column : columnsNow(table, " WHERE 3=4"))
                if (!before.value(QLatin1String(table)).contains(column, Qt::CaseInsensitive))
                    added << QStringLiteral("New Added Fields: ") + QLatin1String(table) + u'.' + column;
        // A first run on the sample adds at least 40 columns; a repeated run adds at most one.
        QVERIFY(ranBefore ? added.size() <= 1 : added.size() >= 40);
        // Sorting both lists and lower-casing the joined text makes the comparison blind to order
        // and case. A column added without a box line, or announced but not added, fails it.
        QStringList said = site.box.filter(QStringLiteral("New Added Fields"));
        added.sort(Qt::CaseInsensitive);
        said.sort(Qt::CaseInsensitive);
        QCOMPARE(said.join(u'\n').toLower(), added.join(u'\n').toLower());
    }

    // Each job meets a table that is not there: the failure is reported where that job
    // reports, and a later statement of the same job still runs.
    void failingStatementIsReportedAndTheJobGoesOn_data()
    {
        // breakIt is one statement run before the job to drop a table the job uses.
        QTest::addColumn<QString>("breakIt");
        // Chooses the call in the switch below: 0 Demographics, 1 OtherUpdates 0, 2 OtherUpdates
        // 2, 3 one tick of PatientFilesCopy.
        QTest::addColumn<int>("job");
        // Text of the failing statement or message that must be reported.
        QTest::addColumn<QString>("reported");
        // True looks in the result box, false in the log.
        QTest::addColumn<bool>("inBox");
        QTest::addColumn<QString>("laterWork");   // fails unless the later statement ran
        // Value laterWork must return once the job has gone past its failure.
        QTest::addColumn<int>("laterCount");

        // The civil-status insert fails and is reported in the box, while the later IdNum column
        // on tbHisMaster2 is still added, so counting it gives 0 rather than an error.
        QTest::newRow("demographics")
            << "DROP TABLE build_file..tbcocivilstatus" << 0
            << "INSERT INTO build_file.dbo.tbcocivilstatus VALUES (6, 'Common Law');" << true
            << "SELECT count(IdNum) FROM patient_data..tbHisMaster2" << 0;
        // The ALTER on the dropped exam table fails and is logged; the tbcootherrevenue column
        // added later still exists.
        QTest::newRow("rate columns")
            << "DROP TABLE build_file..tbcoaudexam" << 1 << "alter table build_file..tbcoaudexam add  HMORateA float null" << false
            << "SELECT count(CreditLimitExempt) FROM build_file..tbcootherrevenue" << 3;
        // The ALTER on the dropped CT request table is logged, while StartTime is still added to
        // the X-ray result table.
        QTest::newRow("radiology tables")
            << "DROP TABLE radiology..tbCTRequest" << 2 << "alter table RADIOLOGY..[tbCTRequest] ADD SWFIN varchar(1) NULL" << false
            << "SELECT count(StartTime) FROM radiology..tbXRResult" << 0;
        // With the document table gone, the same tick still copies all 600 rows of tbDBImage.
        QTest::newRow("image copy")
            << "DROP TABLE patient_files..tbPatientDocs" << 3 << " in tbPatientDocs" << false
            << "SELECT count(*) FROM patient_files..tbDBImage" << 600;
    }

    // Damages the site, runs the chosen job once, finds the failure where that job reports, then
    // checks that a later statement of the same job took effect.
    void failingStatementIsReportedAndTheJobGoesOn()
    {
        QFETCH(QString, breakIt);
        QFETCH(int, job);
        QFETCH(QString, reported);
        QFETCH(bool, inBox);
        QFETCH(QString, laterWork);
        QFETCH(int, laterCount);

        SchemaSiteFixture site;
        site.local.execute(breakIt);
        switch (job) {
        case 0: Demographics(*site.statements); break;
        // As used in this file, the second argument picks the update: 0 rate columns, 2 radiology
        // tables, 3 radiology revenues.
        case 1: OtherUpdates(*site.statements, 0); break;
        case 2: OtherUpdates(*site.statements, 2); break;
        case 3: {
            PatientFilesCopy copy(*site.statements);
            // One tick is enough, because a tick copies from every unfinished table.
            copy.step();
            break;
        }
        }
        // On failure the box or the log searched is printed in full.
        QVERIFY2(inBox ? site.boxHas(reported) : site.logHas(reported), qPrintable((inBox ? site.box : site.log).join(u'\n')));
        // A DbError from laterWork, such as a missing column the job never added, becomes a test
        // failure with its description instead of leaving the test uncaught.
        try {
            QCOMPARE(site.local.scalar(laterWork).toInt(), laterCount);
        } catch (const db::DbError &e) {
            QFAIL(qPrintable(e.description()));
        }
    }

    // The sample's history master holds two rows. Recreating, confirmed with Yes, leaves it empty
    // with EditNum and ActionDate, keeps the audit copy with a new ID column and no repeats, and
    // lets no statement fail.
    void historyTablesRecreated()
    {
        SchemaSiteFixture site;
        QCOMPARE(site.count(QStringLiteral("patient_data..tbhisMaster")), 2);
        // Queued before the call, so the confirmation dialog receives Yes.
        site.dialogs.queue(platform::Answer::Yes);
        QVERIFY(ReCreateHistTables(*site.statements));
        QCOMPARE(site.dialogs.texts(),
                 QStringList{"Re-Create History Tables drops the eleven patient history tables (tbhisMaster to tbhisOutPatientHistory) "
                             "and every row in them, and creates them again empty. Go on?"});
        QCOMPARE(site.count(QStringLiteral("patient_data..tbhisMaster")), 0);
        for (const char *table : {"tbhismaster", "tbhisPatient2", "tbhisOutPatientHistory"})
            QVERIFY(site.columns(QStringLiteral("patient_data..") + QLatin1String(table)).contains(QStringLiteral("EditNum")));
        QVERIFY(site.columns(QStringLiteral("patient_data..tbhismaster")).contains(QStringLiteral("ActionDate")));
        // The audit copies stay, and get the one column they lacked.
        QVERIFY(site.columns(QStringLiteral("patient_data..tbMasterHist")).contains(QStringLiteral("ID")));
        QCOMPARE(duplicates(site.columns(QStringLiteral("patient_data..tbMasterHist"))), QStringList());
        // Counts the failed statements over the whole fixture, including the recreate.
        QCOMPARE(site.statements->failures(), 0);
    }

    void occupationUpload_data()
    {
        // Second line of the uploaded file; the first line is always "09999Nurse".
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");

        // The first five characters are the code; the rest, trimmed, is the description: "00001
        // Farmer   " gives "00001" and "Farmer".
        QTest::newRow("code and description") << QByteArray("00001 Farmer   ") << "00001" << "Farmer";
        // A line shorter than five characters becomes the whole code, with an empty description.
        QTest::newRow("shorter than six characters") << QByteArray("0002") << "0002" << "";
        QTest::newRow("exactly five") << QByteArray("00003") << "00003" << "";
        QTest::newRow("a quote is stored as written") << QByteArray("00004Farmer's helper") << "00004" << "Farmer's helper";
        // The text is stored literally; the row count check in the test also shows the table is
        // still there.
        QTest::newRow("SQL in the text stays text") << QByteArray("00005x'); DROP TABLE tbCoOccupation; --") << "00005"
                                                     << "x'); DROP TABLE tbCoOccupation; --";
    }

    // Writes a two-line CRLF file, uploads it, and expects two new rows; the row with the highest
    // ID carries the tested line.
    void occupationUpload()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, code);
        QFETCH(QString, description);

        SchemaSiteFixture site;
        const qint64 before = site.count(QStringLiteral("build_file..tbCoOccupation"));
        const QString path = site.folder() + QStringLiteral("/OccupationCodes.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The Nurse line comes first, so the tested line is inserted second and gets the higher
        // ID.
        f.write("09999Nurse\r\n" + line + "\r\n");
        f.close();

        QVERIFY(UploadOccupationCodes(*site.statements, path));
        QCOMPARE(site.count(QStringLiteral("build_file..tbCoOccupation")), before + 2);
        const db::ResultSet rows = site.local.query(
            QStringLiteral("SELECT Code, Description FROM build_file..tbCoOccupation WHERE ID = (SELECT max(ID) FROM build_file..tbCoOccupation)"));
        QCOMPARE(rows.rows.value(0).value(0).toString(), code);
        QCOMPARE(rows.rows.value(0).value(1).toString(), description);
        // Each message is "Adding...", the code, a space and the description; an empty description
        // leaves a trailing space before "\n". The tested line's message is expected first.
        QCOMPARE(site.front, (QStringList{"Adding..." + code + " " + description + "\n", "Adding...09999 Nurse\n"}));

        // A second upload adds every code again.
        QVERIFY(UploadOccupationCodes(*site.statements, path));
        // Codes already present are not skipped: two uploads give four new rows.
        QCOMPARE(site.count(QStringLiteral("build_file..tbCoOccupation")), before + 4);
    }

    // A fresh fixture has no occupation file: the upload returns false, adds no row, and names the
    // file in the box.
    void occupationFileMissingAddsNothing()
    {
        SchemaSiteFixture site;
        const qint64 before = site.count(QStringLiteral("build_file..tbCoOccupation"));
        QVERIFY(!UploadOccupationCodes(*site.statements, site.folder() + QStringLiteral("/OccupationCodes.txt")));
        QCOMPARE(site.count(QStringLiteral("build_file..tbCoOccupation")), before);
        QVERIFY(site.boxHas(QStringLiteral("OccupationCodes.txt")));
    }

    // OtherUpdates 0 adds seven columns to the X-ray exam table and logs "Update complete.";
    // running OtherUpdates 1 afterwards leaves that column list identical.
    void rateColumnsTwice()
    {
        SchemaSiteFixture site;
        OtherUpdates(*site.statements, 0);
        const QStringList columns = site.columns(QStringLiteral("build_file..tbcoxrayexam"));
        for (const char *c : {"HMORateA", "HMORateJ", "HMOICURate", "ProfFeeJ", "MaxDiscount", "TATStat", "CreditLimitExempt"})
            QVERIFY2(columns.contains(QLatin1String(c)), c);
        QCOMPARE(site.log.last(), QStringLiteral("Update complete."));
        OtherUpdates(*site.statements, 1);
        QCOMPARE(site.columns(QStringLiteral("build_file..tbcoxrayexam")), columns);
        QCOMPARE(site.log.last(), QStringLiteral("Update complete."));
    }

    void radiologyTables_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("sign-in cancelled") << false;
    }

    // With an emptied answer, none of the radiology columns are added and the job never logs
    // "Update complete.". A successful sign-in is kept, so a second run asks once in all; a
    // cancelled one is asked again, twice in all.
    void radiologyTables()
    {
        QFETCH(bool, signIn);
        // Reset before the fixture is built; init refills the answer for the next row.
        if (!signIn)
            m_prompt.answer.reset();
        SchemaSiteFixture site;
        OtherUpdates(*site.statements, 2);
        for (const char *request : {"tbXRRequest", "tbULRequest", "tbCTRequest", "tbNURequest"}) {
            const QStringList columns = site.columns(QStringLiteral("radiology..") + QLatin1String(request));
            for (const char *c : {"EmailStatus", "QueueNum", "isResultOngoing", "StatusHl7", "ProfID"})
                QCOMPARE(columns.contains(QLatin1String(c)), signIn);
        }
        QCOMPARE(site.columns(QStringLiteral("radiology..tbNUResult")).contains(QStringLiteral("NumCase")), signIn);
        QVERIFY(!site.logHas(QStringLiteral("Update complete.")));
        // A sign-in is kept: the second run does not ask again.
        OtherUpdates(*site.statements, 2);
        QCOMPARE(m_prompt.asked, signIn ? 1 : 2);
    }

    // Adds an MR row by hand, then runs update 3 twice. The expected five rows show the missing
    // exam settings filled in, with IncludeRevenue holding the ID in single quotes, and no row or
    // column added twice.
    void radiologyRevenues()
    {
        SchemaSiteFixture site;
        site.local.execute(QStringLiteral("INSERT INTO Radiology..tbRadiologyRevenues (RevenueID, Description) VALUES ('MR', 'MRI')"));
        OtherUpdates(*site.statements, 3);
        OtherUpdates(*site.statements, 3);
        const db::ResultSet rows = site.local.query(QStringLiteral(
            "SELECT RevenueID, IncludeRevenue, ExamTableName, ExamIDFieldName, ExamDescFieldName, ExamSectionIDFieldName "
            "FROM Radiology..tbRadiologyRevenues ORDER BY RevenueID"));
        QStringList got;
        for (const db::Row &r : rows.rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            // Cells joined with '|' so each row compares as one string.
            got << cells.join(u'|');
        }
        QCOMPARE(got, (QStringList{"CT|'CT'|tbCoCTExam|CTExamID|CTExam|CTSectionID",
                                   "MR|'MR'|tbCoOtherRevenue|OtherRevenueID|OtherRevenue|SectionID",
                                   "NU|'NU'|tbCoNucExam|NucExamID|NucExam|NucSectionID",
                                   "US|'US'|tbCoUltraExam|UltraExamID|UltraExam|UltraSectionID",
                                   "XR|'XR'|tbCoXrayExam|XrayExamID|XrayExam|XRaySectionID"}));
        QCOMPARE(duplicates(site.columns(QStringLiteral("radiology..tbRadiologyRevenues"))), QStringList());
        // Each run logs "Update complete." once.
        QCOMPARE(site.log.count(QStringLiteral("Update complete.")), 2);
    }

    void createPatientFiles_data()
    {
        // accepted tells whether CreatePatientFiles takes the typed folder.
        QTest::addColumn<QString>("folder");   // relative to the site; "" the site itself
        QTest::addColumn<bool>("accepted");

        QTest::newRow("existing folder") << "files" << true;
        // A quote in the folder path must still give a working create statement.
        QTest::newRow("folder with a quote") << "o'brien" << true;
        QTest::newRow("missing folder") << "nowhere" << false;
        // A path naming an existing file is refused like a missing folder.
        QTest::newRow("a file, not a folder") << "patient_data.sqlite" << false;
    }

    // Removes the sample's Patient_Files database so the job has to create it, then checks the
    // result or the refusal message.
    void createPatientFiles()
    {
        QFETCH(QString, folder);
        QFETCH(bool, accepted);

        SchemaSiteFixture site;
        // The connection is closed around the removal and reopened on Patient_DATA, so later
        // fixture queries still reach the site.
        site.local.close();
        QVERIFY(QFile::remove(site.folder() + QStringLiteral("/patient_files.sqlite")));
        site.local.open(db::embeddedConnectionString(site.folder(), QStringLiteral("Patient_DATA")));
        QDir(site.folder()).mkpath(QStringLiteral("files"));
        QDir(site.folder()).mkpath(QStringLiteral("o'brien"));
        const QString typed = site.folder() + u'/' + folder;

        QCOMPARE(CreatePatientFiles(*site.statements, typed), accepted);
        // Whatever folder is typed, the new database file is expected in the site folder, and only
        // when the folder was accepted.
        QCOMPARE(QFile::exists(site.folder() + QStringLiteral("/patient_files.sqlite")), accepted);
        if (accepted) {
            // An empty log means no statement of the job failed.
            QCOMPARE(site.log, QStringList());   // no statement failed
            QCOMPARE(site.count(QStringLiteral("Patient_Files..tbDBImage")), 0);
            // The new database starts empty, and the message tells the user to run the copy next.
            QCOMPARE(site.dialogs.texts(), QStringList{"Done. Copy the records next. "});
        } else {
            QCOMPARE(site.dialogs.texts(),
                     QStringList{QStringLiteral("The folder \"%1\" for the Patient_Files database does not exist or is not a folder. "
                                                "Type an existing folder and try again.")
                                     .arg(typed)});
        }
    }

    // The sample holds 4 500 images, 1 200 documents and 600 pictures; each tick copies up
    // to 2 000 rows of every unfinished table.
    void imageCopyTickByTick_data()
    {
        QTest::addColumn<QString>("table");
        // Target row counts after ticks 1, 2 and 3.
        QTest::addColumn<QList<int>>("counts");    // target rows after ticks 1, 2, 3
        QTest::addColumn<QStringList>("progress"); // the "After" line of each tick that copied

        // Images need three ticks: 2000, 4000, then the last 500. 2000 / 4500 × 100 = 44.44 shows
        // as "44.4", and 100 as "100.".
        QTest::newRow("4 500 images") << "tbPatientImage" << QList<int>{2000, 4000, 4500}
                                      << QStringList{"After Patient_Files tbPatientImage:2000    44.4%",
                                                     "After Patient_Files tbPatientImage:4000    88.9%",
                                                     "After Patient_Files tbPatientImage:4500    100.%"};
        // 1200 rows fit in one tick, so only one progress line appears and the count stays 1200.
        QTest::newRow("1 200 documents") << "tbPatientDocs" << QList<int>{1200, 1200, 1200}
                                         << QStringList{"After Patient_Files tbPatientDocs:1200    100.%"};
    }

    // Runs three ticks, checking the target count after each, then the progress lines, then the
    // fourth step, and finally that every copied row kept its source ID.
    void imageCopyTickByTick()
    {
        QFETCH(QString, table);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, progress);

        SchemaSiteFixture site;
        PatientFilesCopy copy(*site.statements);
        for (int tick = 0; tick < 3; ++tick) {
            // step returns false for the first three ticks; the fourth returns true and logs the
            // table as complete.
            QVERIFY(!copy.step());
            QCOMPARE(site.count(QStringLiteral("Patient_Files..") + table), counts.at(tick));
        }
        QStringList got;
        for (const QString &l : site.log)
            if (l.startsWith(QStringLiteral("After Patient_Files ") + table + u':'))
                got << l;
        QCOMPARE(got, progress);
        QVERIFY(copy.step());
        QVERIFY(site.logHas(table + QStringLiteral(" Complete")));
        // Same rows, same IDs.
        QCOMPARE(site.local.scalar(QStringLiteral("SELECT count(*) FROM Patient_Files..%1 f JOIN Patient_DATA..%1 p ON p.ID = f.ID").arg(table))
                     .toInt(),
                 counts.last());
    }

    // A stopped copy, or a new window, goes on from what the tables hold.
    void imageCopyResumesFromTheCounts()
    {
        // A first copy object does one tick and is dropped. A new object copies the next 2000
        // images, for 4000 in all, so it starts from the rows already in the target tables.
        SchemaSiteFixture site;
        PatientFilesCopy(*site.statements).step();
        PatientFilesCopy again(*site.statements);
        again.step();
        QCOMPARE(site.count(QStringLiteral("Patient_Files..tbPatientImage")), 4000);
        // After the two ticks, table 1 counts as complete.
        QVERIFY(again.complete(1));
    }

    // Rows copied out of order by other means leave gaps below the highest copied ID: the copy
    // still fills them and ends with the counts equal.
    void imageCopyFillsGapsBelowTheHighestCopiedRow()
    {
        // One tick copies 2000 images, then the top 500 source rows are inserted directly with
        // their IDs. Further ticks must fill the gap below them and stop at exactly 4500, copying
        // no row twice.
        SchemaSiteFixture site;
        PatientFilesCopy copy(*site.statements);
        copy.step();
        // The top 500 source rows already in place, as if copied by hand first.
        const QString columns = site.statements->connection()
                                    .query(QStringLiteral("SELECT * FROM Patient_DATA..tbPatientImage WHERE 1=0"))
                                    .columns.join(u',');
        // Explicit ID values can only be written into the identity column while this is ON; it is
        // switched OFF again afterwards.
        site.statements->connection().execute(QStringLiteral("SET IDENTITY_INSERT Patient_Files..tbPatientImage ON"));
        site.statements->connection().execute(QStringLiteral("INSERT INTO Patient_Files..tbPatientImage (%1) SELECT %1 FROM "
                                                             "Patient_DATA..tbPatientImage WHERE ID > (SELECT MAX(ID) - 500 FROM "
                                                             "Patient_DATA..tbPatientImage)")
                                                  .arg(columns));
        site.statements->connection().execute(QStringLiteral("SET IDENTITY_INSERT Patient_Files..tbPatientImage OFF"));
        // At most four more ticks, so a copy that never completes ends the loop instead of hanging
        // the test.
        for (int tick = 0; tick < 4 && !copy.complete(0); ++tick)
            copy.step();
        QCOMPARE(site.count(QStringLiteral("Patient_Files..tbPatientImage")), 4500);
        QVERIFY(copy.complete(0));
    }

    void percentFormat_data()
    {
        // One decimal place, rounded, with no leading zero and no trailing zero after the point:
        // 44.44 gives "44.4", 100 "100.", 0.5 ".5", 88.88 "88.9".
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("44.4") << 200000.0 / 4500 << "44.4";
        QTest::newRow("whole") << 100.0 << "100.";
        QTest::newRow("below one") << 0.5 << ".5";
        QTest::newRow("rounds") << 88.88 << "88.9";
    }

    void percentFormat()
    {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(formatPercent(percent), text);
    }

    // The order of the categories gives the row numbers scriptLines takes: 0 to 5, from Inventory
    // drop to Others. Each script line starts with a space, and row 5 has no lines.
    void indexScriptLibrary()
    {
        QCOMPARE(indexscripts::categories(), (QStringList{"Inventory - Drop Indexes", "Inventory", "Billing - Drop Indexes",
                                                          "Billing", "Station", "Others"}));
        QCOMPARE(indexscripts::instructions().first(), QStringLiteral(" For using NORVIX Official Indexes:"));
        const QStringList inventory = indexscripts::scriptLines(1);
        QCOMPARE(inventory.first(), QStringLiteral(" USE INVENTORY"));
        // The line counts per table show that the whole Inventory index set is present.
        QCOMPARE(inventory.filter(QStringLiteral("ON [dbo].[tbInvStockCard]")).size(), 14);
        QCOMPARE(inventory.filter(QStringLiteral("ON [dbo].[tbInvMaster]")).size(), 8);
        // The first index statement of the Inventory script creates the clustered date index.
        QVERIFY(inventory.filter(QStringLiteral("INDEX [")).first().startsWith(QStringLiteral(" CREATE CLUSTERED INDEX [by_TransDate]")));
        QCOMPARE(indexscripts::scriptLines(4).filter(QStringLiteral("ON [dbo].[tbNurseCommunicationFile]")).size(), 8);
        QVERIFY(indexscripts::scriptLines(2).contains(
            QStringLiteral(" PRINT 'DROP INDEX ' + QUOTENAME(@indexName) + ' ON ' + QUOTENAME(@tableName)")));
        QCOMPARE(indexscripts::scriptLines(5), QStringList());
    }

    // The two drop-index rows of the library.
    void dropListsAskTheCatalog_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("Inventory - Drop Indexes") << 0;
        QTest::newRow("Billing - Drop Indexes") << 2;
    }

    // Statistics, hypothetical indexes and the indexes of PRIMARY KEY and UNIQUE constraints
    // are no indexes to drop; the catalog says which they are, not their names ("Status").
    void dropListsAskTheCatalog()
    {
        // Each catalog filter must appear as its own line. The script must contain no name pattern
        // ("NOT LIKE") and no query on sysindexes.
        QFETCH(int, row);
        const QStringList lines = indexscripts::scriptLines(row);
        for (const char *flag : {" AND INDEXPROPERTY([i].[object_id], [i].[name], 'IsStatistics') = 0",
                                 " AND INDEXPROPERTY([i].[object_id], [i].[name], 'IsHypothetical') = 0",
                                 " AND [i].[is_primary_key] = 0", " AND [i].[is_unique_constraint] = 0"})
            QVERIFY2(lines.contains(QLatin1String(flag)), flag);
        QVERIFY(lines.contains(QStringLiteral(" FROM [sys].[indexes] AS [i]")));
        QCOMPARE(lines.filter(QStringLiteral("NOT LIKE")), QStringList());
        QCOMPARE(lines.filter(QStringLiteral("sysindexes")), QStringList());
    }

    // For each of the five categories with lines, one row cuts batches on "GO\r\n" and one on
    // "GO\r".
    void goLinesAreCut_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("separator");
        for (int row : {0, 1, 2, 3, 4}) {
            const QString name = indexscripts::categories().at(row);
            QTest::newRow(qPrintable(name + QStringLiteral(", GO CR LF"))) << row << QStringLiteral("GO\r\n");
            QTest::newRow(qPrintable(name + QStringLiteral(", GO CR"))) << row << QStringLiteral("GO\r");
        }
    }

    // Pasted into a window that cuts batches, no GO line of the library stays in a batch.
    void goLinesAreCut()
    {
        // The lines are joined with CRLF, and a final CRLF makes the last GO line end like the
        // others. TokenWalker then cuts the text into batches at separator.
        QFETCH(int, row);
        QFETCH(QString, separator);
        TokenWalker walker(indexscripts::scriptLines(row).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), separator);
        int batches = 0;
        while (walker.hasMore()) {
            const QString batch = walker.next().toString();
            ++batches;
            // Splitting on runs of CR and LF covers both separators, since cutting at "GO\r"
            // leaves the "\n" at the start of the next batch.
            for (const QString &line : batch.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
                QVERIFY2(line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) != 0, qPrintable(batch.left(200)));
        }
        // More than one batch shows the separator actually matched.
        QVERIFY(batches > 1);
    }
};

// Runs the tests without a GUI application; dialogs go to the fixture's dialogs record instead of
// the screen.
QTEST_GUILESS_MAIN(tst_schema_maintenance)
#include "tst_schema_maintenance.moc"
