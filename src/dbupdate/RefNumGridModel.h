#pragma once

#include "dbupdate/RefNumRepair.h"

#include <QAbstractTableModel>

// The two grids of the reference-repair window over one check: the rows read (refnum, idnum,
// idnum, transdate) or the clashes, each clash led by its row number among the rows read.
// Cells are made when shown, so a table of a few hundred thousand rows lists at once.
class RefNumGridModel : public QAbstractTableModel {
public:
    enum class Show { Rows, Clashes };
    RefNumGridModel(const RefNumCheck &check, Show show, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_check(check), m_show(show) {}

    // The check was run again.
    void reload() { beginResetModel(); endResetModel(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int readColumns() const { return int(m_check.rows.columns.size()); }
    int lead() const { return m_show == Show::Clashes ? 1 : 0; }

    const RefNumCheck &m_check;
    Show m_show;
};
