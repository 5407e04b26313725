#pragma once

#include "db/Recordset.h"

#include <memory>

namespace db {

// The program's database connection, modelled on what the windows need of ADO.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const QString &connectionString);
    // Opens with a driver the caller made instead of the one the connection string selects:
    // a stand-in for a server that cannot run where the program is tested.
    void open(std::unique_ptr<Driver> driver, const QString &connectionString);
    void close();                       // closing a closed connection does nothing
    bool isOpen() const;
    QString connectionString() const { return m_connectionString; }
    bool isEmbedded() const;

    qint64 execute(const QString &sql, const QVector<QVariant> &params = {});
    Recordset openRecordset(const QString &sql, CursorType cursor = CursorType::ForwardOnly,
                            LockType lock = LockType::ReadOnly);
    // Every row of a read-only result with parameters, read at once: for passes that walk a
    // short result while they write.
    ResultSet query(const QString &sql, const QVector<QVariant> &params = {});
    // A read-only result with parameters, handed to `sink` row by row as it is read (see
    // Driver::queryRows): for results too large to hold.
    void queryRows(const QString &sql, const QVector<QVariant> &params, const RowSink &sink);
    // Convenience: the first field of the first row, or a null QVariant when there is none.
    QVariant scalar(const QString &sql, const QVector<QVariant> &params = {});
    // The session's application lock (see Driver::tryApplicationLock).
    bool tryApplicationLock(const QString &database, const QString &resource);
    void releaseApplicationLock(const QString &database, const QString &resource);
    bool holdsApplicationLock(const QString &database, const QString &resource);

    QString defaultDatabase() const;
    void setDefaultDatabase(const QString &name);

    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return m_inTransaction; }

    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds);

    Driver *driver() const { return m_driver.get(); }

private:
    Driver &requireOpen() const;

    std::unique_ptr<Driver> m_driver;
    QString m_connectionString;
    int m_commandTimeout = 30;
    bool m_inTransaction = false;
};

// Commits on commit(), rolls back when destroyed without it (an exception on the way).
class Transaction {
public:
    explicit Transaction(Connection &c) : m_c(c) { m_c.beginTrans(); }
    ~Transaction() { if (!m_done) { try { m_c.rollbackTrans(); } catch (...) {} } }
    void commit() { m_c.commitTrans(); m_done = true; }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
private:
    Connection &m_c;
    bool m_done = false;
};

} // namespace db
