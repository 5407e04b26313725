#pragma once

#include "db/Driver.h"

#include <map>
#include <memory>

namespace db {

namespace embedded {
class Engine;
class LockFile;
}

// The embedded engine: SQLite files in a folder standing in for SQL Server databases, with
// the T-SQL the program sends rewritten for SQLite (see embedded/TSqlRewriter.h).
class EmbeddedDriver : public Driver {
public:
    EmbeddedDriver();
    ~EmbeddedDriver() override;

    void open(const ConnectionString &cs) override;
    void close() override;
    bool isOpen() const override;

    qint64 execute(const QString &sql, const QVector<QVariant> &params = {}) override;
    ResultSet query(const QString &sql, bool forUpdate, const QVector<QVariant> &params = {}) override;
    void queryRows(const QString &sql, const QVector<QVariant> &params, const RowSink &sink) override;

    void updateRow(const UpdateTarget &target, const QStringList &columns, const Row &original,
                   const QVector<int> &changed, const Row &current) override;
    Row insertRow(const UpdateTarget &target, const QStringList &columns, const QVector<int> &set,
                  const Row &values) override;

    QString defaultDatabase() const override;
    void setDefaultDatabase(const QString &name) override;

    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;

    void setCommandTimeout(int seconds) override;

    // A lock file per database and resource, held by this connection until released, closed,
    // or the process ends; shared by connections in this and other processes alike.
    bool tryApplicationLock(const QString &database, const QString &resource) override;
    void releaseApplicationLock(const QString &database, const QString &resource) override;
    bool holdsApplicationLock(const QString &database, const QString &resource) override;

private:
    embedded::Engine &engine() const;
    QString baseColumn(const UpdateTarget &target, const QStringList &columns, int index) const;

    std::unique_ptr<embedded::Engine> m_engine;
    std::map<QString, std::unique_ptr<embedded::LockFile>> m_locks;
    int m_timeout = 30;
};

} // namespace db
