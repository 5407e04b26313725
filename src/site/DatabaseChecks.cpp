/*
 * Checks that a site's database offers what the program needs; each check takes an open
 * db::Connection and returns one CheckResult. Most checks use statements that read no rows, such
 * as SELECT TOP 0 of the needed columns, so a missing database, table or column surfaces as the
 * driver's error. probed and checkTables turn that error into a failed line with a remedy.
 * checkDatabases and checkScriptStore switch the connection's default database and set it back
 * afterwards. databaseChecks names all ten checks with ids and titles, in the order the doctor
 * runs them.
 */
#include "site/DatabaseChecks.h"

#include "site/ServerIdentity.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "dbupdate/UpdateLock.h"

#include <QCoreApplication>
#include <QDateTime>

namespace site {

namespace {

// One table to probe: its name as SQL writes it, prefixed by its database (for example
// "Billing..tbBillDailyBill"), and the columns it must have.
struct Table {
    const char *name;
    QStringList columns;
};

// Runs `probe`; a driver error becomes the failed line with the driver's words.
template <typename Probe>
CheckResult probed(const QString &remedy, Probe probe)
{
    // Only std::exception is caught. The remedy passed in is shown whatever the error says.
    try {
        return probe();
    } catch (const std::exception &e) {
        return failed(db::errorDescription(e), remedy);
    }
}

// Tables are probed in list order and the first failure ends the check, naming that table; the
// tables after it are not tried. On success the detail lists every table name, joined by commas.
CheckResult checkTables(db::Connection &c, const QList<Table> &tables, const QString &remedy)
{
    QStringList names;
    for (const Table &t : tables) {
        const QString name = QLatin1String(t.name);
        try {
            // The statement returns no rows. It fails only when the table, or one of the listed
            // columns, cannot be read.
            c.execute(tableProbeSql(name, t.columns));
        } catch (const std::exception &e) {
            return failed(name + QStringLiteral(": ") + db::errorDescription(e), remedy);
        }
        names << name;
    }
    return passed(names.join(QStringLiteral(", ")));
}


} // namespace

QStringList requiredDatabases()
{
    return {QStringLiteral("PATIENT_DATA"), QStringLiteral("Billing"), QStringLiteral("Build_File"),
            QStringLiteral("STATION"), QStringLiteral("INVENTORY"), QStringLiteral("Password")};
}

QString tableProbeSql(const QString &table, const QStringList &columns)
{
    // For example, ("Build_File..tbCoRoom", {"RoomID", "RoomRate"}) gives "SELECT TOP 0 RoomID,
    // RoomRate FROM Build_File..tbCoRoom". Names go in as given, so "[Room-In]" carries its own
    // brackets.
    return QStringLiteral("SELECT TOP 0 ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
}

QString createTableProbeSql(const QString &table)
{
    // The table always goes into Build_File's dbo schema, whatever the connection's default
    // database is.
    return QStringLiteral("CREATE TABLE Build_File.dbo.") + table + QStringLiteral(" (probe int NULL)");
}

CheckResult checkServer(db::Connection &c)
{
    return probed(QStringLiteral("check the server's name and that it answers (connection --test)"), [&] {
        // identify throws the driver's error; probed turns it into the failed line with this
        // remedy.
        const ServerIdentity who = identify(c);
        return passed(QStringLiteral("%1, %2, database %3").arg(who.name, who.version, who.database));
    });
}

CheckResult checkDatabases(db::Connection &c)
{
    // The starting database is remembered so that the USE statements in the loop can be undone.
    const QString home = c.defaultDatabase();
    QStringList missing;
    QString reason;
    // Every required database is tried, not only up to the first failure. Only the first error's
    // words are kept as the reason.
    for (const QString &name : requiredDatabases()) {
        // USE fails for a database that does not exist and for one the login may not enter.
        try {
            c.setDefaultDatabase(name);
        } catch (const std::exception &e) {
            missing << name;
            if (reason.isEmpty())
                reason = db::errorDescription(e);
        }
    }
    // Restoring is best effort: any error is swallowed so that the result still reports on the
    // databases. An empty starting name is left as it is.
    try {
        if (!home.isEmpty())
            c.setDefaultDatabase(home);
    } catch (...) {
    }
    if (missing.isEmpty())
        return passed(requiredDatabases().join(QStringLiteral(", ")));
    return failed(QStringLiteral("missing or not open to this login: %1 (%2)").arg(missing.join(QStringLiteral(", ")), reason),
                  QStringLiteral("restore or create the database on the server and give the login access to it "
                                 "(a user in the database), or correct Server= with connection --set"));
}

CheckResult checkScriptStore(db::Connection &c)
{
    const QString remedy = QStringLiteral("create the store with the DB Update window's \"Create Updates DB\"");
    // The store's two tables come first. The index probe runs only when both are readable.
    CheckResult tables = checkTables(c,
                                     {{"Build_File..DBUpdates", {QStringLiteral("ID"), QStringLiteral("Version"), QStringLiteral("Script"),
                                                                 QStringLiteral("RunStatus"), QStringLiteral("Success")}},
                                      {"Build_File..DBUpdates_History", {QStringLiteral("Version"), QStringLiteral("Script")}}},
                                     remedy);
    if (!tables.holds())
        return tables;
    return probed(remedy, [&] {
        // The sys.indexes query is not qualified with a database, so it runs with Build_File as
        // the default, and the previous database is set back afterwards.
        const QString home = c.defaultDatabase();
        c.setDefaultDatabase(QStringLiteral("Build_File"));
        // Any returned row means the index exists.
        const bool indexed = !c.query(VersionIndexProbeSql).rows.isEmpty();
        c.setDefaultDatabase(home);
        if (!indexed)
            return failed(QStringLiteral("Build_File..DBUpdates has no index DBUpdates_byVersion: every night's run reads the whole store for each script"),
                          QStringLiteral("create it: norvix-studio sql \"create index DBUpdates_byVersion on Build_File.dbo.DBUpdates (Version)\""));
        // The detail extends the table list from checkTables.
        return passed(tables.detail + QStringLiteral(", index DBUpdates_byVersion"));
    });
}

CheckResult checkHospitalRecord(db::Connection &c)
{
    // One table with all the columns the program reads and writes in the hospital record.
    return checkTables(c,
                       {{"PATIENT_DATA..tbHospitalInfo",
                         {QStringLiteral("HOSPITALID"), QStringLiteral("Company"), QStringLiteral("OPDPassword"), QStringLiteral("PayrollDB"),
                          QStringLiteral("dbversion"), QStringLiteral("Last_tbBillDailyBill_SequenceNum"),
                          QStringLiteral("Last_tbInvStockCard_SequenceNum")}}},
                       QStringLiteral("add the missing table or columns (the bill-totals window's maintenance adds the two watermark columns)"));
}

CheckResult checkBillingTables(db::Connection &c)
{
    return checkTables(
        c,
        {{"Billing..tbBillDailyBill", {QStringLiteral("SequenceNumber"), QStringLiteral("IDNum"), QStringLiteral("DRCR"), QStringLiteral("Amount"),
                                       QStringLiteral("RevenueID"), QStringLiteral("RefNum"), QStringLiteral("TransDate"), QStringLiteral("RoomID")}},
         {"INVENTORY..tbInvStockCard", {QStringLiteral("SequenceNumber"), QStringLiteral("IDnum"), QStringLiteral("SummaryCode"),
                                        QStringLiteral("RevenueID"), QStringLiteral("Quantity"), QStringLiteral("Amount")}},
         {"PATIENT_DATA..tbPatient2", {QStringLiteral("IDNum"), QStringLiteral("BILL_Hospital"), QStringLiteral("BILL_Pharma"),
                                       QStringLiteral("BILL_Credit"), QStringLiteral("CreditLine"), QStringLiteral("withpromisorynote"),
                                       QStringLiteral("CreditLimitReached")}},
         {"PATIENT_DATA..tbPatient", {QStringLiteral("IDNum"), QStringLiteral("AdmDate"), QStringLiteral("DcrDate"), QStringLiteral("RoomID"),
                                      QStringLiteral("[Room-In]"), QStringLiteral("RoomChargeDate"), QStringLiteral("BillingDate")}},
         {"Build_File..tbCoRoom", {QStringLiteral("RoomID"), QStringLiteral("RoomRate"), QStringLiteral("RoomInRate"), QStringLiteral("RevenueID")}}},
        QStringLiteral("add the missing columns with the maintenance buttons of the bill-totals and room-charge windows"));
}

CheckResult checkStationTables(db::Connection &c)
{
    return checkTables(c,
                       {{"STATION..tbNurseDischargeNotice", {QStringLiteral("IDNum"), QStringLiteral("BilledDate")}}},
                       QStringLiteral("restore the nursing stations' table STATION..tbNurseDischargeNotice"));
}

CheckResult checkWatermarkRow(db::Connection &c)
{
    const QString remedy = QStringLiteral("add the hospital's row with HOSPITALID '1' to PATIENT_DATA..tbHospitalInfo: the bill-totals "
                                          "updater keeps how far it has read in it");
    return probed(remedy, [&] {
        // The query counts the rows with HOSPITALID '1'. Zero fails; one or more passes.
        if (c.scalar(WatermarkRowSql).toLongLong() < 1)
            return failed(QStringLiteral("PATIENT_DATA..tbHospitalInfo has no row with HOSPITALID '1'"), remedy);
        return passed(QStringLiteral("PATIENT_DATA..tbHospitalInfo row HOSPITALID '1'"));
    });
}

CheckResult checkUpdateLock(db::Connection &c)
{
    // The lock is really taken and then given back at once, which proves the login has the right
    // to take it.
    DatabaseUpdateLock lock(&c);
    QString error;
    switch (lock.acquire(&error)) {
    case DatabaseUpdateLock::Outcome::Acquired:
        lock.release();
        return passed(QStringLiteral("taken and given back in %1").arg(DatabaseUpdateLock::Database));
    // Being refused because another holder has the lock still shows the login's right, so this
    // case passes.
    case DatabaseUpdateLock::Outcome::HeldElsewhere:
        // The login may take it: another workstation just has it now.
        return passed(QStringLiteral("the login may take it; %1").arg(DatabaseUpdateLock::HeldElsewhereText));
    case DatabaseUpdateLock::Outcome::Failed:
        break;
    }
    // Only the Failed outcome reaches this line, with the message that acquire wrote into error.
    return failed(error,
                  QStringLiteral("let the login run sp_getapplock in %1 (make it a user of that database)").arg(DatabaseUpdateLock::Database));
}

CheckResult checkAgentJobs(db::Connection &c)
{
    // The embedded engine returns not applicable before any query is sent.
    if (c.isEmbedded())
        return notApplicable(QStringLiteral("SQL Server only: the embedded engine has no SQL Server Agent"));
    const QString remedy = QStringLiteral("make the login a member of SQLAgentOperatorRole in msdb (or sysadmin) so it can list and "
                                          "create the scheduled jobs");
    return probed(remedy, [&] {
        const db::ResultSet rs = c.query(AgentJobsSql);
        // Only the first row is read: column 0 is the job count and column 1 the permission
        // answer. Any value other than 1 fails.
        const db::Row row = rs.rows.value(0);
        if (row.value(1).toInt() != 1)
            return failed(QStringLiteral("the login may read msdb but not create jobs (sp_add_job)"), remedy);
        return passed(QStringLiteral("%1 jobs; the login may create jobs").arg(row.value(0).toLongLong()));
    });
}

CheckResult checkCreateTable(db::Connection &c)
{
    // The remedy depends on the engine: folder rights for the embedded one, a database role for
    // SQL Server.
    const QString remedy = c.isEmbedded()
        ? QStringLiteral("let the user running the program write the database folder and its files")
        : QStringLiteral("grant the login CREATE TABLE in Build_File (db_ddladmin): update scripts create tables");
    // A name of its own, so two doctors at once do not meet; rolled back, so nothing stays.
    const QString table = QStringLiteral("norvix_doctor_probe_%1_%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QDateTime::currentMSecsSinceEpoch());
    // The probe table's name joins the process id and the current milliseconds, for example pid
    // 4242 at 1234 ms gives "..._4242_1234".
    try {
        db::Transaction t(c);
        // If creating the table throws, the error leaves the block through the catch, and the
        // uncommitted transaction is destroyed on the way out.
        c.execute(createTableProbeSql(table));
        // Destroyed without commit: rolled back.
    } catch (const std::exception &e) {
        return failed(db::errorDescription(e), remedy);
    }
    return passed(QStringLiteral("allowed (tried inside a transaction, rolled back)"));
}

// Built once, on the first call, as a function-local static, and returned by reference. Ids are
// the stable names scripts use; titles are the report's words.
const QList<DatabaseCheck> &databaseChecks()
{
    static const QList<DatabaseCheck> checks = {
        {"server", "database server", &checkServer},
        {"databases", "databases", &checkDatabases},
        {"script-store", "script store", &checkScriptStore},
        {"hospital-record", "hospital record", &checkHospitalRecord},
        {"billing-tables", "billing tables", &checkBillingTables},
        {"station-tables", "station tables", &checkStationTables},
        {"watermark-row", "billing watermark row", &checkWatermarkRow},
        {"update-lock", "update lock", &checkUpdateLock},
        {"agent-jobs", "msdb (Agent jobs)", &checkAgentJobs},
        {"create-table", "create a table in Build_File", &checkCreateTable},
    };
    return checks;
}

} // namespace site
