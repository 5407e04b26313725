#pragma once

// Stands in for SQL Server, which cannot run here: it records the exact text and parameters
// of every statement the program would send over ODBC, answers queries from canned results,
// and fails the statements it is told to fail with a server-like description.

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Driver.h"

#include <QHash>
#include <QStringList>
#include <functional>

struct RecordedCall {
    QString sql;
    QVector<QVariant> params;
};

struct RecordingServer {
    QList<RecordedCall> calls;                  // execute() and query() in order; BEGIN/COMMIT/ROLLBACK too
    QHash<QString, db::ResultSet> results;      // query text -> its rows
    QStringList failing;                        // a statement containing one of these fails
    // Answers for a server with state of its own (msdb's jobs): may throw db::DbError.
    std::function<void(const QString &sql)> respond;

    QStringList texts() const
    {
        QStringList t;
        for (const RecordedCall &c : calls)
            t << c.sql;
        return t;
    }
};

class RecordingDriver : public db::Driver {
public:
    explicit RecordingDriver(RecordingServer &server) : m_server(server) {}

    void open(const db::ConnectionString &) override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }

    qint64 execute(const QString &sql, const QVector<QVariant> &params) override
    {
        record(sql, params);
        return 0;
    }
    db::ResultSet query(const QString &sql, bool, const QVector<QVariant> &params) override
    {
        record(sql, params);
        return m_server.results.value(sql);
    }
    void updateRow(const db::UpdateTarget &, const QStringList &, const db::Row &, const QVector<int> &,
                   const db::Row &) override {}
    db::Row insertRow(const db::UpdateTarget &, const QStringList &, const QVector<int> &, const db::Row &values) override
    {
        return values;
    }

    QString defaultDatabase() const override { return m_database; }
    void setDefaultDatabase(const QString &name) override
    {
        record(QStringLiteral("USE ") + name, {});
        m_database = name;
    }
    void beginTransaction() override { record(QStringLiteral("BEGIN TRAN"), {}); }
    void commitTransaction() override { record(QStringLiteral("COMMIT"), {}); }
    void rollbackTransaction() override { record(QStringLiteral("ROLLBACK"), {}); }
    void setCommandTimeout(int) override {}

    static void open(db::Connection &c, RecordingServer &server)
    {
        c.open(std::make_unique<RecordingDriver>(server),
               QStringLiteral("PROVIDER=SQLOLEDB;Server=hospital-sql;uid=sa;pwd=x;database=password"));
    }

private:
    void record(const QString &sql, const QVector<QVariant> &params)
    {
        m_server.calls.append({sql, params});
        for (const QString &f : m_server.failing)
            if (sql.contains(f))
                throw db::DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(f));
        if (m_server.respond)
            m_server.respond(sql);
    }

    RecordingServer &m_server;
    bool m_open = false;
    QString m_database = QStringLiteral("password");
};

// A read-only result of one text column.
inline db::ResultSet oneColumn(const QString &name, const QStringList &values)
{
    db::ResultSet r;
    r.columns = {name};
    for (const QString &v : values)
        r.rows.append(db::Row{v});
    return r;
}
