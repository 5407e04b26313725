/*
 * Shows a ResultSet as a flat table, reset in one step for each new result, with the hidden
 * locator columns cut off by the visible-column count.
 */
#include "db/ResultSetModel.h"

#include "db/FieldText.h"

namespace db {

void ResultSetModel::setResult(ResultSet result)
{
    beginResetModel();
    m_result = std::move(result);
    m_visibleColumns = int(m_result.columns.size()) - m_result.target.hiddenColumns;
    endResetModel();
}

int ResultSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_result.rows.size());
}

int ResultSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_visibleColumns;
}

QVariant ResultSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // value() gives a null variant for a column the row lacks, which shows as empty text.
    return fieldText(m_result.rows.at(index.row()).value(index.column()));
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return m_result.columns.value(section);
}

} // namespace db
