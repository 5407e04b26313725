#pragma once

#include "site/DoctorCheck.h"

#include <QList>
#include <QStringList>

namespace db { class Connection; }

// What a site's database must offer the program, checked on an open connection. Each check
// changes nothing: the lock is given back, the table is made inside a transaction rolled back.
namespace site {

// The databases the program reads and writes.
QStringList requiredDatabases();

CheckResult checkServer(db::Connection &c);
CheckResult checkDatabases(db::Connection &c);
CheckResult checkScriptStore(db::Connection &c);
CheckResult checkHospitalRecord(db::Connection &c);
CheckResult checkBillingTables(db::Connection &c);
CheckResult checkStationTables(db::Connection &c);
CheckResult checkWatermarkRow(db::Connection &c);
CheckResult checkUpdateLock(db::Connection &c);
CheckResult checkAgentJobs(db::Connection &c);
CheckResult checkCreateTable(db::Connection &c);

// Every check above, named, in the order the doctor runs them.
using DatabaseCheck = NamedCheck<db::Connection &>;
const QList<DatabaseCheck> &databaseChecks();

// The statements, for the checks' tests.
QString tableProbeSql(const QString &table, const QStringList &columns);
inline const QString VersionIndexProbeSql = QStringLiteral(
    "select name from sys.indexes where object_id = (select object_id from sys.objects where name = 'DBUpdates') "
    "and name = 'DBUpdates_byVersion'");
inline const QString WatermarkRowSql =
    QStringLiteral("SELECT COUNT(*) AS n FROM PATIENT_DATA..tbHospitalInfo WHERE HOSPITALID='1'");
inline const QString AgentJobsSql = QStringLiteral(
    "SELECT COUNT(*) AS jobs, HAS_PERMS_BY_NAME('msdb.dbo.sp_add_job', 'OBJECT', 'EXECUTE') AS canAdd "
    "FROM msdb.dbo.sysjobs");
QString createTableProbeSql(const QString &table);

} // namespace site
