/*
 * Tests the reference-number clash check and its repair script: CheckRefNums over one table, the
 * blocks refnums::clashBlock writes, the table-name gate, the frmFixDB window and the fix-refnums
 * command. Most tests build a RepairSite, a temporary program folder whose connection reaches
 * embedded databases, insert rows through add, run the check into an Update.SQL path, then read
 * that script back and often run it, expecting a second check to find no clash. Window tests swap
 * in recording dialogs and file openers before OpenDB and clear them afterwards. The sample
 * hospital is built once in initTestCase and copied for each data row.
 */
#include "NonRegularFiles.h"
#include "WindowChild.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "db/SampleHospital.h"
#include "db/SqlTool.h"
#include "dbupdate/DbUpdateWindows.h"
#include "dbupdate/FixRefNumsCommand.h"
#include "dbupdate/RefNumRepair.h"
#include "app/WindowRegistry.h"
#include "platform/Dialogs.h"
#include "platform/FileOpener.h"
#include "platform/ProgramFolder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPointer>

namespace {

// Stands in for the platform file opener: it records each path it is asked to open and, when
// associated is false, reports failure with an error text, so window tests can check both the path
// handed over and the association message that follows.
struct RecordingOpener : platform::FileOpener {
    QStringList opened;
    // True by default, so an open succeeds unless a data row clears it.
    bool associated = true;
    // The path is recorded even when the open fails; error is written only on failure and only
    // when a pointer is given, and the return value is associated whatever the path.
    bool open(const QString &path, QString *error) override
    {
        opened.append(path);
        if (!associated && error)
            *error = QStringLiteral("No application is associated with the specified file");
        return associated;
    }
};

// One row of a checked table: reference number (NULL when "<NULL>"), admission, when.
struct Use {
    // An empty string is not turned into NULL: it goes in as a blank value, which the "blank and
    // NULL" row expects to identify nothing.
    QString ref;
    QString id;
    // Date text bound into TransDate; in the expected results the admission with the earliest date
    // keeps the number and later ones are listed or renamed.
    QString when;
};
using Uses = QList<Use>;

// Returns "<missing>" rather than an empty string when the file cannot be opened, so a test
// expecting an empty script fails when no file was written at all.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

// Flattens the clashes to "refNum/idNum" in the order the check reports them, e.g. "XR1/B" and
// "XR1/C" for three admissions on XR1 where A has the earliest date.
QStringList clashTexts(const RefNumCheck &check)
{
    QStringList list;
    for (const RefNumClash &c : check.clashes)
        list.append(c.refNum + u'/' + c.idNum);
    return list;
}

} // namespace

// Lets QTest::addColumn<Uses> and QFETCH carry the row lists through data-driven tests.
Q_DECLARE_METATYPE(Uses)

// A program folder whose shared connection reaches embedded Station, Billing and Radiology
// databases holding the five tables that a repair script touches.
class RepairSite {
public:
    // The steps run in order: database files exist before the connection opens, tables exist
    // before tests insert into them, and the program folder is set and shared state reset before
    // SaveDBServer stores the connection string, so OpenDB later reaches these same databases.
    RepairSite()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("db"));
        // One empty file per database: the three the table names reach and the one the connection
        // string names.
        for (const char *name : {"station", "billing", "radiology", "password"}) {
            QFile f(dbFolder() + u'/' + QLatin1String(name) + QStringLiteral(".sqlite"));
            f.open(QIODevice::WriteOnly);
        }
        conn.open(connectionString());
        // The Station tables carry both ReferenceNum and RefNum; the repair statements change
        // ReferenceNum there, while add and the window tests fill RefNum.
        for (const char *table : {"Station.dbo.tbNurseCommunicationFile", "Station.dbo.tbNurseLogBook"})
            conn.execute(QStringLiteral("CREATE TABLE %1 (IDNum varchar(20), ReferenceNum varchar(30), RefNum varchar(30), TransDate datetime)")
                             .arg(QLatin1String(table)));
        // The Billing and Radiology tables have RefNum only.
        for (const char *table : {"Billing.dbo.tbBillOPDailyOut", "Billing.dbo.tbBillDailyBill", "Radiology.dbo.tbOBULRequest"})
            conn.execute(QStringLiteral("CREATE TABLE %1 (IDNum varchar(20), RefNum varchar(30), TransDate datetime)")
                             .arg(QLatin1String(table)));
        // Shared state is reset after the folder changes so nothing cached by an earlier test
        // reaches this site.
        platform::setProgramFolder(m_dir.path());
        shared::resetSharedStateForTests();
        SaveDBServer(connectionString());
    }
    // Undoes the constructor's global changes so the next test starts with no program folder and
    // no shared connection.
    ~RepairSite()
    {
        shared::resetSharedStateForTests();
        platform::setProgramFolder(QString());
    }

    QString dbFolder() const { return m_dir.path() + QStringLiteral("/db"); }
    QString connectionString() const
    {
        // The Server part is the db folder behind an "embedded:" prefix; the password field is a
        // single blank.
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=password").arg(dbFolder());
    }
    // path(QString()) gives the folder with a trailing slash, which command() chops to get the
    // folder itself.
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }

    // One parameterised insert per Use, so quotes and line breaks in the data go in unchanged;
    // only IDNum, RefNum and TransDate are set, so ReferenceNum stays NULL on Station tables.
    void add(const QString &table, const Uses &uses)
    {
        for (const Use &u : uses)
            conn.execute(QStringLiteral("INSERT INTO %1 (IDNum, RefNum, TransDate) VALUES (?, ?, ?)").arg(table),
                         {u.id, u.ref == u"<NULL>" ? QVariant() : QVariant(u.ref), u.when});
    }

    // Public so tests insert, query and run scripts on the same connection the check reads.
    db::Connection conn;

private:
    // Deleted with its databases when the site goes out of scope, so each data row starts from
    // empty tables.
    QTemporaryDir m_dir;
};

// Drives the repair through its function, its script text, its window and its command line, each
// against a fresh RepairSite.
class tst_fixrefnums : public QObject {
    Q_OBJECT

    const QString m_table = QStringLiteral("[RADIOLOGY].[dbo].[tbOBULRequest]");
    // Holds the sample hospital built once; sampleHospital copies it per row so a script run
    // leaves it unchanged for later rows.
    QTemporaryDir m_sample;
    // Empty when the sample was built; otherwise sampleHospital fails each row with this text.
    QString m_sampleError;

    static void addClashColumns()
    {
        QTest::addColumn<Uses>("uses");
        QTest::addColumn<QStringList>("clashes");
    }
    // Worked cases: C, A, B on XR1 give B then C, in date order, whatever the insert order; OR100
    // shared by A and B is never listed, in upper or lower case, while PH5 after it still gives
    // PH5/D; "abc", "ABC" and "abc " count as one number and each later row is listed under its
    // own spelling; quotes in the data pass through as they are.
    static void addClashRows()
    {
        addClashColumns();
        QTest::newRow("no clash") << Uses{{"XR1", "A", "2026-12-01"}, {"XR2", "B", "2026-12-02"}} << QStringList{};
        QTest::newRow("one admission, many rows") << Uses{{"XR1", "A", "2026-12-01"}, {"XR1", "A", "2026-12-02"}} << QStringList{};
        QTest::newRow("three admissions on one number")
            << Uses{{"XR1", "C", "2026-12-03"}, {"XR1", "A", "2026-12-01"}, {"XR1", "B", "2026-12-02"}}
            << QStringList{"XR1/B", "XR1/C"};
        QTest::newRow("the earliest keeps it, whatever the insert order")
            << Uses{{"LB7", "B", "2026-12-05"}, {"LB7", "A", "2026-12-04"}} << QStringList{"LB7/B"};
        QTest::newRow("clash after an OR number")
            << Uses{{"OR100", "A", "2026-12-01"}, {"OR100", "B", "2026-12-02"}, {"PH5", "C", "2026-12-03"}, {"PH5", "D", "2026-12-04"}}
            << QStringList{"PH5/D"};
        QTest::newRow("or in lower case is a receipt too")
            << Uses{{"or100", "A", "2026-12-01"}, {"or100", "B", "2026-12-02"}} << QStringList{};
        QTest::newRow("blank and NULL numbers identify nothing")
            << Uses{{"<NULL>", "A", "2026-12-01"}, {"<NULL>", "B", "2026-12-02"}, {"", "C", "2026-12-03"}, {"", "D", "2026-12-04"}}
            << QStringList{};
        QTest::newRow("letter case and trailing blanks are one number")
            << Uses{{"abc", "A", "2026-12-01"}, {"ABC", "B", "2026-12-02"}, {"abc ", "C", "2026-12-03"}}
            << QStringList{"ABC/B", "abc /C"};
        QTest::newRow("quote in the reference number")
            << Uses{{"O'B1", "A", "2026-12-01"}, {"O'B1", "B'X", "2026-12-02"}} << QStringList{"O'B1/B'X"};
    }

private Q_SLOTS:
    // Windows are registered before any window test; a DbError while building the sample is kept
    // instead of thrown so the other tests still run.
    void initTestCase()
    {
        installDbUpdateWindows();
        try {
            db::createSampleHospital(m_sample.filePath(QStringLiteral("db")));
        } catch (const db::DbError &e) {
            m_sampleError = e.description();
        }
    }

    // Shares its rows with addClashRows.
    void check_data() { addClashRows(); }

    // The clashes found and the script written: one block per clash, nothing for no clash.
    void check()
    {
        QFETCH(Uses, uses);
        QFETCH(QStringList, clashes);
        RepairSite site;
        site.add(QStringLiteral("Radiology.dbo.tbOBULRequest"), uses);
        const QString script = site.path(QStringLiteral("Update.SQL"));
        const RefNumCheck check = CheckRefNums(site.conn, m_table, script);
        QVERIFY2(check.ok(), qPrintable(check.error));
        // Every inserted row comes back in check.rows, whether it clashes or not.
        QCOMPARE(check.rows.rows.size(), uses.size());
        QCOMPARE(clashTexts(check), clashes);
        const QString text = readAll(script);
        // Each clash block ends with one separator and holds five UPDATE statements, so three
        // clashes mean three separators and fifteen UPDATEs; with no clash the file is written and
        // empty.
        QCOMPARE(text.count(QStringLiteral("\r\n----\r\n")), clashes.size());
        QCOMPARE(text.count(QStringLiteral("UPDATE ")), 5 * clashes.size());
        if (clashes.isEmpty())
            QCOMPARE(text, QString());
    }

    // The statements exactly, with the quotes of the data doubled and its line breaks spelled
    // out, so that no line of a literal can be read as a GO separator.
    void scriptText()
    {
        // The checked table's statement comes first under the name as given, then four fixed
        // statements whose table names are padded to line up; every literal doubles its quotes.
        QCOMPARE(refnums::clashBlock(m_table, QStringLiteral("O'B1"), QStringLiteral("B'X"), QStringLiteral("O'B1XW2")),
                 QStringLiteral(
                     "UPDATE [RADIOLOGY].[dbo].[tbOBULRequest]  SET Refnum = 'O''B1XW2' WHERE RefNum = 'O''B1' AND idnum = 'B''X'\r\n"
                     "UPDATE Station..tbnursecommunicationfile  SET ReferenceNum = 'O''B1XW2' WHERE ReferenceNum = 'O''B1' AND idnum = 'B''X'\r\n"
                     "UPDATE Station..tbnurselogbook            SET ReferenceNum = 'O''B1XW2' WHERE ReferenceNum = 'O''B1' AND idnum = 'B''X'\r\n"
                     "UPDATE Billing..tbbillopdailyout          SET Refnum = 'O''B1XW2' WHERE RefNum = 'O''B1' AND idnum = 'B''X'\r\n"
                     "UPDATE Radiology..tbobulRequest           SET Refnum = 'O''B1XW2' WHERE RefNum = 'O''B1' AND idnum = 'B''X'\r\n"
                     "\r\n----\r\n"));
        // A number holding CR LF GO CR LF is written with ~r and ~n in its literal and turned back
        // by nested REPLACE with CHAR(13) and CHAR(10), so no script line is a bare GO and
        // splitBatches returns a single batch.
        const QString go = refnums::clashBlock(m_table, QStringLiteral("X\r\nGO\r\n"), QStringLiteral("B"), QStringLiteral("X\r\nGO\r\nXW"));
        QVERIFY2(go.startsWith(QStringLiteral("UPDATE [RADIOLOGY].[dbo].[tbOBULRequest]  SET Refnum = "
                                              "REPLACE(REPLACE('X~r~nGO~r~nXW', '~r', CHAR(13)), '~n', CHAR(10)) WHERE RefNum = "
                                              "REPLACE(REPLACE('X~r~nGO~r~n', '~r', CHAR(13)), '~n', CHAR(10)) AND idnum = 'B'\r\n")),
                 qPrintable(go));
        QCOMPARE(db::splitBatches(go).size(), 1);
    }

    // The script of each clash run through a batch splitter, as `sql --file` runs it: every
    // later admission gets a number of its own, and a new check finds no clash.
    void repairLeavesNoClash_data()
    {
        // The expected rows are "IDNum=RefNum" strings, sorted, taken after the repair.
        QTest::addColumn<Uses>("uses");
        QTest::addColumn<QStringList>("after");   // IDNum=RefNum of the checked table
        // B's two rows both become XR1XW because renaming goes by admission; C, later, gets
        // XR1XW2.
        QTest::newRow("three admissions on one number")
            << Uses{{"XR1", "C", "2026-12-03"}, {"XR1", "A", "2026-12-01"}, {"XR1", "B", "2026-12-02"}, {"XR1", "B", "2026-12-04"}}
            << QStringList{"A=XR1", "B=XR1XW", "B=XR1XW", "C=XR1XW2"};
        // xr1xw is already held by D, matched regardless of case, so B skips to XR1XW2 and C takes
        // XR1XW3.
        QTest::newRow("numbers the table holds are skipped")
            << Uses{{"XR1", "A", "2026-12-01"}, {"XR1", "B", "2026-12-02"}, {"XR1", "C", "2026-12-03"}, {"xr1xw", "D", "2026-12-01"}}
            << QStringList{"A=XR1", "B=XR1XW2", "C=XR1XW3", "D=xr1xw"};
        // A new number starts from each row's own spelling, and the trailing blank of "abc " is
        // dropped: C becomes abcXW2.
        QTest::newRow("letter case and trailing blanks")
            << Uses{{"abc", "A", "2026-12-01"}, {"ABC", "B", "2026-12-02"}, {"abc ", "C", "2026-12-03"}}
            << QStringList{"A=abc", "B=ABCXW", "C=abcXW2"};
        // "abc " is dated earliest, so C keeps it and A, later, is renamed abcXW.
        QTest::newRow("a variant sorted apart, the earliest still keeps it")
            << Uses{{"abc ", "C", "2026-12-01"}, {"abc", "A", "2026-12-02"}} << QStringList{"A=abcXW", "C=abc "};
        QTest::newRow("a line that says GO in the number")
            << Uses{{"X\r\nGO\r\n1", "A", "2026-12-01"}, {"X\r\nGO\r\n1", "B", "2026-12-02"}}
            << QStringList{"A=X\r\nGO\r\n1", "B=X\r\nGO\r\n1XW"};
    }
    // Runs the script one batch at a time after splitBatches, as a GO-splitting tool would; a
    // DbError fails the row with the whole script appended, and the re-check writes the same path
    // again.
    void repairLeavesNoClash()
    {
        QFETCH(Uses, uses);
        QFETCH(QStringList, after);
        RepairSite site;
        site.add(QStringLiteral("Radiology.dbo.tbOBULRequest"), uses);
        const QString script = site.path(QStringLiteral("Update.SQL"));
        const RefNumCheck check = CheckRefNums(site.conn, m_table, script);
        QVERIFY2(check.ok(), qPrintable(check.error));
        QVERIFY(!check.clashes.isEmpty());
        try {
            for (const QString &batch : db::splitBatches(readAll(script)))
                site.conn.execute(batch);
        } catch (const db::DbError &e) {
            QFAIL(qPrintable(e.description() + QStringLiteral("\n") + readAll(script)));
        }
        QStringList rows;
        // fieldText renders each value as text so the sorted list compares as plain strings.
        for (const db::Row &r : site.conn.query(QStringLiteral("SELECT IDNum, RefNum FROM Radiology..tbOBULRequest")).rows)
            rows.append(db::fieldText(r.value(0)) + u'=' + db::fieldText(r.value(1)));
        rows.sort();
        QCOMPARE(rows, after);
        const RefNumCheck again = CheckRefNums(site.conn, m_table, script);
        QVERIFY2(again.ok(), qPrintable(again.error));
        QCOMPARE(clashTexts(again), QStringList{});
    }

    // The script run twice through the database layer: the first run renames the later
    // admissions' numbers in every table, the second finds nothing left to change.
    void scriptRunTwiceChangesNothingTheSecondTime()
    {
        // The same rows go into four tables; Station rows carry the number in ReferenceNum.
        RepairSite site;
        const Uses uses{{"XR1", "A", "2026-12-01"}, {"XR1", "B", "2026-12-02"}, {"XR1", "C", "2026-12-03"},
                        {"O'B1", "A", "2026-12-01"}, {"O'B1", "D'X", "2026-12-04"}};
        site.add(QStringLiteral("Radiology.dbo.tbOBULRequest"), uses);
        site.add(QStringLiteral("Billing.dbo.tbBillOPDailyOut"), uses);
        for (const char *t : {"Station.dbo.tbNurseCommunicationFile", "Station.dbo.tbNurseLogBook"})
            for (const Use &u : uses)
                site.conn.execute(QStringLiteral("INSERT INTO %1 (IDNum, ReferenceNum, TransDate) VALUES (?, ?, ?)").arg(QLatin1String(t)),
                                  {u.id, u.ref, u.when});
        const QString script = site.path(QStringLiteral("Update.SQL"));
        const RefNumCheck check = CheckRefNums(site.conn, m_table, script);
        QVERIFY2(check.ok(), qPrintable(check.error));
        // Three clashes: XR1/B, XR1/C and O'B1/D'X, found in the checked Radiology table only.
        QCOMPARE(check.clashes.size(), 3);

        // Ordered by IDNum then number so each table yields its rows in the same order and the
        // four lists can be compared as one.
        const auto snapshot = [&site] {
            QStringList all;
            for (const char *q : {"SELECT IDNum, RefNum FROM Radiology..tbOBULRequest ORDER BY IDNum, RefNum",
                                  "SELECT IDNum, RefNum FROM Billing..tbBillOPDailyOut ORDER BY IDNum, RefNum",
                                  "SELECT IDNum, ReferenceNum FROM Station..tbNurseCommunicationFile ORDER BY IDNum, ReferenceNum",
                                  "SELECT IDNum, ReferenceNum FROM Station..tbNurseLogBook ORDER BY IDNum, ReferenceNum"})
                for (const db::Row &r : site.conn.query(QLatin1String(q)).rows)
                    all.append(db::fieldText(r.value(0)) + u'=' + db::fieldText(r.value(1)));
            return all;
        };
        const QString text = readAll(script);
        try {
            // The whole text goes in one execute call here, unlike repairLeavesNoClash, which
            // splits it first.
            site.conn.execute(text);
            const QStringList once = snapshot();
            // Every table ends up renamed the same way because each block updates all five
            // statements' tables, hence four copies of one list.
            const QStringList expected{"A=O'B1", "A=XR1", "B=XR1XW", "C=XR1XW2", "D'X=O'B1XW"};
            QCOMPARE(once, expected + expected + expected + expected);
            // The second run matches nothing: each WHERE needs the old number together with the
            // admission, and those rows now hold their new numbers.
            site.conn.execute(text);
            QCOMPARE(snapshot(), once);
        } catch (const db::DbError &e) {
            QFAIL(qPrintable(e.description()));
        }
    }

    // Accepted: up to three dotted parts, brackets that may hold blanks, blanks around the whole
    // name. Refused: empty text, a semicolon, trailing words or a comment, a fourth part, a
    // bracket closed early, parentheses, or a line break.
    void tableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bracketed, qualified") << "[RADIOLOGY].[dbo].[tbOBULRequest]" << true;
        QTest::newRow("database..table") << "Billing..tbbilldailybill" << true;
        QTest::newRow("schema.table") << "dbo.tbOBULRequest" << true;
        QTest::newRow("table alone, blanks around") << "  tbOBULRequest " << true;
        QTest::newRow("bracketed with a blank") << "[Radiology].[dbo].[OB Request]" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("a second statement") << "Radiology..tbobulRequest; DROP TABLE Radiology..tbobulRequest" << false;
        QTest::newRow("a where clause") << "Radiology..tbobulRequest where 1=1" << false;
        QTest::newRow("a comment") << "Radiology..tbobulRequest --" << false;
        QTest::newRow("four parts") << "srv.Radiology.dbo.tbobulRequest" << false;
        QTest::newRow("bracket closed early") << "[Radiology]].[dbo].[x]" << false;
        QTest::newRow("a subquery") << "(select refnum from x)" << false;
        QTest::newRow("a line break") << "[Radio\nlogy]..x" << false;
    }

    // A refused name gets a clear message; no query runs and the old script stays.
    void tableNames()
    {
        // Refused names are also run end to end: the error equals the gate's message, no rows come
        // back, the pre-written "old" script stays, and the table still holds its one row.
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(refnums::isTableName(name), accepted);
        if (accepted)
            return;
        RepairSite site;
        site.add(QStringLiteral("Radiology.dbo.tbOBULRequest"), {{"XR1", "A", "2026-12-01"}});
        const QString script = site.path(QStringLiteral("Update.SQL"));
        QFile old(script);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const RefNumCheck check = CheckRefNums(site.conn, name, script);
        QCOMPARE(check.error, refnums::notATableNameMessage(name));
        QVERIFY(check.error.contains(QStringLiteral("is not a table name")));
        QVERIFY(!check.rows.hasRows());
        QCOMPARE(readAll(script), QStringLiteral("old"));
        QCOMPARE(site.conn.query(QStringLiteral("SELECT refnum FROM Radiology..tbobulRequest")).rows.size(), 1);
    }

    // A table without the columns fails the query and leaves the old script; a written script
    // replaces the old one and keeps its permissions.
    void scriptFileReplacement()
    {
        // The old file is given owner read and write plus group read; the written script must end
        // with those bits and no read for others.
        RepairSite site;
        const QString script = site.path(QStringLiteral("Update.SQL"));
        QFile old(script);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        site.conn.execute(QStringLiteral("CREATE TABLE Billing.dbo.tbNoRef (IDNum varchar(20))"));

        // tbNoRef lacks the RefNum and TransDate columns, so the query fails and the file keeps
        // "old".
        const RefNumCheck failed = CheckRefNums(site.conn, QStringLiteral("Billing..tbNoRef"), script);
        QVERIFY(!failed.ok());
        QCOMPARE(readAll(script), QStringLiteral("old"));

        site.add(QStringLiteral("Billing.dbo.tbBillDailyBill"), {{"XR1", "A", "2026-12-01"}, {"XR1", "B", "2026-12-02"}});
        const RefNumCheck done = CheckRefNums(site.conn, QStringLiteral("Billing..tbbilldailybill"), script);
        QVERIFY2(done.ok(), qPrintable(done.error));
        // The first statement names the table as typed, and B, the later admission, is renamed
        // XR1XW.
        QVERIFY(readAll(script).startsWith(QStringLiteral("UPDATE Billing..tbbilldailybill  SET Refnum = 'XR1XW'")));
        QCOMPARE(QFile(script).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }

    // rows is Grid1's row count, count is both lblCount's text and Grid2's row count, messages are
    // "title|text" pairs with @ for the script's folder, and opened says whether the opener got
    // the script and the file exists.
    void window_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("associated");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("opened");
        const QStringList none;
        // Three XR1 rows in the log book: B and C clash.
        QTest::newRow("clashes") << "Station..tbnurselogbook" << true << 3 << "2" << none << true;
        QTest::newRow("no clash: an empty script, still opened") << "Billing..tbbillopdailyout" << true << 1 << "0" << none << true;
        // The script is written and handed to the opener even though it fails; the message then
        // names the folder to open it from.
        QTest::newRow("no program for the file")
            << "Station..tbnurselogbook" << false << 3 << "2"
            << QStringList{"File Association Error|This file is not associated with a program! The script was written to "
                           "Update.SQL in the folder @; open it from there to review it before it is run."} << true;
        // Refused or failing tables show one "Fix DB" message, write no file and open nothing.
        QTest::newRow("not a table name")
            << "x; drop table y" << true << 0 << "0"
            << QStringList{"Fix DB|" + refnums::notATableNameMessage("x; drop table y")} << false;
        QTest::newRow("no such table")
            << "Billing..tbMissing" << true << 0 << "0" << QStringList{"Fix DB|Invalid object name 'Billing..tbMissing'."} << false;
    }

    // The window on real widgets: a click on a candidate fills the table box, Check fills the
    // grids and the count and hands Update.SQL to the file opener.
    void window()
    {
        QFETCH(QString, table);
        QFETCH(bool, associated);
        QFETCH(int, rows);
        QFETCH(QString, count);
        QFETCH(QStringList, messages);
        QFETCH(bool, opened);

        // The log-book rows are inserted by hand because add targets RefNum with a parameterised
        // insert per row; here one statement inserts all three.
        RepairSite site;
        site.conn.execute(QStringLiteral("INSERT INTO Station.dbo.tbNurseLogBook (IDNum, RefNum, TransDate) VALUES "
                                         "('A', 'XR1', '2026-12-01'), ('B', 'XR1', '2026-12-02'), ('C', 'XR1', '2026-12-03')"));
        site.add(QStringLiteral("Billing.dbo.tbBillOPDailyOut"), {{"US1", "A", "2026-12-01"}});
        // Both doubles are installed before OpenDB and the window, and cleared at the end so later
        // tests see no stale pointers.
        platform::ScriptedDialogs dialogs;
        platform::setDialogs(&dialogs);
        RecordingOpener opener;
        opener.associated = associated;
        platform::setFileOpener(&opener);
        OpenDB();
        QVERIFY(shared::isConnected());

        QWidget *w = windows::show(QStringLiteral("frmFixDB"));
        QVERIFY(w);
        auto *list = windowChild<QListWidget>(w, "sGrid");
        QCOMPARE(list->count(), refnums::candidateTables().size());
        QCOMPARE(windowChild<QLineEdit>(w, "txtTableName")->text(), QStringLiteral("[RADIOLOGY].[dbo].[tbOBULRequest]"));
        // Names in the candidate list are clicked; others, such as "x; drop table y" and
        // Billing..tbMissing, are typed into the box.
        const int candidate = int(refnums::candidateTables().indexOf(table));
        if (candidate >= 0) {
            // A click at the item's centre goes through the list's own mouse handling, which must
            // copy the name into txtTableName.
            const QRect item = list->visualItemRect(list->item(candidate));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            QCOMPARE(windowChild<QLineEdit>(w, "txtTableName")->text(), table);
        } else {
            windowChild<QLineEdit>(w, "txtTableName")->setText(table);
        }
        // Command1 runs the check with the table box's text.
        windowChild<QPushButton>(w, "Command1")->click();

        QCOMPARE(windowChild<QTableView>(w, "Grid1")->model()->rowCount(), rows);
        QCOMPARE(windowChild<QTableView>(w, "Grid2")->model()->rowCount(), count.toInt());
        QCOMPARE(windowChild<QLabel>(w, "lblCount")->text(), count);
        QStringList shown;
        for (const auto &s : dialogs.shown)
            shown.append(s.title + u'|' + s.text);
        const QString script = site.path(QStringLiteral("Update.SQL"));
        messages.replaceInStrings(QStringLiteral("@"), QDir::toNativeSeparators(QFileInfo(script).absolutePath()));
        QCOMPARE(shown, messages);
        QCOMPARE(opener.opened, opened ? QStringList{script} : QStringList{});
        QCOMPARE(QFile::exists(script), opened);
        if (count.toInt() > 0) {
            QAbstractItemModel *clashes = windowChild<QTableView>(w, "Grid2")->model();
            QCOMPARE(clashes->columnCount(), 5);
            QCOMPARE(clashes->index(0, 0).data().toString(), QStringLiteral("2"));
            // In the clash grid the second row holds the number XR1 in column 1 and admission C in
            // column 2.
            QCOMPARE(clashes->index(1, 1).data().toString(), QStringLiteral("XR1"));
            QCOMPARE(clashes->index(1, 2).data().toString(), QStringLiteral("C"));
        }

        delete w;
        platform::setFileOpener(nullptr);
        platform::setDialogs(nullptr);
    }

    // Escape while a long check lets window events run leaves the window (and the check's
    // results) in place; once the check is done, Escape closes it.
    void escapeWaitsForTheCheck()
    {
        RepairSite site;
        site.add(QStringLiteral("Billing.dbo.tbBillOPDailyOut"), {{"XR1", "A", "2026-12-01"}, {"XR1", "B", "2026-12-02"}});
        // The two rows double fourteen times, so A and B each end with 16384 rows and every B row
        // is a clash.
        for (int i = 0; i < 14; ++i)   // 32768 rows: the check lets events run after every 16384
            site.conn.execute(QStringLiteral("INSERT INTO Billing.dbo.tbBillOPDailyOut SELECT * FROM Billing.dbo.tbBillOPDailyOut"));
        platform::ScriptedDialogs dialogs;
        platform::setDialogs(&dialogs);
        RecordingOpener opener;
        platform::setFileOpener(&opener);
        OpenDB();
        QPointer<QWidget> w = windows::show(QStringLiteral("frmFixDB"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        windowChild<QLineEdit>(w, "txtTableName")->setText(QStringLiteral("Billing..tbbillopdailyout"));
        int pressed = 0;
        // The click runs the check synchronously; this timer fires only when the check lets events
        // run, and pressed being 1 shows Escape arrived during the check.
        QTimer::singleShot(0, w, [&] {
            ++pressed;
            QTest::keyClick(windowChild<QLineEdit>(w, "txtTableName"), Qt::Key_Escape);
        });
        windowChild<QPushButton>(w, "Command1")->click();
        QCOMPARE(pressed, 1);
        // Flushes any pending deleteLater, so a close requested by that Escape would already have
        // destroyed w and nulled the QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w && w->isVisible());
        QCOMPARE(windowChild<QLabel>(w, "lblCount")->text(), QStringLiteral("16384"));   // every row of the later admission
        // The check still finished and handed its script over despite the Escape.
        QCOMPARE(opener.opened.size(), 1);
        // Once the check is done, Escape closes the window; QTRY_VERIFY waits for its deletion.
        QTest::keyClick(windowChild<QLineEdit>(w, "txtTableName"), Qt::Key_Escape);
        QTRY_VERIFY(w.isNull());
        platform::setFileOpener(nullptr);
        platform::setDialogs(nullptr);
    }

    // Exit status: 0 for a written script, 1 when the name is refused or the query fails, 2 for
    // usage errors; out is a prefix of standard output with one tab-separated line per clash, and
    // @ in args stands for the site's folder.
    void command_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("scriptName");
        QTest::newRow("clashes, default file")
            << QStringList{"--table", "Station..tbnurselogbook"} << 0
            << "XR1\tB\tB\t2026-12-02 00:00:00\nXR1\tC\tC\t2026-12-03 00:00:00\n2 clash(es); script written to " << "" << "Update.SQL";
        QTest::newRow("no clash, --out")
            << QStringList{"--table=Billing..tbbillopdailyout", "--out", "@/mine.sql"} << 0
            << "0 clash(es); script written to " << "" << "mine.sql";
        QTest::newRow("not a table name") << QStringList{"--table", "x y"} << 1 << "" << "is not a table name" << "";
        QTest::newRow("query fails") << QStringList{"--table", "Billing..tbMissing"} << 1 << ""
                                     << "fix-refnums: Invalid object name 'Billing..tbMissing'." << "";
        QTest::newRow("no table") << QStringList{"--out", "x.sql"} << 2 << "" << "usage:" << "";
        QTest::newRow("unknown option") << QStringList{"--table", "a", "--force"} << 2 << "" << "usage:" << "";
    }

    // The headless command: prints each clash and the count, exit status by outcome.
    void command()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, scriptName);
        RepairSite site;
        site.conn.execute(QStringLiteral("INSERT INTO Station.dbo.tbNurseLogBook (IDNum, RefNum, TransDate) VALUES "
                                         "('A', 'XR1', '2026-12-01'), ('B', 'XR1', '2026-12-02'), ('C', 'XR1', '2026-12-03')"));
        // Turns the folder's trailing slash off so "@/mine.sql" becomes a path inside the site.
        args.replaceInStrings(QStringLiteral("@"), site.path(QString()).chopped(1));
        QString outText;
        QString errText;
        QTextStream o(&outText);
        QTextStream e(&errText);
        // QTextStream buffers, so both streams are flushed before their strings are read.
        QCOMPARE(runFixRefNumsCommand(args, o, e), exitCode);
        o.flush();
        e.flush();
        if (out.isEmpty())
            QCOMPARE(outText, QString());
        else
            QVERIFY2(outText.startsWith(out), qPrintable(outText));
        QVERIFY2(errText.contains(err), qPrintable(errText));
        if (!scriptName.isEmpty()) {
            const QString script = site.path(scriptName);
            QVERIFY2(outText.trimmed().endsWith(QDir::toNativeSeparators(script)), qPrintable(outText));
            // The script has one separator per clash line expected on standard output: two for the
            // log book, none for the no-clash row.
            QCOMPARE(readAll(script).count(QStringLiteral("----")), out.count(u'\n'));
        } else {
            // A failing or refused run writes no default Update.SQL.
            QVERIFY(!QFile::exists(site.path(QStringLiteral("Update.SQL"))));
        }
    }

    // --out naming a pipe or a device writes into it and leaves it what it was; a device that
    // refuses the bytes fails the command with its reason.
    void commandOutIntoAPipeOrADevice_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("pipe") << true;
        QTest::newRow("full device") << false;
    }
    // A FIFO writer waits for a reader, so the PipeReader is in place before the command runs; a
    // device that cannot be made skips the row.
    void commandOutIntoAPipeOrADevice()
    {
        QFETCH(bool, pipe);
        RepairSite site;
        site.conn.execute(QStringLiteral("INSERT INTO Station.dbo.tbNurseLogBook (IDNum, RefNum, TransDate) VALUES "
                                         "('A', 'XR1', '2026-12-01'), ('B', 'XR1', '2026-12-02')"));
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        if (pipe)
            QVERIFY(nonregular::makeFifo(out));
        else if (!nonregular::makeFullDevice(out))
            QSKIP("this process may not make a usable device node here");
        std::unique_ptr<nonregular::PipeReader> reader(pipe ? new nonregular::PipeReader(out) : nullptr);
        QString outText;
        QString errText;
        QTextStream o(&outText);
        QTextStream e(&errText);
        const int status = runFixRefNumsCommand({QStringLiteral("--table"), QStringLiteral("Station..tbnurselogbook"),
                                                 QStringLiteral("--out"), out}, o, e);
        e.flush();
        if (pipe) {
            QCOMPARE(status, 0);
            // One clash, B on XR1, gives one separator in what the pipe delivered.
            QCOMPARE(QString::fromUtf8(reader->finish()).count(QStringLiteral("----")), 1);
        } else {
            QCOMPARE(status, 1);
            // The full device refuses the write, and the command passes the system's reason
            // through to standard error with status 1.
            QVERIFY2(errText.contains(QLatin1String("No space left on device")), qPrintable(errText));
        }
        const QFileInfo after(out);
        // The path is still the pipe or device, not replaced by a regular file, and the folder
        // holds nothing else, so no temporary file is left behind.
        QVERIFY(after.exists() && !after.isFile());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{QStringLiteral("out")});
    }

    void sampleHospital_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("clashes");
        QTest::newRow("communication file") << "Station..tbnursecommunicationfile" << QStringList{"LB000140/2612004", "PH000150/2612006"};
        QTest::newRow("nurse log book") << "Station..tbnurselogbook" << QStringList{"XR000150/2612003", "XR000150/2612004"};
        QTest::newRow("outpatient daily bill") << "Billing..tbbillopdailyout" << QStringList{"US000035/OP2612002"};
        QTest::newRow("OB ultrasound") << "[RADIOLOGY].[dbo].[tbOBULRequest]" << QStringList{"OB000015/2612005"};
    }

    // The clashes the sample hospital was given, found and mended by its own script.
    void sampleHospital()
    {
        // Each row checks one table of the copied sample, expecting the listed clashes, then runs
        // the written script and expects a re-check to find none.
        QFETCH(QString, table);
        QFETCH(QStringList, clashes);
        if (!m_sampleError.isEmpty())
            QFAIL(qPrintable(m_sampleError));
        // A fresh copy per row, so one row's repair does not change the clashes another row
        // expects.
        QTemporaryDir copy;
        for (const QString &f : QDir(m_sample.filePath(QStringLiteral("db"))).entryList(QDir::Files))
            QVERIFY(QFile::copy(m_sample.filePath(QStringLiteral("db/")) + f, copy.filePath(f)));
        db::Connection c;
        c.open(db::embeddedConnectionString(copy.path()));
        const QString script = copy.filePath(QStringLiteral("Update.SQL"));
        const RefNumCheck check = CheckRefNums(c, table, script);
        QVERIFY2(check.ok(), qPrintable(check.error));
        QCOMPARE(clashTexts(check), clashes);
        // The whole script runs in one execute call, then the same table is checked again.
        c.execute(readAll(script));
        const RefNumCheck after = CheckRefNums(c, table, script);
        QCOMPARE(clashTexts(after), QStringList{});
    }
};

// QTEST_MAIN builds a QApplication, which the window tests need for their widgets.
QTEST_MAIN(tst_fixrefnums)
#include "tst_fixrefnums.moc"
