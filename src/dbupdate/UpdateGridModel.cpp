/*
 * Presents an UpdateGrid to Qt views: display and tooltip text from its cells, and a colour on the
 * TYPE column from the marks that only the local listing fills.
 */
#include "dbupdate/UpdateGridModel.h"

#include <QBrush>
#include <QColor>

QVariant UpdateGridModel::data(const QModelIndex &index, int role) const
{
    // Rows past the grid give nothing, covering the moment between a listing and reload.
    if (!index.isValid() || index.row() >= m_grid.rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_grid.cell(index.row(), index.column());
    // The server grid has no marks, so the size check leaves its TYPE cells uncoloured.
    if (role == Qt::ForegroundRole && index.column() == TypeColumn && index.row() < m_grid.marks.size()) {
        switch (m_grid.marks.at(index.row())) {
        case RowMark::Started: return QBrush(Qt::blue);
        case RowMark::Succeeded: return QBrush(QColor(0, 128, 0));
        case RowMark::None: break;
        }
    }
    return {};
}

QVariant UpdateGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_grid.columns.size() ? m_grid.columns.at(section) : QVariant();
    // Row headers count from 1.
    return section + 1;
}
