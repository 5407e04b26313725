/*
 * Runs maintenance statements on the shared local connection so that an error never stops a job.
 * Each failure raises the failure count and is reported, and the caller gets false or an empty
 * name back. The column and table checks query INFORMATION_SCHEMA after a USE. AddColumnBy joins
 * the column check to RunSchemaStatement, and doneOrFailed turns the count taken at a job's start
 * into its closing message.
 */
#include "dbupdate/SchemaStatements.h"

#include "db/Connection.h"

SchemaStatements::SchemaStatements(DbUpdateEnv env, std::function<void(const QString &)> addLine,
                                   std::function<void(const QString &)> addFront)
    : m_env(std::move(env)), m_addLine(std::move(addLine)), m_addFront(std::move(addFront))
{
}

// Events run before and after the statement so the window stays live. The statement is logged
// before it runs, so a failing one appears in the log as well as in the result box with its error.
bool SchemaStatements::RunSchemaStatement(const QString &statement, const QVector<QVariant> &params)
{
    m_env.letEventsRun();
    m_env.write(statement);
    bool ok = true;
    try {
        connection().execute(statement, params);
    } catch (const std::exception &e) {
        ++m_failures;
        ok = false;
        report(errorDescription(e) + u' ' + statement);
    }
    m_env.letEventsRun();
    return ok;
}

// Unlike RunSchemaStatement, this neither yields nor takes parameters, and the error goes to the
// log rather than the result box. It still counts toward failures().
bool SchemaStatements::ExecuteIfNotEmpty(const QString &statement)
{
    if (statement.isEmpty())
        return true;
    try {
        connection().execute(statement);
        return true;
    } catch (const std::exception &e) {
        ++m_failures;
        m_env.write(errorDescription(e) + u' ' + statement);
        return false;
    }
}

QString SchemaStatements::CheckColumnName(const QString &columnName, const QString &tableName)
{
    try {
        connection().execute(QStringLiteral("Use Patient_DATA"));
        const QVariant found = connection().scalar(
            QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS where COLUMN_NAME = ? and TABLE_NAME = ?"),
            {columnName, tableName});
        // A null scalar means no row matched. The caller's spelling of the name is returned, not
        // the catalog's.
        if (!found.isNull()) {
            report(columnName + QStringLiteral(" - ") + tableName);
            return columnName;
        }
    } catch (const std::exception &e) {
        // A failing USE or query counts as a failure and yields "", the same as an absent column,
        // so AddColumnBy then tries to add the column.
        ++m_failures;
        report(errorDescription(e));
    }
    return QString();
}

QString SchemaStatements::CheckTableName(const QString &tableName, const QString &dbName)
{
    try {
        connection().execute(QStringLiteral("Use ") + dbName);
        const QVariant found = connection().scalar(
            QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES where TABLE_NAME = ?"), {tableName});
        if (!found.isNull()) {
            // Unlike CheckColumnName, this returns and reports the catalog's spelling, followed by
            // " - ".
            report(found.toString() + QStringLiteral(" - "));
            return found.toString();
        }
    } catch (const std::exception &e) {
        ++m_failures;
        report(errorDescription(e));
    }
    return QString();
}

void SchemaStatements::AddColumnIfMissing(const QString &table, const QString &column, const QString &type)
{
    // Example: table tbX, column Y, type int gives "alter table patient_data.dbo.tbX add Y  int",
    // with two blanks before the type.
    AddColumnBy(table, column,
                QStringLiteral("alter table patient_data.dbo.") + table + u' ' + QStringLiteral("add ") + column + QStringLiteral("  ") + type);
}

void SchemaStatements::AddColumnBy(const QString &table, const QString &column, const QString &statement)
{
    // Said after the statement, not before: a column whose statement failed was not added.
    if (CheckColumnName(column, table).isEmpty() && RunSchemaStatement(statement))
        report(QStringLiteral("New Added Fields: ") + table + u'.' + column);
}

QString SchemaStatements::doneOrFailed(int failuresBefore, const QString &done, const QString &listedIn) const
{
    // Example: failures() was 3 at the start and is 5 now, so failed is 2 and the message reads "2
    // statements failed; each is listed with its error in ", then listedIn, then ". The other
    // statements ran.".
    const int failed = m_failures - failuresBefore;
    if (failed <= 0)
        return done;
    return (failed == 1 ? QStringLiteral("1 statement failed") : QStringLiteral("%1 statements failed").arg(failed))
        + QStringLiteral("; each is listed with its error in ") + listedIn
        + QStringLiteral(". The other statements ran.");
}

QString bracketed(const QString &name)
{
    // Each ] inside the name is doubled, so ab]c becomes [ab]]c].
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}
