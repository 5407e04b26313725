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

// Fragment that every message from the embedded engine about a server-only action must contain;
// the tests check it with contains, so the rest of the wording can vary.
const QString NeedsServer = QStringLiteral("needs Microsoft SQL Server");
// Names of the indexes the rebuild creates, in case-insensitive sorted order.
// indexesOfNurseLogBook returns names in that order, so the two lists compare directly.
const QStringList FourIndexes = {QStringLiteral("tbNurseLogBook_byHospNum"), QStringLiteral("tbNurseLogBook_byIDNum"),
                                 QStringLiteral("tbNurseLogBook_byPatientType"),
                                 QStringLiteral("tbNurseLogBook_byRefNumItemID")};

// Counts how often what occurs in text. The job-script test uses it to count stored-procedure
// calls inside the create batch; the cast narrows QString's size type to int for QCOMPARE against
// int columns.
int count(const QString &text, const QString &what) { return int(text.count(what)); }

// The exact text the backup job's check sends before anything else. It counts packages in msdb's
// Maintenance Plans folder whose name is the bound parameter. The recording server's canned
// results are keyed by query text, so this must match what is sent character for character.
const QString PackageQuery = QStringLiteral(
    "SELECT count(*) FROM msdb.dbo.sysssispackages p "
    "INNER JOIN msdb.dbo.sysssispackagefolders f ON f.folderid = p.folderid "
    "WHERE f.foldername = N'Maintenance Plans' AND p.name = ?");
// Finds the maintenance plan that owns a job, through the plan's subplans. removeServerJob sends
// it first, with the job name as its parameter, and refuses the delete when it returns a row.
const QString PlanOfJobQuery = QStringLiteral(
    "SELECT p.name FROM msdb.dbo.sysmaintplan_subplans s "
    "INNER JOIN msdb.dbo.sysmaintplan_plans p ON p.id = s.plan_id "
    "INNER JOIN msdb.dbo.sysjobs j ON j.job_id = s.job_id WHERE j.name = ?");
// Lists tbNurseLogBook's index names, leaving out primary-key and unique-constraint indexes and
// the nameless heap entry. The rebuild drops each name this returns.
const QString IndexQuery = QStringLiteral(
    "SELECT name FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.tbNurseLogBook') "
    "AND name IS NOT NULL AND is_primary_key = 0 AND is_unique_constraint = 0");
// The create statements expected after the drops, clustered index first, in this order. The texts
// are compared for equality, so their odd spacing and mixed Asc/ASC must stay exactly as written.
const QStringList FourCreates = {
    " CREATE CLUSTERED INDEX [tbNurseLogBook_byIDNum] ON [dbo].[tbNurseLogBook]( [IDnum] Asc ) ",
    " CREATE NONCLUSTERED INDEX [tbNurseLogBook_byHospNum] ON [dbo].[tbNurseLogBook]( [Hospnum] ASC,    [IDnum] ASC,     [RevenueID] ASC,    [RecordStatus] Asc )",
    " CREATE NONCLUSTERED INDEX [tbNurseLogBook_byPatientType] ON [dbo].[tbNurseLogBook](  [PatientType] Asc )",
    " CREATE NONCLUSTERED INDEX [tbNurseLogBook_byRefNumItemID] ON [dbo].[tbNurseLogBook](  [ReferenceNum] ASC,     [ItemID] Asc  )"};

// msdb's job table as far as the job scripts reach it: sp_add_job gives each new job an id
// of its own, a job name is unique, and sp_delete_job finds a job by that id or by name.
struct AgentJobs {
    // Name to id. Names are hash keys, which gives the one-job-per-name rule that sp_add_job's
    // duplicate error below relies on.
    QHash<QString, QString> idOfJob;   // name -> job_id
    // Counter for new ids, so each added job gets job-1, job-2 and so on; an id is never handed
    // out twice, even after its job is deleted.
    int made = 0;

    // Applies one batch to the model in a fixed order. An IF EXISTS guard on an unknown name skips
    // the whole batch. Otherwise a delete by id (an error if no job has it) runs, then a delete by
    // name (silent if absent), then an add (an error if the name is taken). A batch that both
    // deletes and adds the same name therefore replaces it.
    void respond(const QString &sql)
    {
        static const QRegularExpression deleteById(QStringLiteral(R"(sp_delete_job @job_id=N'([^']+)')"));
        static const QRegularExpression deleteByName(QStringLiteral(R"(sp_delete_job @job_name=N'([^']+)')"));
        static const QRegularExpression exists(QStringLiteral(R"(IF\s+EXISTS \(SELECT job_id FROM msdb.dbo.sysjobs_view WHERE name = N'([^']+)'\))"));
        static const QRegularExpression add(QStringLiteral(R"(sp_add_job @job_name=N'([^']+)')"));
        const auto existsMatch = exists.match(sql);
        // The early return skips every statement in the batch, not just the guarded one. That is
        // enough because the job scripts send the guarded delete in a batch apart from the create.
        if (existsMatch.hasMatch() && !idOfJob.contains(existsMatch.captured(1)))
            return;   // IF EXISTS: nothing to delete
        if (const auto m = deleteById.match(sql); m.hasMatch()) {
            // QHash::key returns an empty QString when no entry holds that value, so an empty key
            // means no job has this id, and the server's error is raised.
            if (idOfJob.key(m.captured(1)).isEmpty())
                throw db::DbError(QStringLiteral("The specified @job_id ('%1') does not exist.").arg(m.captured(1)));
            idOfJob.remove(idOfJob.key(m.captured(1)));
        }
        if (const auto m = deleteByName.match(sql); m.hasMatch())
            idOfJob.remove(m.captured(1));
        if (const auto m = add.match(sql); m.hasMatch()) {
            if (idOfJob.contains(m.captured(1)))
                throw db::DbError(QStringLiteral("The specified @job_name ('%1') already exists.").arg(m.captured(1)));
            // Pre-increment, so the first job is job-1. Example: a first run adds job-1; a second
            // run deletes it by name and adds job-2, which aJobScriptRunsAgain checks differs from
            // the first id.
            idOfJob.insert(m.captured(1), QStringLiteral("job-%1").arg(++made));
        }
    }
};

// A connection to a recording server whose maintenance plan package is there.
void openAgentServer(db::Connection &c, RecordingServer &server)
{
    // A count of 1 lets the backup job's package check pass. Other scripts never send this query,
    // so it is harmless for them.
    server.results.insert(PackageQuery, oneColumn(QStringLiteral("n"), {QStringLiteral("1")}));
    RecordingDriver::open(c, server);
}

// Position of an entry in the window's job list, or -1 when the text is not listed exactly.
// builtInScripts rejects -1 before asking for a script.
int positionOf(const QString &entry) { return int(admin::jobListEntries().indexOf(entry)); }

// Switches c's default database to STATION first, because sys.indexes and sys.objects are per
// database and the query names neither. The caller's connection keeps that default afterwards.
// Null names, the heap's row, are skipped.
QStringList indexesOfNurseLogBook(db::Connection &c)
{
    QStringList names;
    c.setDefaultDatabase(QStringLiteral("STATION"));
    db::Recordset rs = c.openRecordset(QStringLiteral(
        "select name from sys.indexes where object_id = (select object_id from sys.objects where name = 'tbnurselogbook')"));
    for (; !rs.eof(); rs.moveNext())
        if (!rs.field(0).isNull())
            names << rs.field(0).toString();
    // Case-insensitive, to match FourIndexes' order whatever case the engine reports names in.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

// QtTest runs init before every test function and every data row, so each gets a fresh copy of the
// sample site and an empty message record. Messages go to the scripted dialogs instead of the
// screen.
class tst_adminunits : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Records every message the code under test shows; texts() gives their texts in order.
    // Installed as the platform's dialogs in init.
    platform::ScriptedDialogs m_dialogs;

    // The site copy lives under the temporary directory, which lasts as long as the test object
    // and is removed with it.
    QString siteFolder() const { return m_dir.filePath(QStringLiteral("site")); }
    // Opens the embedded engine on the site copy; master unless a test needs another default
    // database.
    void openSite(db::Connection &c, const QString &database = QStringLiteral("master"))
    {
        c.open(db::embeddedConnectionString(siteFolder(), database));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Removing the previous copy first keeps one test's changes to the sample databases from
        // reaching the next.
        QDir(siteFolder()).removeRecursively();
        AdminSite::copyTo(siteFolder());
        // Cleared so message counts and texts start at zero in each test.
        m_dialogs.shown.clear();
        platform::setDialogs(&m_dialogs);
    }
    // Unset so nothing run after a test reaches this object's dialogs.
    void cleanup() { platform::setDialogs(nullptr); }

    // --- Built-in job scripts ---------------------------------------------------------------

    void builtInScripts_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("job");
        // GO-separated batches sent for the script, not counting the package check.
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("schedules");
        QTest::addColumn<QString>("category");

        // The category every job but the backup one is created in.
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
        QTest::newRow("8") << "NORVIX DAILY BACKUP.All Databases" << "NORVIX DAILY BACKUP.All Databases" << 4 << 1 << 1
                           << "Database Maintenance";
        // The list entry and the job's own name differ in case; positionOf needs the entry text,
        // while the script is checked for the job name.
        QTest::newRow("9") << "BackUptbInvMaster" << "BackUptbinvMaster" << 4 << 1 << 1 << local;
        QTest::newRow("10") << "Monthy Depreciation" << "Monthy Depreciation" << 4 << 1 << 1 << local;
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

        // Entries are matched exactly, so a row's entry text must match the list, misspellings
        // included.
        const int position = positionOf(entry);
        QVERIFY(position >= 0);
        // batchRule shows a GO line ending in a bare LF is not split, so the script goes through
        // windowsLineBreaks before it runs.
        const QString script = windowsLineBreaks(admin::builtInJobScript(position));
        RecordingServer server;
        db::Connection c;
        openAgentServer(c, server);
        QVERIFY(admin::RunJobScript(c, script, m_dialogs));
        QVERIFY(m_dialogs.shown.isEmpty());

        QStringList sent = server.texts();
        // Only the backup script asks for its package first; removing that query lets every row
        // count and index the batches the same way.
        if (sent.first() == PackageQuery)
            sent.removeFirst();
        // Each script gives four batches: USE, the drop step, USE, the create transaction.
        QCOMPARE(sent.size(), batches);
        // Batches 0 and 2 both switch to msdb.
        for (int i = 0; i < sent.size(); i += 2)
            QCOMPARE(sent.at(i).trimmed(), QStringLiteral("USE [msdb]"));
        // The existing job goes by its name: its id is the one the server gave it.
        QVERIFY(sent.at(1).contains(QStringLiteral("FROM msdb.dbo.sysjobs_view WHERE name = N'%1'").arg(job)));
        QVERIFY(sent.at(1).contains(
            QStringLiteral("EXEC msdb.dbo.sp_delete_job @job_name=N'%1', @delete_unused_schedule=1").arg(job)));
        // Checked on the whole script: no batch names a job by a fixed id, which would belong to
        // some other server's job.
        QVERIFY(!script.contains(QStringLiteral("@job_id=N'")));
        // The create transaction is the last batch.
        const QString create = sent.last();
        QVERIFY(create.contains(QStringLiteral("BEGIN TRANSACTION")));
        QVERIFY(create.contains(QStringLiteral("sp_add_category @class=N'JOB', @type=N'LOCAL', @name=N'%1'").arg(category)));
        QVERIFY(create.contains(QStringLiteral("sp_add_job @job_name=N'%1', ").arg(job)));
        QVERIFY(create.contains(QStringLiteral("@category_name=N'%1'").arg(category)));
        QVERIFY(create.contains(QStringLiteral("@owner_login_name=N'sa'")));
        QCOMPARE(count(create, QStringLiteral("sp_add_jobstep ")), steps);
        // Exactly one start step and one target server per job, whatever the number of steps.
        QCOMPARE(count(create, QStringLiteral("sp_update_job @job_id = @jobId, @start_step_id = 1")), 1);
        QCOMPARE(count(create, QStringLiteral("sp_add_jobschedule ")), schedules);
        QCOMPARE(count(create, QStringLiteral("sp_add_jobserver @job_id = @jobId, @server_name = N'(local)'")), 1);
        QVERIFY(create.contains(QStringLiteral("COMMIT TRANSACTION")));
        // Both ends of the transaction are present: the commit and the rollback taken on failure.
        QVERIFY(create.contains(QStringLiteral("IF (@@TRANCOUNT > 0) ROLLBACK TRANSACTION")));
    }

    void theBackupPlanRunsItsPackage()
    {
        // Checks the backup entry's script directly: it runs an SSIS package from the Maintenance
        // Plans folder, passing the option shown.
        const QString script = admin::builtInJobScript(int(admin::jobListEntries().indexOf("NORVIX DAILY BACKUP.All Databases")));
        QVERIFY(script.contains(QStringLiteral("@subsystem=N'SSIS'")));
        QVERIFY(script.contains(QStringLiteral("Maintenance Plans\\NORVIX DAILY BACKUP")));
        QVERIFY(script.contains(QStringLiteral("All Databases.Disable;false")));
    }

    void aJobScriptRunsAgain_data()
    {
        QTest::addColumn<int>("position");
        // Positions 0 to 10 are every entry with a script; position 11 is the empty last entry.
        for (int i = 0; i < 11; ++i)
            QTest::newRow(qPrintable(admin::jobListEntries().at(i))) << i;
    }

    // The second run replaces the job the first one made (the administrator changed it, or
    // installs it again): the old job goes by name, the new one is made, nothing fails.
    void aJobScriptRunsAgain()
    {
        QFETCH(int, position);
        AgentJobs msdb;
        RecordingServer server;
        // The hook sees every batch, so the model carries msdb's job table from the first run into
        // the second.
        server.respond = [&msdb](const QString &sql) { msdb.respond(sql); };
        db::Connection c;
        openAgentServer(c, server);
        const QString script = windowsLineBreaks(admin::builtInJobScript(position));
        QVERIFY(admin::RunJobScript(c, script, m_dialogs));
        const QStringList first = server.texts();
        // After the first run the model holds one job; value(0) reads its id.
        const QString firstId = msdb.idOfJob.values().value(0);
        // On failure the shown messages are joined into the check's text.
        QVERIFY2(admin::RunJobScript(c, script, m_dialogs), qPrintable(m_dialogs.texts().join(u'|')));
        QVERIFY(m_dialogs.shown.isEmpty());
        // The second run sends exactly the batches of the first, so the script needs no change to
        // run again.
        QCOMPARE(server.texts().mid(first.size()), first);
        // Still one job, now under a new id: the old one was deleted by name and a new one added.
        QCOMPARE(msdb.idOfJob.size(), 1);
        QVERIFY(msdb.idOfJob.values().first() != firstId);
    }

    void theBackupJobNeedsItsMaintenancePlan_data()
    {
        QTest::addColumn<QVariant>("answer");   // the package count; invalid: no row at all
        QTest::addColumn<bool>("created");
        QTest::newRow("package in msdb") << QVariant(1) << true;
        QTest::newRow("no package") << QVariant(0) << false;
        QTest::newRow("no row") << QVariant() << false;
    }

    // Without its package the job would fail every night and leave the hospital without a
    // backup: nothing is sent, not even the step that deletes the existing job.
    void theBackupJobNeedsItsMaintenancePlan()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, created);
        RecordingServer server;
        db::ResultSet count;
        count.columns = {QStringLiteral("n")};
        // An invalid answer leaves the result set with its column but no rows, the case where the
        // count query returns nothing.
        if (answer.isValid())
            count.rows.append(db::Row{answer});
        server.results.insert(PackageQuery, count);
        db::Connection c;
        RecordingDriver::open(c, server);
        const QString script = windowsLineBreaks(admin::builtInJobScript(positionOf("NORVIX DAILY BACKUP.All Databases")));
        QCOMPARE(admin::RunJobScript(c, script, m_dialogs), created);
        // The check goes first, before any batch, with the plan's name (the job name without its
        // suffix) as its only parameter.
        QCOMPARE(server.calls.first().sql, PackageQuery);
        QCOMPARE(server.calls.first().params, QVector<QVariant>{QStringLiteral("NORVIX DAILY BACKUP")});
        if (created) {
            // The check plus the four batches.
            QCOMPARE(server.calls.size(), 5);
            QVERIFY(m_dialogs.shown.isEmpty());
        } else {
            // Only the check: not even the batch that would delete an existing job is sent.
            QCOMPARE(server.calls.size(), 1);
            QCOMPARE(m_dialogs.texts(),
                     QStringList{"Create the maintenance plan NORVIX DAILY BACKUP in the server's management tools first"});
        }
    }

    // Only scripts that run a maintenance plan's package ask for it.
    void otherJobsDoNotAskForAPackage()
    {
        RecordingServer server;
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(admin::RunJobScript(c, windowsLineBreaks(admin::builtInJobScript(positionOf("BillingCharges"))), m_dialogs));
        // BillingCharges is checked as one job without a package; no package query is sent for it.
        QVERIFY(!server.texts().contains(PackageQuery));
    }

    void theListEndsWithAnEntryWithoutScript()
    {
        const QStringList entries = admin::jobListEntries();
        // Twelve entries, the last an empty one with no script.
        QCOMPARE(entries.size(), 12);
        QCOMPARE(entries.last(), QString());
        QCOMPARE(admin::builtInJobScript(11), QString());
        // A position past the list also gives an empty script.
        QCOMPARE(admin::builtInJobScript(14), QString());
    }

    // --- The batch rule ---------------------------------------------------------------------

    void batchRule_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("sent");

        // No GO line: the whole text is one batch, line break included.
        QTest::newRow("no GO line: one batch") << "SELECT 1\r\nSELECT 2" << QStringList{"SELECT 1\r\nSELECT 2"};
        // The GO line and its CR LF go; the text before it keeps its own CR LF, and no empty batch
        // follows the last one.
        QTest::newRow("GO") << "SELECT 1\r\nGO\r\nSELECT 2\r\n" << QStringList{"SELECT 1\r\n", "SELECT 2\r\n"};
        QTest::newRow("go in lower case") << "SELECT 1\r\ngo\r\nSELECT 2" << QStringList{"SELECT 1\r\n", "SELECT 2"};
        // With bare LF line breaks GO is not a batch line; the script goes to the server as one
        // text.
        QTest::newRow("GO with LF only is text") << "SELECT 1\nGO\nSELECT 2" << QStringList{"SELECT 1\nGO\nSELECT 2"};
        // An empty script sends nothing and the run still succeeds.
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

    // A batch that failed (or timed out) inside BEGIN TRANSACTION would leave the transaction
    // open on the shared connection, holding its locks in msdb: it is rolled back before the
    // failure is shown, and the later batches are not sent.
    void aFailingBatchEndsTheScript()
    {
        RecordingServer server;
        // Any sent text holding this fragment fails. The recording server reports it as a missing
        // stored procedure named by the fragment, as the expected message shows.
        server.failing << QStringLiteral("sp_add_job ");
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(!admin::RunJobScript(
            c, QStringLiteral("USE [msdb]\r\nGO\r\nBEGIN TRANSACTION\r\nEXEC sp_add_job 'x'\r\nGO\r\nSELECT 3\r\n"), m_dialogs));
        // The third text is the rollback guard sent after the failure; the SELECT 3 batch is never
        // sent.
        QCOMPARE(server.texts(), (QStringList{"USE [msdb]\r\n", "BEGIN TRANSACTION\r\nEXEC sp_add_job 'x'\r\n",
                                              "IF @@TRANCOUNT > 0 ROLLBACK"}));
        // One message, the server's error, and nothing after it.
        QCOMPARE(m_dialogs.texts(), QStringList{"Could not find stored procedure 'sp_add_job '."});
    }

    // The embedded engine has no SQL Server Agent: the first batch says so, once, and the
    // site's databases are as they were.
    void onTheEmbeddedEngineAJobScriptNeedsSqlServer()
    {
        // Compared by file names only: the run creates or removes no database file in the site
        // folder.
        const QStringList before = QDir(siteFolder()).entryList(QDir::Files);
        db::Connection c;
        openSite(c);
        // Position 2 is BillingCharges.
        QVERIFY(!admin::RunJobScript(c, windowsLineBreaks(admin::builtInJobScript(2)), m_dialogs));
        // One message: the run stopped at the first failing batch instead of reporting each one.
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY2(m_dialogs.shown.first().text.contains(NeedsServer), qPrintable(m_dialogs.shown.first().text));
        QCOMPARE(QDir(siteFolder()).entryList(QDir::Files), before);
    }

    // --- Listing and removing server jobs ----------------------------------------------------

    void listServerJobs_data()
    {
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<QStringList>("log");
        // The log starts with an empty line, then each name in the order returned, then the
        // closing line.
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
        // Each line the listing writes goes through the callback; the call returns true on
        // success.
        QVERIFY(admin::listServerJobs(c, [&](const QString &t) { written << t; }, m_dialogs));
        QCOMPARE(written, log);
    }

    void removingAJobSendsItsNameAsAParameter()
    {
        RecordingServer server;
        db::Connection c;
        RecordingDriver::open(c, server);
        // A name with apostrophes: it must reach the server as a bound parameter, never spliced
        // into the text.
        QVERIFY(admin::removeServerJob(c, QStringLiteral("O'Brien's job"), m_dialogs));
        QCOMPARE(server.calls.size(), 2);
        QCOMPARE(server.calls.first().sql, PlanOfJobQuery);
        // If no job has the name, @jobId stays NULL and nothing is deleted, so the call does not
        // fail.
        QCOMPARE(server.calls.last().sql,
                 QStringLiteral("DECLARE @jobId binary(16) SELECT @jobId = job_id FROM msdb.dbo.sysjobs WHERE (name = ?)  "
                                "IF (@jobId IS NOT NULL)  BEGIN     EXEC msdb.dbo.sp_delete_job @jobId End"));
        // Both statements, the plan lookup and the delete, carry the name as their one parameter.
        for (const RecordedCall &call : server.calls)
            QCOMPARE(call.params, QVector<QVariant>{QStringLiteral("O'Brien's job")});
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // sp_delete_job refuses a maintenance plan's job; the window says where it is removed
    // instead of sending a delete that fails.
    void aMaintenancePlansJobIsNotRemoved()
    {
        RecordingServer server;
        // The lookup finds a plan for this job, so the removal must refuse.
        server.results.insert(PlanOfJobQuery, oneColumn(QStringLiteral("name"), {QStringLiteral("NORVIX DAILY BACKUP")}));
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(!admin::removeServerJob(c, QStringLiteral("NORVIX DAILY BACKUP.All Databases"), m_dialogs));
        // Only the lookup is sent; no delete follows.
        QCOMPARE(server.texts(), QStringList{PlanOfJobQuery});
        QCOMPARE(m_dialogs.texts(),
                 QStringList{"The job \"NORVIX DAILY BACKUP.All Databases\" belongs to the maintenance plan \"NORVIX DAILY "
                             "BACKUP\". Remove it with the plan, in the server's management tools."});
    }

    void listingAndRemovingOnTheEmbeddedEngine()
    {
        db::Connection c;
        openSite(c);
        QStringList written;
        QVERIFY(!admin::listServerJobs(c, [&](const QString &t) { written << t; }, m_dialogs));
        QVERIFY(!admin::removeServerJob(c, QStringLiteral("BillingCharges"), m_dialogs));
        // The listing writes its leading empty line before the engine refuses, so that line is all
        // that gets written.
        QCOMPARE(written, QStringList{""});
        // One message from each call, both saying SQL Server is needed.
        QCOMPARE(m_dialogs.shown.size(), 2);
        for (const auto &box : m_dialogs.shown)
            QVERIFY2(box.text.contains(NeedsServer), qPrintable(box.text));
    }

    void jobFilesStayInTheJobsFolder()
    {
        QTemporaryDir program;
        // The program folder points into a temporary directory so the jobs folder and the file
        // outside it are under the test's control.
        platform::setProgramFolder(program.path());
        // A program folder without a jobs folder gives an empty list, not an error.
        QVERIFY(admin::jobFiles().isEmpty());   // no jobs folder yet
        QDir(program.path()).mkpath(QStringLiteral("jobs"));
        QFile f(program.filePath(QStringLiteral("jobs/nightly.sql")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SELECT 1\r\nGO\r\n");
        f.close();
        // A file beside the jobs folder, not in it: it must not be listed and must not be readable
        // through readJobFile.
        QFile secret(program.filePath(QStringLiteral("DBServer.txt")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();

        // Only the file inside the jobs folder is listed, by its bare name.
        QCOMPARE(admin::jobFiles(), QStringList{"nightly.sql"});
        QCOMPARE(admin::readJobFile(QStringLiteral("nightly.sql")), QStringLiteral("SELECT 1\r\nGO\r\n"));
        // A relative path that climbs out of the jobs folder throws ConfigError; so does an
        // absolute path in the next check.
        QVERIFY_THROWS_EXCEPTION(ConfigError, admin::readJobFile(QStringLiteral("../DBServer.txt")));
        QVERIFY_THROWS_EXCEPTION(ConfigError, admin::readJobFile(program.filePath(QStringLiteral("DBServer.txt"))));
        // Restores the empty program folder for the tests that follow.
        platform::setProgramFolder(QString());
    }

    // --- Hospital record ----------------------------------------------------------------------

    void hospitalInfoChangesEveryRowAndPayrollOnlyTheLowest()
    {
        db::Connection c;
        openSite(c);
        // With these two rows, the table holds the sample's row plus IDs 7 and 0, three in all, as
        // the count below confirms.
        c.execute(QStringLiteral("INSERT INTO Patient_DATA.dbo.tbHospitalInfo (HospitalID, Company, PayrollDB) VALUES (7, 'Annex', 'Payroll')"));
        c.execute(QStringLiteral("INSERT INTO Patient_DATA.dbo.tbHospitalInfo (HospitalID, Company, PayrollDB) VALUES (0, 'Clinic', 'Payroll')"));
        // The record read is the ID 0 row's, the lowest ID.
        QCOMPARE(admin::readHospitalRecord(c).company, QStringLiteral("Clinic"));

        // Values with apostrophes must be stored as given.
        admin::saveHospitalInfo(c, QStringLiteral("St. Mary's Hospital"), QStringLiteral("p'w"));
        admin::savePayrollDB(c, QStringLiteral("HR2"));
        const db::ResultSet rows = c.query(QStringLiteral(
            "select HospitalID, Company, OPDPassword, PayrollDB from Patient_DATA..tbHospitalInfo order by HospitalID"));
        QCOMPARE(rows.rows.size(), 3);
        for (const db::Row &r : rows.rows) {
            QCOMPARE(r.at(1).toString(), QStringLiteral("St. Mary's Hospital"));
            QCOMPARE(r.at(2).toString(), QStringLiteral("p'w"));
            // Company and password change on every row; PayrollDB changes only on the ID 0 row,
            // and the others, the sample's own row included, keep Payroll.
            QCOMPARE(r.at(3).toString(), r.at(0).toInt() == 0 ? QStringLiteral("HR2") : QStringLiteral("Payroll"));
        }
    }

    void payrollWithoutAHospitalRowIsAnError()
    {
        db::Connection c;
        openSite(c);
        c.execute(QStringLiteral("delete from Patient_DATA..tbHospitalInfo"));
        // An empty table reads as an empty record, without an error.
        QCOMPARE(admin::readHospitalRecord(c).company, QString());
        // With no row to update, saving the payroll database throws rather than doing nothing.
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
        // A second run sends exactly the statements of the first, so an account that already
        // exists does not make it fail.
        QVERIFY(admin::recreateAdminUser(c, m_dialogs));
        QCOMPARE(server.texts().mid(first.size()), first);
        // Each run shows the same confirmation.
        QCOMPARE(m_dialogs.texts(), (QStringList{admin::AdminUserRecreatedText, admin::AdminUserRecreatedText}));
        // One transaction: both deletes, the procedure call, the insert and update into
        // tbPasswordMain and the insert into tbPasswordMaster, then the commit.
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
            // Snapshot of the account: its row count in each table and its last name.
            return QStringList{
                c.scalar(QStringLiteral("select count(*) from password..tbpasswordmaster where employeeid='8'")).toString(),
                c.scalar(QStringLiteral("select count(*) from password..tbpasswordmain where employeeid='8'")).toString(),
                c.scalar(QStringLiteral("select LastName from password..tbpasswordmaster where employeeid='8'")).toString()};
        };
        const QStringList before = account();
        // The sample site has the account, so the deletes have something to remove.
        QCOMPARE(before.first(), QStringLiteral("1"));
        QVERIFY(!admin::recreateAdminUser(c, m_dialogs));
        // The snapshot is unchanged: the deletes sent before the failing procedure call were
        // rolled back.
        QCOMPARE(account(), before);
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY2(m_dialogs.shown.first().text.contains(NeedsServer), qPrintable(m_dialogs.shown.first().text));
        // No transaction is left open on the connection.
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
        // Row count taken before the rebuild, to show the rebuild touches indexes only.
        const int rows = c.scalar(QStringLiteral("select count(*) from Station.dbo.tbNurseLogBook")).toInt();
        // The sample table has the four indexes; they are dropped, then each name in before is
        // created on TransDate. The first row thus has the right names on the wrong column.
        for (const QString &name : FourIndexes)
            c.execute(QStringLiteral("DROP INDEX %1 ON Station.dbo.tbNurseLogBook").arg(name));
        for (const QString &name : before)
            c.execute(QStringLiteral("CREATE NONCLUSTERED INDEX [%1] ON Station.dbo.tbNurseLogBook ([TransDate] ASC)").arg(name));
        // Checks the setup: exactly the indexes in before.
        QCOMPARE(indexesOfNurseLogBook(c).size(), before.size());

        QVERIFY(admin::rebuildNurseLogBookIndexes(c, m_dialogs));
        // Dropped lists the names found, in sorted order here, or none; Created lists the four
        // with the clustered one first.
        QCOMPARE(m_dialogs.texts(),
                 QStringList{QStringLiteral("Indexes rebuilt on Station..tbNurseLogBook. Dropped: %1. Created: "
                                            "tbNurseLogBook_byIDNum, tbNurseLogBook_byHospNum, tbNurseLogBook_byPatientType, "
                                            "tbNurseLogBook_byRefNumItemID.")
                                 .arg(before.isEmpty() ? QStringLiteral("none") : before.join(QStringLiteral(", ")))});
        // Whatever was there before, exactly the four remain; any other index is dropped.
        QCOMPARE(indexesOfNurseLogBook(c), FourIndexes);
        QCOMPARE(c.defaultDatabase().toUpper(), QStringLiteral("STATION"));
        // The unqualified table name resolves because the default database is STATION.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from tbNurseLogBook")).toInt(), rows);
    }

    void indexRebuildWithoutTheTableIsReported()
    {
        db::Connection c;
        openSite(c);
        // Without the table the rebuild has nothing to drop or create.
        c.execute(QStringLiteral("DROP TABLE Station.dbo.tbNurseLogBook"));
        QVERIFY(!admin::rebuildNurseLogBookIndexes(c, m_dialogs));
        // Two messages: the error, then the unchanged-indexes text.
        QCOMPARE(m_dialogs.shown.size(), 2);
        QCOMPARE(m_dialogs.texts().last(), admin::IndexesUnchangedText);
        QVERIFY(!c.inTransaction());
    }

    void indexRebuildStatements_data()
    {
        QTest::addColumn<QString>("failing");    // a statement holding this fails; empty: none
        // Worked counts: 2 drops and 4 creates make 6 when all succeed. A failing second drop is
        // the 2nd statement sent, and a failing third create is the 5th (2 drops, then 3 creates).
        QTest::addColumn<int>("sentBeforeEnd");  // statements sent after BEGIN TRAN up to the failing one
        QTest::newRow("all succeed") << QString() << 6;
        QTest::newRow("second drop fails") << QStringLiteral("DROP INDEX [odd]]name]") << 2;
        QTest::newRow("third create fails") << QStringLiteral("[tbNurseLogBook_byPatientType] ON") << 5;
    }

    // What SQL Server gets: only indexes that back no constraint are asked for, each dropped
    // under its quoted name, all drops and creates in one transaction that the first failure
    // rolls back.
    void indexRebuildStatements()
    {
        QFETCH(QString, failing);
        QFETCH(int, sentBeforeEnd);
        RecordingServer server;
        // Two indexes to drop, one whose name holds a closing bracket.
        server.results.insert(IndexQuery, oneColumn(QStringLiteral("name"), {"tbNurseLogBook_byHospNum", "odd]name"}));
        if (!failing.isEmpty())
            server.failing << failing;
        db::Connection c;
        RecordingDriver::open(c, server);
        QCOMPARE(admin::rebuildNurseLogBookIndexes(c, m_dialogs), failing.isEmpty());

        // Quoting doubles the closing bracket inside the name: odd]name becomes [odd]]name].
        const QStringList work = QStringList{"DROP INDEX [tbNurseLogBook_byHospNum] ON [dbo].[tbNurseLogBook]",
                                             "DROP INDEX [odd]]name] ON [dbo].[tbNurseLogBook]"}
                                 + FourCreates;
        // The default database is switched and the index query sent before BEGIN TRAN, so only
        // drops and creates are inside the transaction.
        QStringList expected{"USE STATION", IndexQuery, "BEGIN TRAN"};
        expected += work.mid(0, sentBeforeEnd);
        // The transaction ends in COMMIT, or in ROLLBACK right after the first failing statement.
        expected << (failing.isEmpty() ? "COMMIT" : "ROLLBACK");
        QCOMPARE(server.texts(), expected);
        if (failing.isEmpty()) {
            QCOMPARE(m_dialogs.texts(),
                     QStringList{"Indexes rebuilt on Station..tbNurseLogBook. Dropped: tbNurseLogBook_byHospNum, "
                                 "odd]name. Created: tbNurseLogBook_byIDNum, tbNurseLogBook_byHospNum, "
                                 "tbNurseLogBook_byPatientType, tbNurseLogBook_byRefNumItemID."});
        } else {
            // The server's error comes first, then the unchanged-indexes text.
            QCOMPARE(m_dialogs.texts(), (QStringList{QStringLiteral("Could not find stored procedure '%1'.").arg(failing),
                                                     admin::IndexesUnchangedText}));
        }
    }

    // On the embedded engine: a create that fails after the drops leaves the table with the
    // indexes it had.
    void aFailingCreateLeavesTheOldIndexes()
    {
        db::Connection c;
        openSite(c);
        // Without ItemID the last create fails, after every drop and three creates.
        c.execute(QStringLiteral("DROP INDEX tbNurseLogBook_byRefNumItemID ON Station.dbo.tbNurseLogBook"));
        // ItemID can only be dropped once the index over it is gone.
        c.execute(QStringLiteral("ALTER TABLE Station.dbo.tbNurseLogBook DROP COLUMN ItemID"));
        // An extra index brings the table to four before the rebuild: byHospNum, byIDNum,
        // byPatientType and byTransDate.
        c.execute(QStringLiteral("CREATE NONCLUSTERED INDEX [tbNurseLogBook_byTransDate] ON Station.dbo.tbNurseLogBook ([TransDate] ASC)"));
        const QStringList before = indexesOfNurseLogBook(c);
        QCOMPARE(before.size(), 4);
        const int rows = c.scalar(QStringLiteral("select count(*) from Station.dbo.tbNurseLogBook")).toInt();

        // All four drops and the first three creates succeed, and the create over ItemID fails.
        QVERIFY(!admin::rebuildNurseLogBookIndexes(c, m_dialogs));
        QCOMPARE(m_dialogs.shown.size(), 2);
        // The first message is the engine's error, which names the missing column.
        QVERIFY2(m_dialogs.texts().first().contains(QStringLiteral("ItemID"), Qt::CaseInsensitive),
                 qPrintable(m_dialogs.texts().first()));
        QCOMPARE(m_dialogs.texts().last(), admin::IndexesUnchangedText);
        // The rollback restores the indexes the table had, and no rows are lost.
        QCOMPARE(indexesOfNurseLogBook(c), before);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Station.dbo.tbNurseLogBook")).toInt(), rows);
        QVERIFY(!c.inTransaction());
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
        // The connection is opened on NRVX and no host is passed to addDefaultListView.
        openSite(server, QStringLiteral("NRVX"));
        QVERIFY(admin::addDefaultListView(server, QString(), QStringLiteral("Payroll"), table, m_dialogs));
        QCOMPARE(m_dialogs.texts(), QStringList{"Done default list."});
        const db::ResultSet r = server.query(QStringLiteral(
            "select TableName, ModuleTPX, FieldList, FieldSizes from NRVX..ListView where ViewName = 'EmployeeList'"));
        QCOMPARE(r.rows.size(), 1);
        // The table is stored qualified with the database passed in.
        QCOMPARE(r.rows.first().at(0).toString(), QStringLiteral("Payroll..") + table);
        QCOMPARE(r.rows.first().at(1).toString(), QStringLiteral("General"));
        // The field list keeps its leading space; the values are compared exactly.
        QCOMPARE(r.rows.first().at(2).toString(), QStringLiteral(" EmpNum,LastName,FirstName,MiddleName,DepartmentCode"));
        QCOMPARE(r.rows.first().at(3).toString(), QStringLiteral("1000,1500,1500,2000"));
    }

    // The update server's connection is opened when nothing opened it yet; what fails names
    // the connection and says why, instead of "Operation is not allowed when the object is closed.".
    void defaultListViewNamesTheConnection_data()
    {
        QTest::addColumn<bool>("openFirst");
        // A folder name under the test's temporary directory; nosuchserver names a place that
        // holds no site.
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
        // Builds the embedded host: the site copy for "@", otherwise the named folder under the
        // temporary root.
        host = host == QLatin1String("@") ? QStringLiteral("embedded:") + siteFolder() : QStringLiteral("embedded:") + root + u'/' + host;
        // The expected text shows the temporary root as "@", so it is put in before comparing.
        begins.replace(QStringLiteral("@"), root);
        db::Connection server;
        // Only the open cases open the connection before the call; the others leave it to
        // addDefaultListView.
        if (openFirst)
            server.open(updateServerConnectionString(host));
        // Dropping the list-view table after opening makes the insert fail on a working
        // connection.
        if (!breakIt.isEmpty())
            server.execute(breakIt);
        // Returns true only when the expected text is the success message.
        QCOMPARE(admin::addDefaultListView(server, host, QStringLiteral("Payroll"), QStringLiteral("tbPMaster"), m_dialogs),
                 begins == QLatin1String("Done default list."));
        // Exactly one message in each case, success or failure.
        QCOMPARE(m_dialogs.shown.size(), 1);
        const QString text = m_dialogs.shown.first().text;
        // The beginning and end are checked; the middle is the engine's own error text.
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
        // Replaces the updates component: records the four arguments it gets, and throws when the
        // row asks for a failure.
        clsCurrentUser::setUpdatesHandler([&](const QString &folder, const QString &sub, const QString &exe, bool restart) {
            got << folder << sub << exe << (restart ? QStringLiteral("True") : QStringLiteral("False"));
            if (fails)
                throw ConfigError(QStringLiteral("Class not registered"));
        });
        // A failure in the component must come back as a message; an exception that escaped here
        // would skip resetting the handler.
        admin::updateModule(QStringLiteral("/opt/norvix/studio"), m_dialogs);
        // Reset so later tests do not reach this test's handler and its captured references.
        clsCurrentUser::setUpdatesHandler(nullptr);
        // Arguments: the folder as given, the subfolder, the executable, and restart true.
        QCOMPARE(got, (QStringList{"/opt/norvix/studio", "1Rodedaduro Studio", "NORVIX Management Studio.exe", "True"}));
        // Success shows nothing; failure shows exactly one message.
        QCOMPARE(m_dialogs.texts(), messages);
    }
};

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_adminunits)
#include "tst_adminunits.moc"
