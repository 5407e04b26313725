/*
 * Looks up an employee's display name, an item's laboratory requests and its radiology request,
 * each through parameterized queries on a db::Connection. Result columns are found by name,
 * ignoring case, and read as text through fieldText; a column missing from the result reads as
 * empty instead of failing.
 */
#include "admin/AuditQueries.h"

#include "db/Connection.h"
#include "db/FieldText.h"

namespace {

const QString EmployeeSql = QStringLiteral(
    "select LastName + ', ' + firstname as EmpName from password..tbpasswordmaster WITH (NOLOCK) where employeeid=?");
const QString LabSql = QStringLiteral(
    "SELECT [RequestNum],[RequestStatus] FROM [Laboratory].[dbo].[tbLABMaster]  WITH(NOLOCK) where REFNUM = ? order by RequestNum");
const QString AssessmentSql = QStringLiteral(
    "SELECT [ORNumber] FROM [Billing].[dbo].[tbCashAssessment]  WITH(NOLOCK) where REFNUM = ?");

int resultColumn(const db::ResultSet &rs, const QString &name)
{
    for (int c = 0; c < rs.columns.size(); ++c)
        if (rs.columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The text of a column found by resultColumn; a column that is not there reads as empty.
QString text(const db::ResultSet &rs, int row, int column)
{
    return column < 0 ? QString() : db::fieldText(rs.rows.at(row).at(column));
}

QString text(const db::ResultSet &rs, int row, const QString &column) { return text(rs, row, resultColumn(rs, column)); }

} // namespace

QString GetEmployeeName(db::Connection &c, const QString &employeeId)
{
    // A row with EmpName "A, B" and id 7 gives "A, B( 7)"; no matching employee gives an empty
    // string.
    const db::ResultSet rs = c.query(EmployeeSql, {employeeId});
    if (rs.rows.isEmpty())
        return QString();
    return text(rs, 0, QStringLiteral("EmpName")) + QStringLiteral("( ") + employeeId + u')';
}

QVector<LabRequest> laboratoryRequests(db::Connection &c, const QString &item)
{
    const db::ResultSet rs = c.query(LabSql, {item});
    QVector<LabRequest> requests;
    requests.reserve(rs.rows.size());
    // Column positions are found once, not per row; an absent column gives -1 and empty text in
    // every request.
    const int number = resultColumn(rs, QStringLiteral("RequestNum")), status = resultColumn(rs, QStringLiteral("RequestStatus"));
    for (int r = 0; r < rs.rows.size(); ++r)
        requests.append({text(rs, r, number), text(rs, r, status)});
    return requests;
}

std::optional<RadiologyRequest> radiologyRequest(db::Connection &c, const QString &item, const QString &sectionCode)
{
    // The first assessment row's OR number becomes the REFNUM of the radiology query; no
    // assessment row or no request row gives nullopt, and only first rows are used.
    const db::ResultSet assessment = c.query(AssessmentSql, {item});
    if (assessment.rows.isEmpty())
        return std::nullopt;
    const QString orNumber = text(assessment, 0, QStringLiteral("ORNumber"));
    // The section code comes from this program's own list, never from the item text.
    const QString table = sectionCode == QLatin1String("UL") ? QStringLiteral("tbULRequest") : QStringLiteral("tbXRRequest");
    const db::ResultSet request = c.query(
        QStringLiteral("  SELECT SWFIN,RequestNum FROM [Radiology].[dbo].[") + table + QStringLiteral("]  WITH(NOLOCK) where REFNUM = ?"),
        {orNumber});
    if (request.rows.isEmpty())
        return std::nullopt;
    return RadiologyRequest{text(request, 0, QStringLiteral("SWFIN")), text(request, 0, QStringLiteral("RequestNum"))};
}
