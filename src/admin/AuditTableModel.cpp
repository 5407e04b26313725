/*
 * Presents an AuditTable to Qt views and the printed report. It gives each cell's text, a left or
 * right alignment taken from the column's amount flag, a background built from the cell's colour
 * number with a text colour that contrasts with it, and each column's width through a custom
 * header role.
 */
#include "admin/AuditTableModel.h"

#include "platform/TextContrast.h"

#include <QColor>

namespace {

// A colour number as the system stores it (0xBBGGRR) as a colour.
QColor colourFromNumber(int bgr)
{
    // The low byte is red, the next byte green and the third blue: 255 gives (255, 0, 0) and 65280
    // gives (0, 255, 0).
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

void AuditTableModel::setTable(AuditTable table)
{
    beginResetModel();
    // The table is moved in between the reset calls, so no view reads a half-replaced table.
    m_table = std::move(table);
    endResetModel();
}

QVariant AuditTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rowCount() || index.column() >= m_table.columnCount())
        return {};
    const bool amount = m_table.isAmount(index.column());
    if (role == Qt::DisplayRole)
        return m_table.cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (amount ? Qt::AlignRight : Qt::AlignLeft));
    const int c = m_table.colour(index.row(), index.column());
    // An unpainted cell answers nothing for the colour roles, so the view keeps its default
    // background and text colour.
    if (c == AuditTable::NoColour)
        return {};
    // A request colour keeps its meaning; the text on it is whichever of black and white reads.
    if (role == Qt::BackgroundRole)
        return colourFromNumber(c);
    if (role == Qt::ForegroundRole)
        return platform::readableTextColour(colourFromNumber(c));
    return {};
}

QVariant AuditTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_table.columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_table.headers.at(section);
    if (role == WidthTwipsRole)
        return m_table.widths.value(section, AuditTable::DefaultWidth);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (m_table.isAmount(section) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}
