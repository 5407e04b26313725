#include "db/odbc/OdbcDriver.h"
#include "db/DbError.h"
#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcUpdateSql.h"
#include "db/odbc/OdbcValues.h"

#include <iterator>

namespace db {

using namespace odbc;

namespace {

const QString kNoKey = QStringLiteral("Insufficient key column information for updating or refreshing.");

void freeHandle(SQLSMALLINT type, void *&handle)
{
    if (handle)
        SQLFreeHandle(type, handle);
    handle = nullptr;
}

} // namespace

// One statement handle, freed when it goes out of scope; runs a batch and walks its results.
class OdbcDriver::Statement {
public:
    Statement(SQLHDBC dbc, int timeoutSeconds)
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_h), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
        // A driver that cannot honour the time-out says so with a warning; the statement still runs.
        SQLSetStmtAttrW(m_h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(0, timeoutSeconds))),
                        SQL_IS_UINTEGER);
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, m_h); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    SQLHSTMT handle() const { return m_h; }

    // Executes; returns false when the first result is SQL_NO_DATA (a change that touched no row).
    bool run(const QString &sql, const QVector<QVariant> &params)
    {
        m_binding.bind(m_h, params);
        const SQLRETURN rc = SQLExecDirectW(m_h, wide(sql), SQL_NTS);
        check(rc, SQL_HANDLE_STMT, m_h, "SQLExecDirect");
        return rc != SQL_NO_DATA;
    }

    // Moves to the next result; false when there is none. Errors of later statements of the
    // batch surface here.
    bool nextResult()
    {
        const SQLRETURN rc = SQLMoreResults(m_h);
        if (rc == SQL_NO_DATA)
            return false;
        if (rc == SQL_ERROR) {
            const QList<DiagRecord> records = diagnostics(SQL_HANDLE_STMT, m_h);
            // After a first result of SQL_NO_DATA some drivers take the walk as out of sequence.
            if (!records.isEmpty() && records.first().state == QLatin1String("HY010"))
                return false;
            QString text = errorText(records);
            throw DbError(text.isEmpty() ? QStringLiteral("SQLMoreResults failed.") : text);
        }
        check(rc, SQL_HANDLE_STMT, m_h, "SQLMoreResults");
        return true;
    }

    SQLSMALLINT columnCount()
    {
        SQLSMALLINT n = 0;
        check(SQLNumResultCols(m_h, &n), SQL_HANDLE_STMT, m_h, "SQLNumResultCols");
        return n;
    }

    qint64 rowCount()
    {
        SQLLEN n = -1;
        if (!succeeded(SQLRowCount(m_h, &n)))
            return -1;
        return n;
    }

    // Reads every row of the current result.
    void fetchAll(const QList<ColumnInfo> &columns, QVector<Row> &rows)
    {
        for (;;) {
            const SQLRETURN rc = SQLFetch(m_h);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, m_h, "SQLFetch");
            Row row;
            row.reserve(columns.size());
            for (qsizetype i = 0; i < columns.size(); ++i)
                row << readColumn(m_h, SQLUSMALLINT(i + 1), columns.at(i));
            rows << row;
        }
    }

private:
    SQLHSTMT m_h = nullptr;
    ParameterBinding m_binding;
};

OdbcDriver::OdbcDriver() = default;

OdbcDriver::~OdbcDriver() { close(); }

QStringList OdbcDriver::installedDrivers() const
{
    QStringList out;
    SQLWCHAR name[256];
    SQLSMALLINT nameLength = 0, attrLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (succeeded(SQLDriversW(m_env, direction, name, SQLSMALLINT(std::size(name)), &nameLength, nullptr, 0,
                                 &attrLength))) {
        out << fromWide(name, qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

void OdbcDriver::open(const ConnectionString &cs)
{
    close();
    try {
        check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), SQL_HANDLE_ENV, nullptr, "SQLAllocHandle");
        check(SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, m_env, "SQLSetEnvAttr");
        const QString odbcText = translateConnectionString(cs, currentPlatform(installedDrivers()), m_commandTimeout);
        check(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_HANDLE_ENV, m_env, "SQLAllocHandle");
        // A refused or silent server must give up within seconds, never hang the window.
        const auto seconds = reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeoutSeconds));
        SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, seconds, SQL_IS_UINTEGER);
        SQLSetConnectAttrW(m_dbc, SQL_ATTR_CONNECTION_TIMEOUT, seconds, SQL_IS_UINTEGER);
        SQLSMALLINT outLength = 0;
        const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, wide(odbcText), SQL_NTS, nullptr, 0, &outLength,
                                               SQL_DRIVER_NOPROMPT);
        check(rc, SQL_HANDLE_DBC, m_dbc, "SQLDriverConnect");
        // Queries are bounded by the command time-out alone.
        SQLSetConnectAttrW(m_dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(0)),
                           SQL_IS_UINTEGER);
    } catch (...) {
        freeHandle(SQL_HANDLE_DBC, m_dbc);
        freeHandle(SQL_HANDLE_ENV, m_env);
        throw;
    }
    SQLWCHAR dbms[128] = {};
    SQLSMALLINT length = 0;
    if (succeeded(SQLGetInfoW(m_dbc, SQL_DBMS_NAME, dbms, SQLSMALLINT(sizeof dbms), &length)))
        m_sqlServer = fromWide(dbms, qMin<qsizetype>(length / 2, 127)).contains(QLatin1String("SQL Server"));
}

void OdbcDriver::close()
{
    if (m_dbc)
        SQLDisconnect(m_dbc);
    freeHandle(SQL_HANDLE_DBC, m_dbc);
    freeHandle(SQL_HANDLE_ENV, m_env);
    m_tables.clear();
}

bool OdbcDriver::isOpen() const { return m_dbc != nullptr; }

void OdbcDriver::requireOpen() const
{
    if (!m_dbc)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
}

qint64 OdbcDriver::execute(const QString &sql, const QVector<QVariant> &params)
{
    requireOpen();
    Statement st(m_dbc, m_commandTimeout);
    // Each statement of the batch gives a result; a count of -1 (SET NOCOUNT ON, a SELECT)
    // leaves the last known count standing.
    qint64 affected = st.run(sql, params) ? -1 : 0;
    bool have = affected < 0;
    do {
        if (have && st.columnCount() == 0) {
            const qint64 n = st.rowCount();
            if (n >= 0)
                affected = n;
        }
        have = true;
    } while (st.nextResult());
    return affected;
}

ResultSet OdbcDriver::query(const QString &sql, bool forUpdate, const QVector<QVariant> &params)
{
    requireOpen();
    ResultSet result;
    {
        Statement st(m_dbc, m_commandTimeout);
        bool have = st.run(sql, params);
        for (;;) {
            const SQLSMALLINT n = have ? st.columnCount() : 0;
            if (n > 0) {
                const QList<ColumnInfo> columns = describeColumns(st.handle(), n);
                for (const ColumnInfo &c : columns)
                    result.columns << c.name;
                st.fetchAll(columns, result.rows);
                break;   // later results are left unread, as a recordset shows only the first
            }
            if (!st.nextResult())
                break;
            have = true;
        }
    }
    if (forUpdate && result.hasRows()) {
        result.target.table = baseTableOf(sql);
        if (!result.target.table.isEmpty()) {
            // Read afresh at every open, so that a table changed since is written back as it is now.
            m_tables.remove(result.target.table.toLower());
            bool isKey = false;
            result.target.locatorColumns = locatorColumns(tableInfo(result.target.table), result.columns, &isKey);
        }
    }
    return result;
}

const TableInfo &OdbcDriver::tableInfo(const QString &table)
{
    const QString cacheKey = table.toLower();
    if (const auto it = m_tables.constFind(cacheKey); it != m_tables.constEnd())
        return **it;

    auto info = std::make_shared<TableInfo>();
    const TableName name = splitTableName(table);
    // A name's catalog part is passed on only when it differs from the current database.
    QString catalog = name.catalog;
    if (!catalog.isEmpty() && catalog.compare(defaultDatabase(), Qt::CaseInsensitive) == 0)
        catalog.clear();
    auto part = [](const QString &s) { return s.isEmpty() ? nullptr : wide(s); };
    auto partLength = [](const QString &s) { return s.isEmpty() ? SQLSMALLINT(0) : SQLSMALLINT(SQL_NTS); };
    {
        Statement st(m_dbc, m_commandTimeout);
        check(SQLColumnsW(st.handle(), part(catalog), partLength(catalog), part(name.schema), partLength(name.schema),
                          wide(name.table), SQL_NTS, nullptr, 0),
              SQL_HANDLE_STMT, st.handle(), "SQLColumns");
        const SQLSMALLINT n = st.columnCount();
        QList<ColumnInfo> columns = describeColumns(st.handle(), n);
        QVector<Row> rows;
        st.fetchAll(columns, rows);
        QString schema;   // several schemas may hold the name; the first one found is taken
        for (const Row &r : rows) {
            if (schema.isNull())
                schema = r.value(1).toString();
            if (r.value(1).toString() != schema)
                continue;
            const QString column = r.value(3).toString();
            const QString typeName = r.value(5).toString().toLower();
            info->columns << column;
            if (typeName.contains(QLatin1String("identity")))
                info->identityColumn = column;
            const bool longType = isLongType(SQLSMALLINT(r.value(4).toLongLong()), SQLULEN(r.value(6).toLongLong()))
                || typeName == QLatin1String("text") || typeName == QLatin1String("ntext")
                || typeName == QLatin1String("image") || typeName == QLatin1String("xml");
            if (longType)
                info->longColumns.insert(column.toLower());
        }
    }
    if (info->columns.isEmpty())
        throw DbError(QStringLiteral("Invalid object name '%1'.").arg(table));
    {
        Statement st(m_dbc, m_commandTimeout);
        const SQLRETURN rc = SQLPrimaryKeysW(st.handle(), part(catalog), partLength(catalog), part(name.schema),
                                             partLength(name.schema), wide(name.table), SQL_NTS);
        // A driver without key information leaves the row to be found by its values.
        if (succeeded(rc)) {
            const SQLSMALLINT n = st.columnCount();
            QList<ColumnInfo> columns = describeColumns(st.handle(), n);
            QVector<Row> rows;
            st.fetchAll(columns, rows);
            QMap<qlonglong, QString> bySequence;
            for (const Row &r : rows)
                bySequence.insert(r.value(4).toLongLong(), r.value(3).toString());
            info->keyColumns = bySequence.values();
        }
    }
    return **m_tables.insert(cacheKey, info);
}

void OdbcDriver::updateRow(const UpdateTarget &target, const QStringList &columns, const Row &original,
                           const QVector<int> &changed, const Row &current)
{
    requireOpen();
    if (target.table.isEmpty() || target.locatorColumns.isEmpty())
        throw DbError(kNoKey);
    const TableInfo &info = tableInfo(target.table);
    const bool isKey = !info.keyColumns.isEmpty() && info.keyColumns == target.locatorColumns;
    const odbc::SqlText st = buildUpdate(target, isKey, columns, original, changed, current);
    if (execute(st.sql, st.params) == 0)
        throw DbError(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}

Row OdbcDriver::insertRow(const UpdateTarget &target, const QStringList &columns, const QVector<int> &set,
                          const Row &values)
{
    requireOpen();
    if (target.table.isEmpty())
        throw DbError(kNoKey);
    const TableInfo &info = tableInfo(target.table);
    const odbc::SqlText insert = buildInsert(target.table, columns, set, values);

    QStringList whereColumns;
    QVector<QVariant> whereValues;
    bool top1 = false;
    if (!info.identityColumn.isEmpty() && m_sqlServer) {
        // SCOPE_IDENTITY() answers only within the batch of the INSERT.
        const ResultSet id = query(QLatin1String("SET NOCOUNT ON; ") + insert.sql
                                       + QLatin1String("; SELECT SCOPE_IDENTITY()"), false, insert.params);
        whereColumns << info.identityColumn;
        whereValues << (id.rows.isEmpty() ? QVariant() : id.rows.first().value(0));
    } else {
        execute(insert.sql, insert.params);
        bool keySet = !info.keyColumns.isEmpty();
        for (const QString &k : info.keyColumns) {
            bool found = false;
            for (int i : set)
                found = found || columns.at(i).compare(k, Qt::CaseInsensitive) == 0;
            keySet = keySet && found;
        }
        for (int i : set) {
            const bool key = info.keyColumns.contains(columns.at(i), Qt::CaseInsensitive);
            if ((keySet && key) || (!keySet && !info.longColumns.contains(columns.at(i).toLower()))) {
                whereColumns << columns.at(i);
                whereValues << values.at(i);
            }
        }
        top1 = !keySet;
        if (top1 && !m_sqlServer)
            return values;   // no portable way to pick one row of several alike
    }

    Row stored = values;
    QStringList readColumns;
    for (const QString &c : columns)
        if (info.hasColumn(c))
            readColumns << c;
    if (readColumns.isEmpty() || whereColumns.isEmpty())
        return stored;
    const odbc::SqlText readBack = buildReadBack(target.table, readColumns, whereColumns, whereValues, top1);
    const ResultSet r = query(readBack.sql, false, readBack.params);
    if (r.rows.isEmpty())
        return stored;
    for (qsizetype i = 0; i < readColumns.size(); ++i) {
        for (qsizetype j = 0; j < columns.size(); ++j)
            if (columns.at(j).compare(readColumns.at(i), Qt::CaseInsensitive) == 0)
                stored[j] = r.rows.first().at(i);
    }
    return stored;
}

QString OdbcDriver::defaultDatabase() const
{
    requireOpen();
    if (m_sqlServer) {
        const ResultSet r = const_cast<OdbcDriver *>(this)->query(QStringLiteral("SELECT DB_NAME()"), false);
        return r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString();
    }
    SQLWCHAR name[512] = {};
    SQLINTEGER length = 0;
    if (!succeeded(SQLGetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, name, SQLINTEGER(sizeof name), &length)))
        return QString();
    return fromWide(name, qBound(qsizetype(0), qsizetype(length / 2), qsizetype(511)));
}

void OdbcDriver::setDefaultDatabase(const QString &name)
{
    requireOpen();
    if (m_sqlServer) {
        execute(QLatin1String("USE ") + quoteName(name));
        return;
    }
    check(SQLSetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, wide(name), SQLINTEGER(name.size() * 2)),
          SQL_HANDLE_DBC, m_dbc, "SQLSetConnectAttr");
}

void OdbcDriver::setAutocommit(bool on)
{
    const auto value = reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF));
    check(SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT, value, SQL_IS_UINTEGER), SQL_HANDLE_DBC, m_dbc,
          "SQLSetConnectAttr");
}

void OdbcDriver::beginTransaction()
{
    requireOpen();
    setAutocommit(false);
}

void OdbcDriver::commitTransaction()
{
    requireOpen();
    check(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT), SQL_HANDLE_DBC, m_dbc, "SQLEndTran");
    setAutocommit(true);
}

void OdbcDriver::rollbackTransaction()
{
    requireOpen();
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    setAutocommit(true);
    check(rc, SQL_HANDLE_DBC, m_dbc, "SQLEndTran");
}

void OdbcDriver::setCommandTimeout(int seconds) { m_commandTimeout = seconds; }

} // namespace db
