#pragma once

#include "db/ConnectionString.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db {

using Row = QVector<QVariant>;

// Where an updatable result writes back. The trailing `hiddenColumns` columns of every row
// hold the driver's locator of that row (the rowid on the embedded engine, key columns on
// SQL Server); callers never see them.
struct UpdateTarget {
    QString table;
    QStringList locatorColumns;
    int hiddenColumns = 0;
    // Per visible column, the base-table column it shows (empty for an expression); when
    // empty as a whole, the result's column names are the base columns.
    QStringList baseColumns;
};

// A fully read result. A statement that returns no rows gives an empty column list.
struct ResultSet {
    QStringList columns;     // includes the hidden locator columns at the end
    QVector<Row> rows;
    UpdateTarget target;     // filled only for updatable results
    qint64 rowsAffected = -1;   // when no statement returned columns: the last one's count (-1 unknown)
    bool hasRows() const { return !columns.isEmpty(); }
};

// A result handed over as it is read: the column names once, before the first row, then
// each row. A result of any size then costs the memory of one row.
struct RowSink {
    std::function<void(const QStringList &columns)> columns;
    std::function<void(const Row &row)> row;
    // Every result of the batch that has columns, in turn (as a query tool prints them), not
    // only the first.
    bool everyResult = false;
};

// One live connection of one kind. Every method throws DbError with the server's text.
class Driver {
public:
    virtual ~Driver() = default;

    virtual void open(const ConnectionString &cs) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Runs a batch; returns the rows affected by its last statement (-1 when unknown).
    virtual qint64 execute(const QString &sql, const QVector<QVariant> &params = {}) = 0;

    // Runs a batch and returns its first result that has columns (ADO's Open on a source).
    // With forUpdate the result carries an UpdateTarget and the locator columns.
    virtual ResultSet query(const QString &sql, bool forUpdate, const QVector<QVariant> &params = {}) = 0;

    // Runs a batch and hands its first result that has columns to `sink` (nothing when it has
    // none), or each of them in turn when the sink asks for every result. By default the result is read whole first; a driver that can step through it
    // streams it instead.
    virtual void queryRows(const QString &sql, const QVector<QVariant> &params, const RowSink &sink);

    // Writes the changed fields of one row, identified by its locator (never more than one row).
    virtual void updateRow(const UpdateTarget &target, const QStringList &columns, const Row &original,
                           const QVector<int> &changed, const Row &current) = 0;
    // Inserts a row with the given fields set and returns it as stored (defaults, identity, locator).
    virtual Row insertRow(const UpdateTarget &target, const QStringList &columns,
                          const QVector<int> &set, const Row &values) = 0;

    virtual QString defaultDatabase() const = 0;
    virtual void setDefaultDatabase(const QString &name) = 0;

    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;

    virtual void setCommandTimeout(int seconds) = 0;

    // An application lock on `resource` in `database`, owned by this connection's session:
    // taken without waiting (false when another session holds it), given up by
    // releaseApplicationLock or when the session ends. By default SQL Server's sp_getapplock
    // with session ownership.
    // A lock call that returns no result (or no number) is an error, never a grant.
    virtual bool tryApplicationLock(const QString &database, const QString &resource);
    virtual void releaseApplicationLock(const QString &database, const QString &resource);
    // Whether this session still holds that lock (SQL Server's APPLOCK_MODE in `database`):
    // a session that ended, or a connection that was silently made anew, has lost it. No
    // answer is an error.
    virtual bool holdsApplicationLock(const QString &database, const QString &resource);
};

// Chooses and creates the driver for a connection string (embedded:<folder> or SQL Server).
std::unique_ptr<Driver> createDriver(const ConnectionString &cs);

} // namespace db
