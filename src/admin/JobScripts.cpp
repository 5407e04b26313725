/*
 * Gathers job scripts and runs, lists and removes SQL Server Agent jobs in msdb. Built-in scripts
 * come from a fixed table of list names and files in the data folder, and other scripts from the
 * program folder's jobs folder; both are read as Latin-1 text. RunJobScript first checks that msdb
 * holds every maintenance plan the script's SSIS steps name. It then sends the script in GO
 * batches and rolls back any open transaction on the first failure. Each database failure is shown
 * through Dialogs and becomes a false result, not an exception.
 */
#include "admin/JobScripts.h"

#include "config/ConfigError.h"
#include "config/NextToken.h"
#include "config/TextFile.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/DataDir.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace admin {

namespace {

// The separator handed to TokenWalker; the CR LF is part of it, so a GO without it does not end a
// batch here.
const QString BatchSeparator = QStringLiteral("GO\r\n");


QString readWhole(const QString &path)
{
    // Latin-1 maps every byte to one character, so no byte of a script is rejected or lost in
    // decoding.
    return QString::fromLatin1(textfile::readBytes(path));
}

struct BuiltInJob {
    QString listName;   // the entry of lstJobs
    QString file;       // its script in <data>/jobs
};

// The eleven built-in jobs in list order.
const QList<BuiltInJob> &builtInJobs()
{
    // Built once on first use. An entry's index is the lstJobs position that builtInJobScript
    // takes.
    static const QList<BuiltInJob> jobs = {
        {QStringLiteral("Auto Clear Notice"), QStringLiteral("auto_clear_notice.sql")},
        {QStringLiteral("Auto Water Charging"), QStringLiteral("auto_water_charging.sql")},
        {QStringLiteral("BillingCharges"), QStringLiteral("billing_charges.sql")},
        {QStringLiteral("Close Late Charges"), QStringLiteral("close_late_charges.sql")},
        {QStringLiteral("Reset Patient Queue Dump Table"), QStringLiteral("reset_patient_queue_dump_table.sql")},
        {QStringLiteral("Reset_Medicare_IndexNumber"), QStringLiteral("reset_medicare_indexnumber.sql")},
        {QStringLiteral("Transfer Nurse Logbook and Nurse CommunicationFile to History Database"),
         QStringLiteral("transfer_nurse_logbook.sql")},
        {QStringLiteral("UpdateLeaveCredits"), QStringLiteral("update_leave_credits.sql")},
        {QStringLiteral("NORVIX DAILY BACKUP.All Databases"), QStringLiteral("norvix_daily_backup.sql")},
        {QStringLiteral("BackUptbInvMaster"), QStringLiteral("backup_tbinvmaster.sql")},
        {QStringLiteral("Monthy Depreciation"), QStringLiteral("monthly_depreciation.sql")},
    };
    return jobs;
}

// program folder & "/jobs"
QString jobsFolder() { return platform::programFolder() + QStringLiteral("/jobs"); }

// The maintenance plans whose packages the script's SSIS steps run from msdb
// (/SQL "Maintenance Plans\<plan>" inside an N'...' literal).
QStringList maintenancePlansRun(const QString &script)
{
    // Matches /SQL, whitespace, then "Maintenance Plans\<name>" in double quotes; capture 1 is the
    // name up to the closing quote. Example: /SQL "Maintenance Plans\Nightly" gives Nightly.
    static const QRegularExpression package(QStringLiteral(R"re(/SQL\s+"Maintenance Plans\\([^"]+)")re"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList plans;
    for (auto it = package.globalMatch(script); it.hasNext();) {
        // Inside the N'...' literal a quote is doubled, so '' becomes one quote before the name is
        // sent to msdb. Example: O''Neil Plan becomes O'Neil Plan. A plan named twice is checked
        // once.
        const QString plan = it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
        if (!plans.contains(plan))
            plans << plan;
    }
    return plans;
}

// A job whose step runs a maintenance plan's package fails every night when the plan was
// never made; such a script is refused before its first batch (which may delete the
// existing job). No row from the count is no package.
bool maintenancePlansPresent(db::Connection &c, const QString &script, platform::Dialogs &dialogs)
{
    for (const QString &plan : maintenancePlansRun(script)) {
        try {
            const QVariant found = c.scalar(QStringLiteral(
                "SELECT count(*) FROM msdb.dbo.sysssispackages p "
                "INNER JOIN msdb.dbo.sysssispackagefolders f ON f.folderid = p.folderid "
                "WHERE f.foldername = N'Maintenance Plans' AND p.name = ?"), {plan});
            // A NULL or zero count means the package is missing. The first missing plan ends the
            // check, and its name fills MissingPlanText.
            if (found.isNull() || found.toInt() < 1) {
                dialogs.message(MissingPlanText.arg(plan));
                return false;
            }
        } catch (const std::exception &e) {
            // A failing check also refuses the script, so no batch is sent when msdb cannot be
            // asked.
            dialogs.message(db::errorDescription(e));
            return false;
        }
    }
    return true;
}

void rollBackOpenTransaction(db::Connection &c)
{
    try {
        // Rolls back only while a transaction is still open. @@TRANCOUNT is 0 when the batch
        // committed or the server already rolled back.
        c.execute(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"));
    } catch (const std::exception &) {
        // A connection that broke has ended its transaction with its session.
    }
}

} // namespace

QStringList jobListEntries()
{
    QStringList entries;
    for (const BuiltInJob &job : builtInJobs())
        entries << job.listName;
    // The empty entry sits at position builtInJobs().size(), for which builtInJobScript returns an
    // empty string.
    entries << QString();
    return entries;
}

QString builtInJobScript(int position)
{
    // Negative positions and positions from the empty entry on give an empty script without
    // reading any file.
    if (position < 0 || position >= builtInJobs().size())
        return QString();
    return readWhole(platform::dataDir() + QStringLiteral("/jobs/") + builtInJobs().at(position).file);
}

QStringList jobFiles()
{
    // Only plain files, with subfolders left out, sorted by name without regard to letter case.
    return QDir(jobsFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString readJobFile(const QString &name)
{
    const QString root = QFileInfo(jobsFolder()).absoluteFilePath();
    // The cleaned path must have the jobs folder itself as its directory. A name such as ../x or
    // sub/x.sql resolves elsewhere and is refused, so only files directly in the folder are read.
    const QString path = QDir::cleanPath(root + u'/' + name);
    if (name.isEmpty() || QFileInfo(path).absolutePath() != root)
        throw ConfigError(QStringLiteral("The file \"%1\" is not in the jobs folder.").arg(name));
    return readWhole(path);
}

bool RunJobScript(db::Connection &c, const QString &script, platform::Dialogs &dialogs)
{
    if (!maintenancePlansPresent(c, script, dialogs))
        return false;
    TokenWalker walker(script, BatchSeparator);
    while (walker.hasMore()) {
        const QStringView batch = walker.next();
        // Pieces that isBlankPiece accepts, such as the text after the last GO, are skipped, not
        // sent.
        if (isBlankPiece(batch))
            continue;
        try {
            c.execute(batch.toString());
        } catch (const std::exception &e) {
            // A batch that failed or timed out inside its BEGIN TRANSACTION leaves the
            // transaction open on this connection, holding its locks in msdb.
            rollBackOpenTransaction(c);
            dialogs.message(db::errorDescription(e));
            return false;
        }
    }
    return true;
}

bool listServerJobs(db::Connection &c, const std::function<void(const QString &)> &log, platform::Dialogs &dialogs)
{
    // Written before the query, so the empty entry appears even when the query fails.
    log(QString());
    try {
        db::Recordset rs = c.openRecordset(QStringLiteral("select name FROM msdb.dbo.sysjobs"));
        for (; !rs.eof(); rs.moveNext())
            log(rs.field(0).toString());
        rs.close();
    } catch (const std::exception &e) {
        dialogs.message(db::errorDescription(e));
        return false;
    }
    log(QStringLiteral("done listing jobs."));
    return true;
}

bool removeServerJob(db::Connection &c, const QString &name, platform::Dialogs &dialogs)
{
    try {
        // sp_delete_job refuses the job of a maintenance plan's subplan: the plan owns it.
        const db::ResultSet plans = c.query(QStringLiteral(
            "SELECT p.name FROM msdb.dbo.sysmaintplan_subplans s "
            "INNER JOIN msdb.dbo.sysmaintplan_plans p ON p.id = s.plan_id "
            "INNER JOIN msdb.dbo.sysjobs j ON j.job_id = s.job_id WHERE j.name = ?"), {name});
        // A subplan row means the job belongs to a plan. The first row's plan name is shown, and
        // the job is left in place.
        if (!plans.rows.isEmpty() && !plans.rows.first().isEmpty()) {
            dialogs.message(PlanJobText.arg(name, plans.rows.first().first().toString()));
            return false;
        }
        // Lookup and delete run as one batch with the name as a parameter. For a name with no job,
        // @jobId stays NULL and nothing is deleted, yet true is returned.
        c.execute(QStringLiteral("DECLARE @jobId binary(16) SELECT @jobId = job_id FROM msdb.dbo.sysjobs WHERE (name = ?)  "
                                 "IF (@jobId IS NOT NULL)  BEGIN     EXEC msdb.dbo.sp_delete_job @jobId End"),
                  {name});
        return true;
    } catch (const std::exception &e) {
        dialogs.message(db::errorDescription(e));
        return false;
    }
}

} // namespace admin
