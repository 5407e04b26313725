/*
 * Implements the database driver over ODBC. OdbcDriver holds one environment and one connection
 * handle, set up by open and released by close. Each query, execute or catalog read makes a
 * Statement that lives only for that call; it is walked as a BatchCursor by executeBatch,
 * queryBatch or queryBatchRows. For writing rows back, tableInfo reads a table's columns and key
 * and caches them in m_tables by lower-cased name until close or a query for update of that table;
 * updateRow and insertRow build their SQL from that. m_sqlServer, set after connecting, switches
 * several steps to SQL Server's own queries, and m_codePage from readCodePage goes into every
 * parameter binding.
 */
#include "db/odbc/OdbcDriver.h"
#include "db/DbError.h"
#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcBatch.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcUpdateSql.h"
#include "db/odbc/OdbcValues.h"

#include <iterator>

namespace db {

using namespace odbc;

namespace {

// The one text for every write-back that has no table, or no column, to find its row by.
const QString kNoKey = QStringLiteral("Insufficient key column information for updating or refreshing.");

void freeHandle(SQLSMALLINT type, void *&handle)
{
    if (handle)
        SQLFreeHandle(type, handle);
    handle = nullptr;
}

} // namespace

// One statement handle, freed when it goes out of scope; runs a batch and hands out its results.
class OdbcDriver::Statement : public BatchCursor {
public:
    Statement(SQLHDBC dbc, int timeoutSeconds)
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_h), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
        // A driver that cannot honour the time-out says so with a warning; the statement still runs.
        SQLSetStmtAttrW(m_h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(0, timeoutSeconds))),
                        SQL_IS_UINTEGER);
    }
    ~Statement() override { SQLFreeHandle(SQL_HANDLE_STMT, m_h); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    SQLHSTMT handle() const { return m_h; }

    void setBatch(const QString &sql, const QVector<QVariant> &params, const TextBinding &text)
    {
        m_sql = sql;
        m_binding.bind(m_h, params, text);
    }

    Step first(QString *error) override
    {
        // SQL_NO_DATA on the first result is a change that touched no row, not the end of the
        // batch.
        const SQLRETURN rc = SQLExecDirectW(m_h, wide(m_sql), SQL_NTS);
        return rc == SQL_NO_DATA ? Step::NoRows : stepOf(rc, "SQLExecDirect", error);
    }

    Step next(QString *error) override
    {
        // Once stepOf has stopped the batch, no more SQLMoreResults calls are made.
        if (m_stopped)
            return Step::End;
        const SQLRETURN rc = SQLMoreResults(m_h);
        return rc == SQL_NO_DATA ? Step::End : stepOf(rc, "SQLMoreResults", error);
    }

    int columnCount() override
    {
        SQLSMALLINT n = 0;
        check(SQLNumResultCols(m_h, &n), SQL_HANDLE_STMT, m_h, "SQLNumResultCols");
        return n;
    }

    qint64 rowCount() override
    {
        // A failed SQLRowCount reads as unknown, the same as SET NOCOUNT ON.
        SQLLEN n = -1;
        if (!succeeded(SQLRowCount(m_h, &n)))
            return -1;
        return n;
    }

    void readRows(ResultSet &into) override
    {
        // readRows is streamRows with a sink that fills `into`, so both read columns the same way.
        streamRows(RowSink{[&into](const QStringList &columns) { into.columns = columns; },
                           [&into](const Row &row) { into.rows << row; }});
    }

    // Fetches the current result's rows one at a time into `sink`.
    void streamRows(const RowSink &sink) override
    {
        const QList<ColumnInfo> columns = describeColumns(m_h, SQLSMALLINT(columnCount()));
        QStringList names;
        for (const ColumnInfo &c : columns)
            names << c.name;
        sink.columns(names);
        fetchEach(columns, sink.row);
    }

    // Reads every row of the current result.
    void fetchAll(const QList<ColumnInfo> &columns, QVector<Row> &rows)
    {
        fetchEach(columns, [&rows](const Row &row) { rows << row; });
    }

    void fetchEach(const QList<ColumnInfo> &columns, const std::function<void(const Row &)> &each)
    {
        // SQL_NO_DATA ends the loop and any other failure throws through check; each row's columns
        // are read in order, numbered from 1 as ODBC counts them.
        for (;;) {
            const SQLRETURN rc = SQLFetch(m_h);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, m_h, "SQLFetch");
            Row row;
            row.reserve(columns.size());
            for (qsizetype i = 0; i < columns.size(); ++i)
                row << readColumn(m_h, SQLUSMALLINT(i + 1), columns.at(i));
            each(row);
        }
    }

private:
    Step stepOf(SQLRETURN rc, const char *what, QString *error)
    {
        if (succeeded(rc))
            return Step::Result;
        const QList<DiagRecord> records = diagnostics(SQL_HANDLE_STMT, m_h);
        const QString state = records.isEmpty() ? QString() : records.first().state;
        // After a first result of SQL_NO_DATA some drivers take the walk as out of sequence.
        if (state == QLatin1String("HY010") && qstrcmp(what, "SQLMoreResults") == 0)
            return Step::End;
        // A lost link, a time-out, a cancel or a call the driver refuses ends the batch; a
        // statement's own error leaves the rest of it to walk.
        static const char *const final[] = {"08S01", "08003", "HYT00", "HY008", "HY010"};
        for (const char *f : final)
            m_stopped = m_stopped || state == QLatin1String(f);
        if (rc != SQL_ERROR || records.isEmpty())
            m_stopped = true;
        *error = errorText(records);
        if (error->isEmpty())
            *error = QStringLiteral("%1 failed (ODBC return code %2).").arg(QLatin1String(what)).arg(rc);
        return Step::Error;
    }

    SQLHSTMT m_h = nullptr;
    ParameterBinding m_binding;
    QString m_sql;
    // Set by stepOf when the batch cannot go on; read by next.
    bool m_stopped = false;
};

OdbcDriver::OdbcDriver() = default;

OdbcDriver::~OdbcDriver() { close(); }

QStringList OdbcDriver::installedDrivers() const
{
    return driversOf(m_env);
}

QStringList OdbcDriver::driversOf(void *env)
{
    QStringList out;
    SQLWCHAR name[256];
    SQLSMALLINT nameLength = 0, attrLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (succeeded(SQLDriversW(env, direction, name, SQLSMALLINT(std::size(name)), &nameLength, nullptr, 0,
                                 &attrLength))) {
        out << fromWide(name, qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

QStringList OdbcDriver::registeredDrivers()
{
    SQLHENV env = SQL_NULL_HENV;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return {};
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const QStringList out = driversOf(env);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

void OdbcDriver::open(const ConnectionString &cs)
{
    // Closing first means a second open releases the old handles before making new ones.
    close();
    try {
        // With no handle to read, check falls back to its "SQLAllocHandle failed" text here.
        check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), SQL_HANDLE_ENV, nullptr, "SQLAllocHandle");
        check(SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, m_env, "SQLSetEnvAttr");
        // The drivers are listed from the new environment; a DbError from the translation, as when
        // no driver exists, goes through the catch below and frees the environment.
        const QString odbcText = translateConnectionString(cs, currentPlatform(installedDrivers()), m_commandTimeout);
        check(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_HANDLE_ENV, m_env, "SQLAllocHandle");
        // A refused or silent server must give up within seconds, never hang the window.
        const auto seconds = reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeoutSeconds));
        // The results of these two calls are not checked, so a driver that refuses either still
        // connects.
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
        // On any failure both handles are freed and nulled, so isOpen stays false, and the same
        // exception goes on to the caller.
        freeHandle(SQL_HANDLE_DBC, m_dbc);
        freeHandle(SQL_HANDLE_ENV, m_env);
        throw;
    }
    SQLWCHAR dbms[128] = {};
    SQLSMALLINT length = 0;
    // SQLGetInfoW gives its length in bytes, hence the halving, bounded by the 127 characters the
    // buffer holds; for example 40 bytes give 20 characters.
    if (succeeded(SQLGetInfoW(m_dbc, SQL_DBMS_NAME, dbms, SQLSMALLINT(sizeof dbms), &length)))
        m_sqlServer = fromWide(dbms, qMin<qsizetype>(length / 2, 127)).contains(QLatin1String("SQL Server"));
    readCodePage();
}

void OdbcDriver::readCodePage()
{
    // 0 is the unknown value, kept for other servers and when the query fails or returns no row;
    // it runs again after each change of database.
    m_codePage = 0;
    if (!m_sqlServer)
        return;
    try {
        const ResultSet r = queryText(QStringLiteral(
            "SELECT CONVERT(int, COLLATIONPROPERTY(CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')), "
            "'CodePage'))"), {}, {});
        if (!r.rows.isEmpty())
            m_codePage = int(r.rows.first().value(0).toLongLong());
    } catch (const DbError &) {
        // Unknown: every text goes as nvarchar, which is always correct, if slower.
    }
}

void OdbcDriver::close()
{
    // The result of SQLDisconnect is not looked at, so the handles are always freed; clearing
    // m_tables drops what was read over this connection.
    if (m_dbc)
        SQLDisconnect(m_dbc);
    freeHandle(SQL_HANDLE_DBC, m_dbc);
    freeHandle(SQL_HANDLE_ENV, m_env);
    m_tables.clear();
    m_codePage = 0;
}

bool OdbcDriver::isOpen() const { return m_dbc != nullptr; }

void OdbcDriver::requireOpen() const
{
    // Most operations here begin with this, and a closed driver fails them with this text.
    if (!m_dbc)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
}

qint64 OdbcDriver::execute(const QString &sql, const QVector<QVariant> &params)
{
    return executeText(sql, params, {});
}

qint64 OdbcDriver::executeText(const QString &sql, const QVector<QVariant> &params, const QVector<bool> &national)
{
    requireOpen();
    Statement st(m_dbc, m_commandTimeout);
    // `national` goes with m_codePage into the TextBinding of this statement's parameters; execute
    // passes none.
    st.setBatch(sql, params, {m_codePage, national});
    return executeBatch(st);
}

ResultSet OdbcDriver::queryText(const QString &sql, const QVector<QVariant> &params, const QVector<bool> &national)
{
    requireOpen();
    Statement st(m_dbc, m_commandTimeout);
    st.setBatch(sql, params, {m_codePage, national});
    return queryBatch(st);
}

void OdbcDriver::queryRows(const QString &sql, const QVector<QVariant> &params, const RowSink &sink)
{
    requireOpen();
    Statement st(m_dbc, m_commandTimeout);
    // queryRows gives no national flags, only the code page.
    st.setBatch(sql, params, {m_codePage, {}});
    queryBatchRows(st, sink);
}

ResultSet OdbcDriver::query(const QString &sql, bool forUpdate, const QVector<QVariant> &params)
{
    ResultSet result = queryText(sql, params, {});
    // Only a query for update that returned rows gets a target table, and that table's cached info
    // is dropped.
    if (forUpdate && result.hasRows()) {
        // The table is read when a row is first written, not here: a batch may select from
        // what the catalog functions cannot see (a temporary table, a common table expression)
        // and must not fail for it when nothing is written back.
        result.target.table = baseTableOf(sql);
        // Read afresh after every open, so that a table changed since is written back as it is now.
        m_tables.remove(result.target.table.toLower());
    }
    return result;
}

UpdateTarget OdbcDriver::locatedTarget(const UpdateTarget &target, const QStringList &columns, bool *isKey)
{
    // Locator columns already set on the target are kept; otherwise they come from the table's
    // info. isKey holds only when they equal the primary key, in key order.
    if (target.table.isEmpty())
        throw DbError(kNoKey);
    const TableInfo &info = tableInfo(target.table);
    UpdateTarget located = target;
    if (located.locatorColumns.isEmpty())
        located.locatorColumns = locatorColumns(info, columns, isKey);
    *isKey = !info.keyColumns.isEmpty() && info.keyColumns == located.locatorColumns;
    return located;
}

const TableInfo &OdbcDriver::tableInfo(const QString &table)
{
    // The lower-cased name is the key, so "dbo.T" and "DBO.t" share one entry; the returned
    // reference stays good while that entry is in m_tables.
    const QString cacheKey = table.toLower();
    if (const auto it = m_tables.constFind(cacheKey); it != m_tables.constEnd())
        return **it;

    auto info = std::make_shared<TableInfo>();
    const TableName name = splitTableName(table);
    // A name's catalog part is passed on only when it differs from the current database.
    QString catalog = name.catalog;
    if (!catalog.isEmpty() && catalog.compare(defaultDatabase(), Qt::CaseInsensitive) == 0)
        catalog.clear();
    // An empty part goes as a null pointer of length 0, so it does not narrow the catalog search.
    auto part = [](const QString &s) { return s.isEmpty() ? nullptr : wide(s); };
    auto partLength = [](const QString &s) { return s.isEmpty() ? SQLSMALLINT(0) : SQLSMALLINT(SQL_NTS); };
    QString schema;   // several schemas may hold the name; the first one found is taken
    {
        Statement st(m_dbc, m_commandTimeout);
        check(SQLColumnsW(st.handle(), part(catalog), partLength(catalog), part(name.schema), partLength(name.schema),
                          wide(name.table), SQL_NTS, nullptr, 0),
              SQL_HANDLE_STMT, st.handle(), "SQLColumns");
        const SQLSMALLINT n = st.columnCount();
        QList<ColumnInfo> columns = describeColumns(st.handle(), n);
        QVector<Row> rows;
        st.fetchAll(columns, rows);
        // Rows follow the SQLColumns layout, counted from 0: 1 schema, 3 column name, 4 data type,
        // 5 type name, 6 column size; only rows of the first schema met are kept.
        for (const Row &r : rows) {
            if (schema.isNull())
                schema = r.value(1).toString();
            if (r.value(1).toString() != schema)
                continue;
            const QString column = r.value(3).toString();
            const QString typeName = r.value(5).toString().toLower();
            info->columns << column;
            // Any type name holding "identity" marks that column as the identity column.
            if (typeName.contains(QLatin1String("identity")))
                info->identityColumn = column;
            // Datetime columns are noted only on SQL Server, lower-cased, and go on to buildUpdate
            // and buildReadBack.
            if (m_sqlServer && typeName == QLatin1String("datetime"))
                info->datetimeColumns.insert(column.toLower());
            const qlonglong dataType = r.value(4).toLongLong();
            if (dataType == SQL_WCHAR || dataType == SQL_WVARCHAR || dataType == SQL_WLONGVARCHAR)
                info->nationalColumns.insert(column.toLower());
            const bool longType = isLongType(SQLSMALLINT(r.value(4).toLongLong()), SQLULEN(r.value(6).toLongLong()))
                || typeName == QLatin1String("text") || typeName == QLatin1String("ntext")
                || typeName == QLatin1String("image") || typeName == QLatin1String("xml");
            if (longType)
                info->longColumns.insert(column.toLower());
        }
    }
    // A name with no column in any schema is reported as an invalid object.
    if (info->columns.isEmpty())
        throw DbError(QStringLiteral("Invalid object name '%1'.").arg(table));
    if (m_sqlServer) {
        // FreeTDS runs SQLPrimaryKeys as sp_pkeys in the current database, which refuses to
        // look into another one; the catalog views of the named database answer for any.
        const SqlText keys = buildPrimaryKeyQuery(name.catalog, schema, name.table);
        // A failed key query leaves keyColumns empty.
        try {
            for (const Row &r : query(keys.sql, false, keys.params).rows)
                info->keyColumns << r.value(0).toString();
        } catch (const DbError &) {
            // Without key information the row is found by its identity or its values.
        }
    } else {
        Statement st(m_dbc, m_commandTimeout);
        const SQLRETURN rc = SQLPrimaryKeysW(st.handle(), part(catalog), partLength(catalog), part(name.schema),
                                             partLength(name.schema), wide(name.table), SQL_NTS);
        // A driver without key information leaves the row to be found by its values.
        if (succeeded(rc)) {
            const SQLSMALLINT n = st.columnCount();
            QList<ColumnInfo> columns = describeColumns(st.handle(), n);
            QVector<Row> rows;
            st.fetchAll(columns, rows);
            // In SQLPrimaryKeys rows, from 0, 3 is the column name and 4 the key sequence; the map
            // orders by sequence, so sequences 2 "b" and 1 "a" give "a", "b".
            QMap<qlonglong, QString> bySequence;
            for (const Row &r : rows)
                bySequence.insert(r.value(4).toLongLong(), r.value(3).toString());
            info->keyColumns = bySequence.values();
        }
    }
    // The pointer that insert stores is the one the reference is taken from.
    return **m_tables.insert(cacheKey, info);
}

void OdbcDriver::updateRow(const UpdateTarget &target, const QStringList &columns, const Row &original,
                           const QVector<int> &changed, const Row &current)
{
    requireOpen();
    bool isKey = false;
    const UpdateTarget located = locatedTarget(target, columns, &isKey);
    // Without locator columns no WHERE clause can be built.
    if (located.locatorColumns.isEmpty())
        throw DbError(kNoKey);
    // tableInfo was filled by locatedTarget above, so these calls read the cache, not the catalog.
    const odbc::SqlText st = buildUpdate(located, isKey, columns, original, changed, current, tableInfo(target.table).datetimeColumns);
    const QVector<bool> national = nationalParams(st, tableInfo(target.table));
    qint64 touched = 0;
    if (m_sqlServer) {
        // A session under SET NOCOUNT ON (a script may leave it so) reports no count for the
        // UPDATE itself; @@ROWCOUNT in the same batch always has it.
        const ResultSet count = queryText(st.sql + QLatin1String("; SELECT @@ROWCOUNT"), st.params, national);
        // queryBatch returns the first result with columns, the SELECT; no row gives -1, and only
        // 0 counts as a row not found.
        touched = count.rows.isEmpty() ? -1 : count.rows.first().value(0).toLongLong();
    } else {
        touched = executeText(st.sql, st.params, national);
    }
    if (touched == 0)
        throw DbError(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}

Row OdbcDriver::insertRow(const UpdateTarget &target, const QStringList &columns, const QVector<int> &set,
                          const Row &values)
{
    // Returns the values as given, with each column that the read-back finds replaced by what was
    // stored.
    requireOpen();
    if (target.table.isEmpty())
        throw DbError(kNoKey);
    const TableInfo &info = tableInfo(target.table);
    const odbc::SqlText insert = buildInsert(target.table, columns, set, values);

    QStringList whereColumns;
    QVector<QVariant> whereValues;
    bool top1 = false;
    // With an identity column on SQL Server the new row is found by the identity value that the
    // same batch returns; no row gives a null value.
    if (!info.identityColumn.isEmpty() && m_sqlServer) {
        // SCOPE_IDENTITY() answers only within the batch of the INSERT.
        const ResultSet id = queryText(QLatin1String("SET NOCOUNT ON; ") + insert.sql
                                           + QLatin1String("; SELECT SCOPE_IDENTITY()"),
                                       insert.params, nationalParams(insert, info));
        whereColumns << info.identityColumn;
        whereValues << (id.rows.isEmpty() ? QVariant() : id.rows.first().value(0));
    } else {
        executeText(insert.sql, insert.params, nationalParams(insert, info));
        // keySet holds only when every key column is among the set columns, and never for a table
        // without a key. With key (a, b) and set columns a, b, c, the row is found by a and b;
        // with only a and c set, it is found by a and c, those not of a long type, and only the
        // first match is read.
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
    // With no set column known to the table, or nothing to find the row by, there is nothing to
    // read back.
    if (readColumns.isEmpty() || whereColumns.isEmpty())
        return stored;
    const odbc::SqlText readBack = buildReadBack(target.table, readColumns, whereColumns, whereValues, top1, info.datetimeColumns);
    const ResultSet r = queryText(readBack.sql, readBack.params, nationalParams(readBack, info));
    if (r.rows.isEmpty())
        return stored;
    // Names match in any case, and every column with that name takes the stored value.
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
    // SQL Server answers with DB_NAME(); other servers give the current catalog attribute, whose
    // byte length is halved and bounded to the 511 characters the buffer holds.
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
    // The code page is read again because it follows the new database's collation; elsewhere the
    // attribute length is given in bytes, two per character.
    if (m_sqlServer) {
        execute(QLatin1String("USE ") + quoteName(name));
        readCodePage();
        return;
    }
    check(SQLSetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, wide(name), SQLINTEGER(name.size() * 2)),
          SQL_HANDLE_DBC, m_dbc, "SQLSetConnectAttr");
}

void OdbcDriver::setAutocommit(bool on)
{
    // Does not call requireOpen; each caller here calls it first.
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
    // Autocommit goes back on only after a commit that succeeded.
    check(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT), SQL_HANDLE_DBC, m_dbc, "SQLEndTran");
    setAutocommit(true);
}

void OdbcDriver::rollbackTransaction()
{
    requireOpen();
    // Autocommit goes back on before the rollback's result is checked, so a failed rollback still
    // ends the transaction mode.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    setAutocommit(true);
    check(rc, SQL_HANDLE_DBC, m_dbc, "SQLEndTran");
}

// Takes effect for each Statement made afterwards and, for FreeTDS, for the Timeout pair of the
// next open.
void OdbcDriver::setCommandTimeout(int seconds) { m_commandTimeout = seconds; }

} // namespace db
