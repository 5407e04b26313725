/*
 * Holds at most one Driver and forwards every query, lock and transaction call to it through
 * requireOpen, which throws DbError when no open driver is held. The connection string is kept as
 * given. The command time-out and the transaction flag live here rather than in the driver, and
 * the time-out is handed to each new driver before it opens.
 */
#include "db/Connection.h"
#include "db/DbError.h"

namespace db {

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::open(const QString &connectionString)
{
    // The string is parsed here only to choose the driver, and it is parsed again in the overload.
    open(createDriver(ConnectionString::parse(connectionString)), connectionString);
}

void Connection::open(std::unique_ptr<Driver> driver, const QString &connectionString)
{
    // Closing first drops any old driver and clears the transaction flag. m_driver stays empty
    // when driver->open throws, because the driver is moved in only after the open succeeds.
    close();
    const ConnectionString cs = ConnectionString::parse(connectionString);
    driver->setCommandTimeout(m_commandTimeout);
    driver->open(cs);
    m_driver = std::move(driver);
    m_connectionString = connectionString;
}

void Connection::close()
{
    if (m_driver) {
        // A DbError from the driver's own close is swallowed, so close, and the open that calls
        // it, still go on to drop the driver.
        try {
            m_driver->close();
        } catch (const DbError &) {
        }
        m_driver.reset();
    }
    m_inTransaction = false;
}

bool Connection::isOpen() const { return m_driver && m_driver->isOpen(); }

bool Connection::isEmbedded() const
{
    // The kept string is parsed on every call; the result is true when its server value begins
    // with "embedded:".
    return !ConnectionString::parse(m_connectionString).embeddedFolder().isNull();
}

Driver &Connection::requireOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *m_driver;
}

qint64 Connection::execute(const QString &sql, const QVector<QVariant> &params)
{
    return requireOpen().execute(sql, params);
}

Recordset Connection::openRecordset(const QString &sql, CursorType, LockType lock)
{
    Driver &d = requireOpen();
    // Only an optimistic lock asks the driver for an updatable result, and the cursor type is
    // ignored.
    const bool forUpdate = lock == LockType::Optimistic;
    return Recordset(&d, d.query(sql, forUpdate), forUpdate);
}

void Connection::queryRows(const QString &sql, const QVector<QVariant> &params, const RowSink &sink)
{
    requireOpen().queryRows(sql, params, sink);
}

ResultSet Connection::query(const QString &sql, const QVector<QVariant> &params)
{
    return requireOpen().query(sql, false, params);
}

QVariant Connection::scalar(const QString &sql, const QVector<QVariant> &params)
{
    ResultSet r = requireOpen().query(sql, false, params);
    // No rows, or a first row with no fields, gives a null QVariant rather than an error.
    if (r.rows.isEmpty() || r.rows.first().isEmpty())
        return QVariant();
    return r.rows.first().first();
}

bool Connection::tryApplicationLock(const QString &database, const QString &resource)
{
    return requireOpen().tryApplicationLock(database, resource);
}

void Connection::releaseApplicationLock(const QString &database, const QString &resource)
{
    requireOpen().releaseApplicationLock(database, resource);
}

bool Connection::holdsApplicationLock(const QString &database, const QString &resource)
{
    return requireOpen().holdsApplicationLock(database, resource);
}

QString Connection::defaultDatabase() const { return requireOpen().defaultDatabase(); }
void Connection::setDefaultDatabase(const QString &name) { requireOpen().setDefaultDatabase(name); }

void Connection::beginTrans()
{
    requireOpen().beginTransaction();
    m_inTransaction = true;
}

void Connection::commitTrans()
{
    requireOpen().commitTransaction();
    m_inTransaction = false;
}

void Connection::rollbackTrans()
{
    // The flag is cleared before the rollback, so it is false even when the rollback throws.
    m_inTransaction = false;
    requireOpen().rollbackTransaction();
}

void Connection::setCommandTimeout(int seconds)
{
    // The value is kept even while closed, so the next open applies it.
    m_commandTimeout = seconds;
    if (m_driver)
        m_driver->setCommandTimeout(seconds);
}

} // namespace db
