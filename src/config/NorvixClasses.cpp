/*
 * Caches the radiology revenue table as rows of variants and hands single cells out as text,
 * checking both the row and the column index.
 */
#include "config/NorvixClasses.h"

#include "config/ConfigError.h"
#include "db/Connection.h"

void clsNorvixClasses::LoadRevenues()
{
    db::Recordset rs = m_connection->openRecordset(
        QStringLiteral("SELECT RevenueID, ResultTable, RequestTable, Description "
                       "FROM RADIOLOGY..tbRadiologyRevenues ORDER BY RevenueID"));
    // Rows are built in a local list and moved in only after the whole read, so a database error
    // midway leaves the previous cache untouched.
    QVector<QVector<QVariant>> rows;
    for (; !rs.eof(); rs.moveNext()) {
        QVector<QVariant> row;
        row.reserve(rs.fieldCount());
        for (int c = 0; c < rs.fieldCount(); ++c)
            row.append(rs.field(c));
        rows.append(std::move(row));
    }
    m_rows = std::move(rows);
}

QString clsNorvixClasses::GetRadiologyRevenue(int index, int column) const
{
    if (index < 0 || index >= m_rows.size() || column < 0 || column >= m_rows.at(index).size())
        throw ConfigError(QStringLiteral("Subscript out of range"));
    const QVariant &v = m_rows.at(index).at(column);
    return v.isNull() ? QString() : v.toString();
}
