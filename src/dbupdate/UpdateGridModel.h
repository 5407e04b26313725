#pragma once

#include "dbupdate/UpdateStore.h"

#include <QAbstractTableModel>

// One grid of the database-update window over the rows a listing produced: text cells, and
// the local grid's TYPE cell in blue (started) or green (started and successful).
class UpdateGridModel : public QAbstractTableModel {
public:
    explicit UpdateGridModel(const UpdateGrid &grid, QObject *parent = nullptr) : QAbstractTableModel(parent), m_grid(grid) {}

    // The listing replaced the rows.
    void reload() { beginResetModel(); endResetModel(); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_grid.rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_grid.columns.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int TypeColumn = 3;

private:
    const UpdateGrid &m_grid;
};
