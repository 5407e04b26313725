// The admin window's units: the built-in job scripts and the job statements, the hospital
// record, and the maintenance actions; SQL Server's side through the recording driver, the
// rest on the embedded engine with the sample hospital.

#include "AdminSite.h"
#include "RecordingDriver.h"

#include "admin/HospitalRecord.h"
#include "admin/JobScripts.h"
#include "admin/MaintenanceActions.h"
#include "config/ConfigError.h"
#include "config/CurrentUser.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SampleHospital.h"
#include "dbupdate/ScriptEditText.h"
#include "dbupdate/UpdateServerConn.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString NeedsServer = QStringLiteral("needs Microsoft SQL Server");
const QStringList FourIndexes = {QStringLiteral("tbNurseLogBook_byHospNum"), QStringLiteral("tbNurseLogBook_byIDNum"),
                                 QStringLiteral("tbNurseLogBook_byPatientType"),
                                 QStringLiteral("tbNurseLogBook_byRefNumItemID")};

int count(const QString &text, const QString &what) { return int(text.count(what)); }

QStringList indexesOfNurseLogBook(db::Connection &c)
{
    QStringList names;
    c.setDefaultDatabase(QStringLiteral("STATION"));
    db::Recordset rs = c.openRecordset(QStringLiteral(
        "select name from sys.indexes where object_id = (select object_id from sys.objects where name = 'tbnurselogbook')"));
    for (; !rs.eof(); rs.moveNext())
        if (!rs.field(0).isNull())
            names << rs.field(0).toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

class tst_adminunits : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    platform::ScriptedDialogs m_dialogs;

    QString siteFolder() const { return m_dir.filePath(QStringLiteral("site")); }
    void openSite(db::Connection &c, const QString &database = QStringLiteral("master"))
    {
        c.open(db::embeddedConnectionString(siteFolder(), database));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(siteFolder()).removeRecursively();
        AdminSite::copyTo(siteFolder());
        m_dialogs.shown.clear();
        platform::setDialogs(&m_dialogs);
    }
    void cleanup() { platform::setDialogs(nullptr); }

    // --- Built-in job scripts ---------------------------------------------------------------

    void builtInScripts_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("batches");     // with the drop step: 4, else 2
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("schedules");
        QTest::addColumn<QString>("category");

        const QString local = QStringLiteral("[Uncategorized (Local)]");
        QTest::newRow("0") << "Auto Clear Notice" << "Auto Clear Notice" << 4 << 1 << 1 << local;
        QTest::newRow("1") << "Auto Water Charging" << "Auto Water Charging" << 4 << 1 << 1 << local;
        QTest::newRow("2") << "BillingCharges" << "BillingCharges" << 4 << 12 << 1 << local;
        QTest::newRow("3") << "Close Late Charges" << "Close Late Charges" << 4 << 1 << 2 << local;
        QTest::newRow("4") << "Reset Patient Queue Dump Table" << "Reset Patient Queue Dump Table" << 4 << 1 << 1 << local;
        QTest::newRow("5") << "Reset_Medicare_IndexNumber" << "Reset_Medicare_IndexNumber" << 4 << 1 << 1 << local;
        QTest::newRow("6") << "Transfer Nurse Logbook and Nurse CommunicationFile to History Database"
                           << "Transfer Nurse Logbook and Nurse CommunicationFile to History Database" << 4 << 2 << 1 << local;
        QTest::newRow("7") << "UpdateLeaveCredits" << "UpdateLeaveCredits" << 4 << 1 << 1 << local;
        QTest::newRow("8") << "NORVIX DAILY BACKUP.All Databases" << "NORVIX DAILY BACKUP.All Databases" << 2 << 1 << 1
                           << "Database Maintenance";
        QTest::newRow("9") << "BackUptbInvMaster" << "BackUptbinvMaster" << 2 << 1 << 1 << local;
        QTest::newRow("10") << "Monthy Depreciation" << "Monthy Depreciation" << 2 << 1 << 1 << local;
    }

    // Each script, as the window runs it, goes to the server as its GO-separated batches:
    // the drop step, then one transaction that creates the job whole or not at all.
    void builtInScripts()
    {
        QFETCH(QString, entry);
        QFETCH(QString, job);
        QFETCH(int, batches);
        QFETCH(int, steps);
        QFETCH(int, schedules);
        QFETCH(QString, category);

        const int position = int(admin::jobListEntries().indexOf(entry));
        QVERIFY(position >= 0);
        const QString script = windowsLineBreaks(admin::builtInJobScript(position));
        RecordingServer server;
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(admin::RunJobScript(c, script, m_dialogs));
        QVERIFY(m_dialogs.shown.isEmpty());

        const QStringList sent = server.texts();
        QCOMPARE(sent.size(), batches);
        for (int i = 0; i < sent.size(); i += 2)
            QCOMPARE(sent.at(i).trimmed(), QStringLiteral("USE [msdb]"));
        if (batches == 4) {
            QVERIFY(sent.at(1).contains(QStringLiteral("FROM msdb.dbo.sysjobs_view WHERE name = N'%1'").arg(job)));
            QVERIFY(sent.at(1).contains(QStringLiteral("EXEC msdb.dbo.sp_delete_job @job_id=N'")));
        }
        const QString create = sent.last();
        QVERIFY(create.contains(QStringLiteral("BEGIN TRANSACTION")));
        QVERIFY(create.contains(QStringLiteral("sp_add_category @class=N'JOB', @type=N'LOCAL', @name=N'%1'").arg(category)));
        QVERIFY(create.contains(QStringLiteral("sp_add_job @job_name=N'%1', ").arg(job)));
        QVERIFY(create.contains(QStringLiteral("@category_name=N'%1'").arg(category)));
        QVERIFY(create.contains(QStringLiteral("@owner_login_name=N'sa'")));
        QCOMPARE(count(create, QStringLiteral("sp_add_jobstep ")), steps);
        QCOMPARE(count(create, QStringLiteral("sp_update_job @job_id = @jobId, @start_step_id = 1")), 1);
        QCOMPARE(count(create, QStringLiteral("sp_add_jobschedule ")), schedules);
        QCOMPARE(count(create, QStringLiteral("sp_add_jobserver @job_id = @jobId, @server_name = N'(local)'")), 1);
        QVERIFY(create.contains(QStringLiteral("COMMIT TRANSACTION")));
        QVERIFY(create.contains(QStringLiteral("IF (@@TRANCOUNT > 0) ROLLBACK TRANSACTION")));
    }

    void theBackupPlanRunsItsPackage()
    {
        const QString script = admin::builtInJobScript(int(admin::jobListEntries().indexOf("NORVIX DAILY BACKUP.All Databases")));
        QVERIFY(script.contains(QStringLiteral("@subsystem=N'SSIS'")));
        QVERIFY(script.contains(QStringLiteral("Maintenance Plans\\NORVIX DAILY BACKUP")));
        QVERIFY(script.contains(QStringLiteral("All Databases.Disable;false")));
    }

    void theListEndsWithAnEntryWithoutScript()
    {
        const QStringList entries = admin::jobListEntries();
        QCOMPARE(entries.size(), 12);
        QCOMPARE(entries.last(), QString());
        QCOMPARE(admin::builtInJobScript(11), QString());
        QCOMPARE(admin::builtInJobScript(14), QString());
    }

    // --- The batch rule ---------------------------------------------------------------------

    void batchRule_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("sent");

        QTest::newRow("no GO line: one batch") << "SELECT 1\r\nSELECT 2" << QStringList{"SELECT 1\r\nSELECT 2"};
        QTest::newRow("GO") << "SELECT 1\r\nGO\r\nSELECT 2\r\n" << QStringList{"SELECT 1\r\n", "SELECT 2\r\n"};
        QTest::newRow("go in lower case") << "SELECT 1\r\ngo\r\nSELECT 2" << QStringList{"SELECT 1\r\n", "SELECT 2"};
        QTest::newRow("GO with LF only is text") << "SELECT 1\nGO\nSELECT 2" << QStringList{"SELECT 1\nGO\nSELECT 2"};
        QTest::newRow("nothing") << "" << QStringList{};
    }

    void batchRule()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, sent);
        RecordingServer server;
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(admin::RunJobScript(c, script, m_dialogs));
        QCOMPARE(server.texts(), sent);
    }

    void aFailingBatchEndsTheScript()
    {
        RecordingServer server;
        server.failing << QStringLiteral("sp_add_job ");
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(!admin::RunJobScript(c, QStringLiteral("USE [msdb]\r\nGO\r\nEXEC sp_add_job 'x'\r\nGO\r\nSELECT 3\r\n"), m_dialogs));
        QCOMPARE(server.texts().size(), 2);
        QCOMPARE(m_dialogs.texts(), QStringList{"Could not find stored procedure 'sp_add_job '."});
    }

    // The embedded engine has no SQL Server Agent: the first batch says so, once, and the
    // site's databases are as they were.
    void onTheEmbeddedEngineAJobScriptNeedsSqlServer()
    {
        const QStringList before = QDir(siteFolder()).entryList(QDir::Files);
        db::Connection c;
        openSite(c);
        QVERIFY(!admin::RunJobScript(c, windowsLineBreaks(admin::builtInJobScript(2)), m_dialogs));
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY2(m_dialogs.shown.first().text.contains(NeedsServer), qPrintable(m_dialogs.shown.first().text));
        QCOMPARE(QDir(siteFolder()).entryList(QDir::Files), before);
    }

    // --- Listing and removing server jobs ----------------------------------------------------

    void listServerJobs_data()
    {
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("two jobs") << QStringList{"BillingCharges", "Auto Clear Notice"}
                                  << QStringList{"", "BillingCharges", "Auto Clear Notice", "done listing jobs."};
        QTest::newRow("no jobs") << QStringList{} << QStringList{"", "done listing jobs."};
    }

    void listServerJobs()
    {
        QFETCH(QStringList, jobs);
        QFETCH(QStringList, log);
        RecordingServer server;
        server.results.insert(QStringLiteral("select name FROM msdb.dbo.sysjobs"), oneColumn(QStringLiteral("name"), jobs));
        db::Connection c;
        RecordingDriver::open(c, server);
        QStringList written;
        QVERIFY(admin::listServerJobs(c, [&](const QString &t) { written << t; }, m_dialogs));
        QCOMPARE(written, log);
    }

    void removingAJobSendsItsNameAsAParameter()
    {
        RecordingServer server;
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(admin::removeServerJob(c, QStringLiteral("O'Brien's job"), m_dialogs));
        QCOMPARE(server.calls.size(), 1);
        QCOMPARE(server.calls.first().sql,
                 QStringLiteral("DECLARE @jobId binary(16) SELECT @jobId = job_id FROM msdb.dbo.sysjobs WHERE (name = ?)  "
                                "IF (@jobId IS NOT NULL)  BEGIN     EXEC msdb.dbo.sp_delete_job @jobId End"));
        QCOMPARE(server.calls.first().params, QVector<QVariant>{QStringLiteral("O'Brien's job")});
    }

    void listingAndRemovingOnTheEmbeddedEngine()
    {
        db::Connection c;
        openSite(c);
        QStringList written;
        QVERIFY(!admin::listServerJobs(c, [&](const QString &t) { written << t; }, m_dialogs));
        QVERIFY(!admin::removeServerJob(c, QStringLiteral("BillingCharges"), m_dialogs));
        QCOMPARE(written, QStringList{""});
        QCOMPARE(m_dialogs.shown.size(), 2);
        for (const auto &box : m_dialogs.shown)
            QVERIFY2(box.text.contains(NeedsServer), qPrintable(box.text));
    }

    void jobFilesStayInTheJobsFolder()
    {
        QTemporaryDir program;
        platform::setProgramFolder(program.path());
        QVERIFY(admin::jobFiles().isEmpty());   // no jobs folder yet
        QDir(program.path()).mkpath(QStringLiteral("jobs"));
        QFile f(program.filePath(QStringLiteral("jobs/nightly.sql")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SELECT 1\r\nGO\r\n");
        f.close();
        QFile secret(program.filePath(QStringLiteral("DBServer.txt")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();

        QCOMPARE(admin::jobFiles(), QStringList{"nightly.sql"});
        QCOMPARE(admin::readJobFile(QStringLiteral("nightly.sql")), QStringLiteral("SELECT 1\r\nGO\r\n"));
        QVERIFY_THROWS_EXCEPTION(ConfigError, admin::readJobFile(QStringLiteral("../DBServer.txt")));
        QVERIFY_THROWS_EXCEPTION(ConfigError, admin::readJobFile(program.filePath(QStringLiteral("DBServer.txt"))));
        platform::setProgramFolder(QString());
    }

    // --- Hospital record ----------------------------------------------------------------------

    void hospitalInfoChangesEveryRowAndPayrollOnlyTheLowest()
    {
        db::Connection c;
        openSite(c);
        c.execute(QStringLiteral("INSERT INTO Patient_DATA.dbo.tbHospitalInfo (HospitalID, Company, PayrollDB) VALUES (7, 'Annex', 'Payroll')"));
        c.execute(QStringLiteral("INSERT INTO Patient_DATA.dbo.tbHospitalInfo (HospitalID, Company, PayrollDB) VALUES (0, 'Clinic', 'Payroll')"));
        QCOMPARE(admin::readHospitalRecord(c).company, QStringLiteral("Clinic"));

        admin::saveHospitalInfo(c, QStringLiteral("St. Mary's Hospital"), QStringLiteral("p'w"));
        admin::savePayrollDB(c, QStringLiteral("HR2"));
        const db::ResultSet rows = c.query(QStringLiteral(
            "select HospitalID, Company, OPDPassword, PayrollDB from Patient_DATA..tbHospitalInfo order by HospitalID"));
        QCOMPARE(rows.rows.size(), 3);
        for (const db::Row &r : rows.rows) {
            QCOMPARE(r.at(1).toString(), QStringLiteral("St. Mary's Hospital"));
            QCOMPARE(r.at(2).toString(), QStringLiteral("p'w"));
            QCOMPARE(r.at(3).toString(), r.at(0).toInt() == 0 ? QStringLiteral("HR2") : QStringLiteral("Payroll"));
        }
    }

    void payrollWithoutAHospitalRowIsAnError()
    {
        db::Connection c;
        openSite(c);
        c.execute(QStringLiteral("delete from Patient_DATA..tbHospitalInfo"));
        QCOMPARE(admin::readHospitalRecord(c).company, QString());
        QVERIFY_THROWS_EXCEPTION(db::DbError, admin::savePayrollDB(c, QStringLiteral("HR2")));
    }

    // --- Maintenance actions --------------------------------------------------------------------

    void adminAccountTwiceOnTheServer()
    {
        RecordingServer server;
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(admin::recreateAdminUser(c, m_dialogs));
        const QStringList first = server.texts();
        QVERIFY(admin::recreateAdminUser(c, m_dialogs));
        QCOMPARE(server.texts().mid(first.size()), first);
        QCOMPARE(m_dialogs.texts(), (QStringList{"Done.", "Done."}));
        QCOMPARE(first, (QStringList{
            "BEGIN TRAN",
            "delete from password..tbpasswordmaster where employeeid='8'",
            "delete from password..tbpasswordmain where employeeid='8'",
            "password..sp_Pass_SaveUser '8', 'ADMIN', 'ADMIN', 'ADMIN', 'AAA', '1/1', '7DA2', '00', '', '', 'A', 'A' ",
            "   INSERT INTO password..tbPasswordMain (EmployeeID,DepartmentID,OriginalDepartment)  Values  ('8', '20','20')",
            "  Update password..tbPasswordMain SET  Position='',Right_Code1='A',Right_Code2='A' WHERE EmployeeID  = '8' and DepartmentID = '20' and OriginalDepartment = '20' ",
            "   INSERT INTO password..tbPasswordMaster (EmployeeID,LastName,Password)  Values  ('8', 'test','7DA2')",
            "COMMIT"}));
    }

    // The procedure cannot run on the embedded engine: the deletes before it are undone.
    void aFailingProcedureCallLeavesTheOldAccount()
    {
        db::Connection c;
        openSite(c);
        const auto account = [&c] {
            return QStringList{
                c.scalar(QStringLiteral("select count(*) from password..tbpasswordmaster where employeeid='8'")).toString(),
                c.scalar(QStringLiteral("select count(*) from password..tbpasswordmain where employeeid='8'")).toString(),
                c.scalar(QStringLiteral("select LastName from password..tbpasswordmaster where employeeid='8'")).toString()};
        };
        const QStringList before = account();
        QCOMPARE(before.first(), QStringLiteral("1"));
        QVERIFY(!admin::recreateAdminUser(c, m_dialogs));
        QCOMPARE(account(), before);
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY2(m_dialogs.shown.first().text.contains(NeedsServer), qPrintable(m_dialogs.shown.first().text));
        QVERIFY(!c.inTransaction());
    }

    void nurseLogBookIndexes_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::newRow("the four indexes") << FourIndexes;
        QTest::newRow("no index") << QStringList{};
        QTest::newRow("another index") << QStringList{"tbNurseLogBook_byTransDate"};
    }

    void nurseLogBookIndexes()
    {
        QFETCH(QStringList, before);
        db::Connection c;
        openSite(c);
        const int rows = c.scalar(QStringLiteral("select count(*) from Station.dbo.tbNurseLogBook")).toInt();
        for (const QString &name : FourIndexes)
            c.execute(QStringLiteral("DROP INDEX %1 ON Station.dbo.tbNurseLogBook").arg(name));
        for (const QString &name : before)
            c.execute(QStringLiteral("CREATE NONCLUSTERED INDEX [%1] ON Station.dbo.tbNurseLogBook ([TransDate] ASC)").arg(name));
        QCOMPARE(indexesOfNurseLogBook(c).size(), before.size());

        QVERIFY(admin::rebuildNurseLogBookIndexes(c, m_dialogs));
        QVERIFY(m_dialogs.shown.isEmpty());
        QCOMPARE(indexesOfNurseLogBook(c), FourIndexes);
        QCOMPARE(c.defaultDatabase().toUpper(), QStringLiteral("STATION"));
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from tbNurseLogBook")).toInt(), rows);
    }

    void indexRebuildWithoutTheTableIsReported()
    {
        db::Connection c;
        openSite(c);
        c.execute(QStringLiteral("DROP TABLE Station.dbo.tbNurseLogBook"));
        QVERIFY(!admin::rebuildNurseLogBookIndexes(c, m_dialogs));
        QCOMPARE(m_dialogs.shown.size(), 1);
    }

    void defaultListView_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("PMaster") << "tbPMaster";
        QTest::newRow("CMaster") << "tbCMaster";
    }

    void defaultListView()
    {
        QFETCH(QString, table);
        db::Connection server;
        openSite(server, QStringLiteral("NRVX"));
        QVERIFY(admin::addDefaultListView(server, QString(), QStringLiteral("Payroll"), table, m_dialogs));
        QCOMPARE(m_dialogs.texts(), QStringList{"Done default list."});
        const db::ResultSet r = server.query(QStringLiteral(
            "select TableName, ModuleTPX, FieldList, FieldSizes from NRVX..ListView where ViewName = 'EmployeeList'"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows.first().at(0).toString(), QStringLiteral("Payroll..") + table);
        QCOMPARE(r.rows.first().at(1).toString(), QStringLiteral("General"));
        QCOMPARE(r.rows.first().at(2).toString(), QStringLiteral(" EmpNum,LastName,FirstName,MiddleName,DepartmentCode"));
        QCOMPARE(r.rows.first().at(3).toString(), QStringLiteral("1000,1500,1500,2000"));
    }

    // The update server's connection is opened when nothing opened it yet; what fails names
    // the connection and says why, instead of "Operation is not allowed when the object is closed.".
    void defaultListViewNamesTheConnection_data()
    {
        QTest::addColumn<bool>("openFirst");
        QTest::addColumn<QString>("host");        // under the test's folder; "@" is the site itself
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("ends");
        QTest::newRow("not open: opened for the host")
            << false << "@" << QString() << "Done default list." << "Done default list.";
        QTest::newRow("not open, host unreachable")
            << false << "nosuchserver" << QString()
            << "Default List Views could not use the update server's database connection (UpdateServerConn): it was not open, "
               "and opening it failed. Cannot connect to update server. embedded:@/nosuchserver: "
            << " Connect it in Admin Tools, Windows, DB Update (\"Update server\", \"1. Connect Update Server\") and try again.";
        QTest::newRow("open, no list-view table")
            << true << "@" << "DROP TABLE NRVX.dbo.ListView"
            << "Default List Views could not add the row to NRVX..ListView on the update server's database connection "
               "(UpdateServerConn) to embedded:@/site: Invalid object name 'NRVX..ListView'."
            << "Invalid object name 'NRVX..ListView'.";
    }
    void defaultListViewNamesTheConnection()
    {
        QFETCH(bool, openFirst);
        QFETCH(QString, host);
        QFETCH(QString, breakIt);
        QFETCH(QString, begins);
        QFETCH(QString, ends);
        const QString root = m_dir.path();
        host = host == QLatin1String("@") ? QStringLiteral("embedded:") + siteFolder() : QStringLiteral("embedded:") + root + u'/' + host;
        begins.replace(QStringLiteral("@"), root);
        db::Connection server;
        if (openFirst)
            server.open(updateServerConnectionString(host));
        if (!breakIt.isEmpty())
            server.execute(breakIt);
        QCOMPARE(admin::addDefaultListView(server, host, QStringLiteral("Payroll"), QStringLiteral("tbPMaster"), m_dialogs),
                 begins == QLatin1String("Done default list."));
        QCOMPARE(m_dialogs.shown.size(), 1);
        const QString text = m_dialogs.shown.first().text;
        QVERIFY2(text.startsWith(begins) && text.endsWith(ends), qPrintable(text));
    }

    void updateModule_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("handled") << false << QStringList{};
        QTest::newRow("the component fails") << true << QStringList{"Update CurrentUser.dll first."};
    }

    void updateModule()
    {
        QFETCH(bool, fails);
        QFETCH(QStringList, messages);
        QStringList got;
        clsCurrentUser::setUpdatesHandler([&](const QString &folder, const QString &sub, const QString &exe, bool restart) {
            got << folder << sub << exe << (restart ? QStringLiteral("True") : QStringLiteral("False"));
            if (fails)
                throw ConfigError(QStringLiteral("Class not registered"));
        });
        admin::updateModule(QStringLiteral("/opt/norvix/studio"), m_dialogs);
        clsCurrentUser::setUpdatesHandler(nullptr);
        QCOMPARE(got, (QStringList{"/opt/norvix/studio", "1Rodedaduro Studio", "NORVIX Management Studio.exe", "True"}));
        QCOMPARE(m_dialogs.texts(), messages);
    }
};

QTEST_GUILESS_MAIN(tst_adminunits)
#include "tst_adminunits.moc"
