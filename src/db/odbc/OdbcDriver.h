#pragma once

#include "db/Driver.h"

#include <QHash>

namespace db {

namespace odbc {
struct TableInfo;
}

// SQL Server over ODBC: FreeTDS on Linux, Microsoft's driver on Windows. The stored connection
// string is translated to the ODBC driver's form (see OdbcConnectionString.h); a string that
// already names an ODBC Driver or DSN is used as it stands, which lets the generic parts run
// against any ODBC driver.
class OdbcDriver : public Driver {
public:
    OdbcDriver();
    ~OdbcDriver() override;
    OdbcDriver(const OdbcDriver &) = delete;
    OdbcDriver &operator=(const OdbcDriver &) = delete;

    // The drivers registered with the ODBC driver manager, without a connection.
    static QStringList registeredDrivers();

    // Seconds to wait for a server to answer a login before giving up.
    static constexpr int loginTimeoutSeconds = 5;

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

private:
    class Statement;
    QStringList installedDrivers() const;
    static QStringList driversOf(void *env);
    void requireOpen() const;
    const odbc::TableInfo &tableInfo(const QString &table);
    // The target with the columns that find its row (read on first use), and whether they are the key.
    UpdateTarget locatedTarget(const UpdateTarget &target, const QStringList &columns, bool *isKey);
    void setAutocommit(bool on);
    // Text parameters are typed for the current database's code page (see TextBinding);
    // `national` tells, per parameter, a column known to be nvarchar.
    qint64 executeText(const QString &sql, const QVector<QVariant> &params, const QVector<bool> &national);
    ResultSet queryText(const QString &sql, const QVector<QVariant> &params, const QVector<bool> &national);
    void readCodePage();

    void *m_env = nullptr;
    void *m_dbc = nullptr;
    bool m_sqlServer = false;
    int m_codePage = 0;   // of the current database on SQL Server; 0 elsewhere or unknown
    int m_commandTimeout = 30;
    // The base tables of the updatable results, by lower-case name as written; read at the first
    // write after a result is opened.
    QHash<QString, std::shared_ptr<odbc::TableInfo>> m_tables;
};

} // namespace db
