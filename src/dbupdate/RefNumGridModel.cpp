/*
 * Serves the two reference-repair grids straight from a RefNumCheck, with no copy of its cells.
 * The rows view maps grid rows one to one onto the rows read. The clash view finds each clash's
 * row among those rows and puts one extra leading column before them, holding that row's 1-based
 * number.
 */
#include "dbupdate/RefNumGridModel.h"

#include "db/FieldText.h"

int RefNumGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_show == Show::Rows ? int(m_check.rows.rows.size()) : int(m_check.clashes.size());
}

int RefNumGridModel::columnCount(const QModelIndex &parent) const
{
    // A check whose rows read have no columns shows no columns, not even the leading Row column.
    return parent.isValid() || readColumns() == 0 ? 0 : lead() + readColumns();
}

QVariant RefNumGridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    int row = index.row();
    if (m_show == Show::Clashes) {
        row = m_check.clashes.at(index.row()).row;
        if (index.column() == 0)
            return QString::number(row + 1);
    }
    return db::fieldText(m_check.rows.rows.at(row).value(index.column() - lead()));
}

QVariant RefNumGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < lead())
        return QStringLiteral("Row");
    return m_check.rows.columns.value(section - lead());
}
