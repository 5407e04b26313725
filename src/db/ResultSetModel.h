#pragma once

#include "db/Driver.h"

#include <QAbstractTableModel>

namespace db {

// A read-only grid over a result read into memory: one column per visible field, each cell
// as the windows show fields (NULL as nothing). Resetting it with a new result is one step,
// however many rows it has.
class ResultSetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setResult(ResultSet result);
    const ResultSet &result() const { return m_result; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ResultSet m_result;
    int m_visibleColumns = 0;
};

} // namespace db
