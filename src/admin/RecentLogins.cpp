/*
 * Fills an AuditTable with the newest 100 log-ins from the password database, joined to each
 * employee's name, and writes the header and each row to the run's log. The left join keeps the
 * log-ins of employees missing from tbPasswordMaster; their name is then NULL.
 */
#include "admin/RecentLogins.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"

namespace {

const QString RecentLoginsSql = QStringLiteral(
    "select top 100 loginDate,A.employeeid as EmpID, LastName + ', ' + FirstName as EmpName, DepartmentID  "
    "from [Password].[dbo].[tbUserLogIn] A  left outer join [Password].[dbo].[tbPasswordMaster] B "
    "on A.EmployeeID=B.EmployeeID  order by loginDate desc ");

} // namespace

AuditBuildResult buildRecentLogins(db::Connection &c, AuditTable &table, const AuditRun &run)
{
    table.reset({QStringLiteral("loginDate"), QStringLiteral("EmpID"), QStringLiteral("EmpName"), QStringLiteral("DepartmentID")});
    AuditBuildResult result;
    try {
        const db::ResultSet rs = c.query(RecentLoginsSql);
        if (run.log)
            run.log(table.headers.join(u'\t'));
        table.rows.reserve(rs.rows.size());
        for (const db::Row &r : rs.rows) {
            QStringList cells;
            // Cells are taken by position for as many columns as reset gave the table, each turned
            // into text by fieldText.
            for (int i = 0; i < table.columnCount(); ++i)
                cells.append(db::fieldText(r.value(i)));
            table.appendRow(cells);
            ++result.rows;
            if (run.log)
                run.log(cells.join(u'\t'));
            // Gives the caller a turn after each row.
            if (run.yield)
                run.yield();
        }
    } catch (const db::DbError &e) {
        // Only DbError is caught. Rows appended before the failure stay in the table and are
        // counted in result.rows.
        result.error = e.description();
    }
    return result;
}
