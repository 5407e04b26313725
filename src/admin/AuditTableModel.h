#pragma once

#include "admin/AuditTable.h"

#include <QAbstractTableModel>

// An audit table for a grid or a printed report: text cells (amounts right-aligned with two
// decimals), painted backgrounds with a text colour that reads on them, and each column's
// width in twips under WidthTwipsRole of the horizontal header.
class AuditTableModel : public QAbstractTableModel {
public:
    static constexpr int WidthTwipsRole = Qt::UserRole + 1;

    explicit AuditTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // Replaces every row at once, so a view redraws once however many rows there are.
    void setTable(AuditTable table);
    const AuditTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_table.rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_table.columnCount(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    AuditTable m_table;
};
