#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace db { class Connection; }

// The two copies of the DBUpdates table and how they are listed.
//
// Store index: 0 the local store (Build_File, shared connection), 1 the update server's
// store (Updates, UpdateServerConn), 2 the update server's connection in its current
// database. UpdatesDBName gives the database name to put before ".dbo.DBUpdates".
QString UpdatesDBName(int index);

// The filter boxes of the database-update window.
struct ListFilters {
    bool top50 = true;           // chkTop50 "top 20"
    bool showPending = true;     // chkShowPending
    bool executed = false;       // chkExecuted
    bool descending = false;     // chkDescending
    bool missing = false;        // chkMissing
    bool showAll = false;        // chkShowAllUpdates
    QString searchString;        // txtSearchString
    QString startDate;           // txtStartDate, mm/dd/yyyy

    // What the nightly cycle starts from: no search, pending only, "top 20".
    void resetForCycle();
};

// The query that lists store `index`. A numeric search checks chkExecuted (local) or
// chkShowAllUpdates (server) first, so `f` may change; lastLocalVersion is lbllastVer(0).
QString listQuery(int index, ListFilters &f, const QString &lastLocalVersion);

// A numeric search text, as the listing tells a number from words.
bool isNumericText(const QString &text);

// The colour mark of a local row's TYPE cell.
enum class RowMark : quint8 { None, Started /* blue */, Succeeded /* green */ };

// One grid's content: text cells, one per column of the query, TAB shown as five blanks.
struct UpdateGrid {
    QStringList columns;
    QVector<QStringList> rows;
    QVector<RowMark> marks;      // local grid only; empty for the server grid

    int rowCount() const { return int(rows.size()); }
    void clear() { columns.clear(); rows.clear(); marks.clear(); }
    // Each row's first cell (its ID), taken before a loop that yields, so that a listing
    // started from another button in between cannot shift the rows under it.
    QStringList firstCells() const
    {
        QStringList ids;
        ids.reserve(rows.size());
        for (const QStringList &r : rows)
            ids.append(r.value(0));
        return ids;
    }
    QString cell(int row, int column) const
    {
        const QStringList &r = rows.at(row);
        return column < r.size() ? r.at(column) : QString();
    }
};

// A field value as a grid cell: NULL as empty, dates as yyyy-mm-dd hh:mm:ss, TAB as five blanks.
QString gridCellText(const QVariant &value);

// cmdCreateUpdatesDB: creates DBUpdates and DBUpdates_History in store `index` on `conn`;
// errors are ignored, so a store that has them stays as it is.
void createUpdatesTables(db::Connection &conn, int index);

// cmdUpdateLogDB: adds RunStatus and Success to the local table and marks every script in it
// as run and successful, and adds the index by version. The log says what was added, what
// was there already (and left as it is), and the description of each failing statement.
void updateLogDB(db::Connection &local, const std::function<void(const QString &)> &log);
