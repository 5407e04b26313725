/*
 * Implements the Driver interface over an embedded Engine that it owns; every operation except
 * release goes through engine(), which throws the closed-object error unless an open engine
 * exists. Queries and statements are handed to the engine's run, while updateRow and insertRow
 * write SQLite directly against the target table, finding the row by the rowid kept in its last,
 * hidden column. Application locks are exclusive locks on files in the engine's folder, kept open
 * in m_locks under a key of lower-cased database and resource; close releases them before closing
 * the engine.
 */
#include "db/embedded/EmbeddedDriver.h"
#include "db/embedded/Engine.h"
#include "db/embedded/LockFile.h"
#include "db/embedded/Tokenizer.h"
#include "db/DbError.h"

namespace db {

EmbeddedDriver::EmbeddedDriver() = default;
EmbeddedDriver::~EmbeddedDriver() = default;

embedded::Engine &EmbeddedDriver::engine() const
{
    if (!m_engine || !m_engine->isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *m_engine;
}

void EmbeddedDriver::open(const ConnectionString &cs)
{
    // The new engine is opened before it replaces m_engine, so if open throws, the engine held
    // before is left in place.
    auto e = std::make_unique<embedded::Engine>();
    e->setCommandTimeout(m_timeout);
    e->open(cs.embeddedFolder(), cs.database());
    m_engine = std::move(e);
}

bool EmbeddedDriver::tryApplicationLock(const QString &database, const QString &resource)
{
    engine();   // a closed connection holds no locks
    const QString key = database.toLower() + u'/' + resource;
    // A lock this connection already holds is reported as taken without touching its file again.
    if (m_locks.count(key))
        return true;
    // One lock file per database and resource, beside the database's file; the name keeps
    // only letters and digits of the resource, so no resource text can leave the folder.
    QString safe;
    for (QChar c : resource)
        safe += c.isLetterOrNumber() ? c.toLower() : QChar(u'_');
    const QString path = QStringLiteral("%1/.%2.%3.lock").arg(engine().folder(), database.toLower(), safe);
    // An exclusive lock on the file stands in for a server's session-owned application lock:
    // the operating system drops it when the process ends, however it ends. Never waits.
    auto lock = std::make_unique<embedded::LockFile>();
    QString error;
    // Failing to open the file is an error; a lock held elsewhere is not, and returns false below.
    if (!lock->open(path, &error))
        throw DbError(error);
    // When the lock is refused, the LockFile is destroyed on return and nothing is recorded.
    if (!lock->lock(0, embedded::LockFile::Mode::Exclusive, false))
        return false;
    m_locks.emplace(key, std::move(lock));
    return true;
}

void EmbeddedDriver::releaseApplicationLock(const QString &database, const QString &resource)
{
    // Erasing destroys the LockFile, which gives up the lock; a key not held is ignored, and no
    // open engine is required.
    m_locks.erase(database.toLower() + u'/' + resource);
}

bool EmbeddedDriver::holdsApplicationLock(const QString &database, const QString &resource)
{
    engine();   // a closed connection holds no locks
    // The lock file stays locked as long as this driver keeps it open.
    return m_locks.count(database.toLower() + u'/' + resource) > 0;
}

void EmbeddedDriver::close()
{
    // Locks are dropped first, so they are released even when closing the engine throws.
    m_locks.clear();
    if (m_engine)
        m_engine->close();
    m_engine.reset();
}

bool EmbeddedDriver::isOpen() const { return m_engine && m_engine->isOpen(); }

qint64 EmbeddedDriver::execute(const QString &sql, const QVector<QVariant> &params)
{
    return engine().run(sql, params, false).changes;
}

ResultSet EmbeddedDriver::query(const QString &sql, bool forUpdate, const QVector<QVariant> &params)
{
    auto run = engine().run(sql, params, forUpdate);
    // A statement without rows reports its change count as rowsAffected instead.
    if (!run.result.hasRows())
        run.result.rowsAffected = run.changes;
    return std::move(run.result);
}

void EmbeddedDriver::queryRows(const QString &sql, const QVector<QVariant> &params, const RowSink &sink)
{
    engine().run(sql, params, false, &sink);
}

QString EmbeddedDriver::baseColumn(const UpdateTarget &target, const QStringList &columns, int index) const
{
    // baseColumns maps result columns to table columns; when it is empty the result names are
    // taken as the table's own. A column with no base, such as a computed one, cannot be written.
    const QString name = target.baseColumns.isEmpty() ? columns.value(index) : target.baseColumns.value(index);
    if (name.isEmpty())
        throw DbError(QStringLiteral("Field '%1' cannot be updated: it is not a column of table %2.")
                          .arg(columns.value(index), target.table));
    return name;
}

void EmbeddedDriver::updateRow(const UpdateTarget &target, const QStringList &columns, const Row &original,
                               const QVector<int> &changed, const Row &current)
{
    // The row is found by rowid, so the result must carry at least one hidden column, the rowid
    // last; e.g. columns [Id, Name, rowid] with changed [1] give SET Name = placeholder WHERE
    // rowid = ?, with parameters current[1] and original[2].
    if (target.table.isEmpty() || target.hiddenColumns < 1 || original.size() != columns.size())
        throw DbError(QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."));
    if (changed.isEmpty())
        return;
    QStringList sets;
    QVector<QVariant> params;
    for (int index : changed) {
        const QString column = baseColumn(target, columns, index);
        sets.append(embedded::quoteName(column) + QStringLiteral(" = ") + engine().valuePlaceholder(target.table, column));
        params.append(current.value(index));
    }
    params.append(original.last());
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(target.table, sets.join(QStringLiteral(", ")));
    // Exactly one row must change; zero means the row is gone or its rowid no longer matches.
    if (engine().runSqlite(sql, params).changes != 1)
        throw DbError(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}

Row EmbeddedDriver::insertRow(const UpdateTarget &target, const QStringList &columns, const QVector<int> &set,
                              const Row &values)
{
    if (target.table.isEmpty() || target.hiddenColumns < 1)
        throw DbError(QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."));
    QStringList names, marks;
    QVector<QVariant> params;
    for (int index : set) {
        const QString column = baseColumn(target, columns, index);
        names.append(embedded::quoteName(column));
        marks.append(engine().valuePlaceholder(target.table, column));
        params.append(values.value(index));
    }
    // With no columns set, the table's defaults and identity fill the whole row.
    const QString insert = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target.table)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(target.table, names.join(QStringLiteral(", ")),
                                                                 marks.join(QStringLiteral(", ")));
    embedded::Engine &e = engine();
    e.runSqlite(insert, params);
    // Read the row back as stored: identity, defaults and its locator.
    const int visible = int(columns.size()) - target.hiddenColumns;
    QStringList select;
    for (int i = 0; i < visible; ++i) {
        const QString base = target.baseColumns.isEmpty() ? columns.at(i) : target.baseColumns.value(i);
        // A column with no base is selected as NULL to keep positions aligned, then given the
        // caller's own value below.
        select.append(base.isEmpty() ? QStringLiteral("NULL") : embedded::quoteName(base));
    }
    select.append(QStringLiteral("rowid"));
    // last_insert_rowid() is read on the same engine right after the insert, so it names the row
    // just added.
    const ResultSet back = e.runSqlite(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = last_insert_rowid()")
                                           .arg(select.join(QStringLiteral(", ")), target.table), {}).result;
    if (back.rows.isEmpty())
        throw DbError(QStringLiteral("The new row could not be read back from %1.").arg(target.table));
    Row row = back.rows.first();
    for (int i = 0; i < visible; ++i)
        if (!target.baseColumns.isEmpty() && target.baseColumns.value(i).isEmpty())
            row[i] = values.value(i);
    return row;
}

QString EmbeddedDriver::defaultDatabase() const { return engine().defaultDatabase(); }
void EmbeddedDriver::setDefaultDatabase(const QString &name) { engine().setDefaultDatabase(name); }
void EmbeddedDriver::beginTransaction() { engine().begin(); }
void EmbeddedDriver::commitTransaction() { engine().commit(); }
void EmbeddedDriver::rollbackTransaction() { engine().rollback(); }

void EmbeddedDriver::setCommandTimeout(int seconds)
{
    // The timeout is kept for engines opened later and also applied to the current one.
    m_timeout = seconds;
    if (m_engine)
        m_engine->setCommandTimeout(seconds);
}

} // namespace db
