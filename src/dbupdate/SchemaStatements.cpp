#include "dbupdate/SchemaStatements.h"

#include "db/Connection.h"

SchemaStatements::SchemaStatements(DbUpdateEnv env, std::function<void(const QString &)> addLine,
                                   std::function<void(const QString &)> addFront)
    : m_env(std::move(env)), m_addLine(std::move(addLine)), m_addFront(std::move(addFront))
{
}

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
        if (!found.isNull()) {
            report(columnName + QStringLiteral(" - ") + tableName);
            return columnName;
        }
    } catch (const std::exception &e) {
        report(errorDescription(e));
    }
    report(QStringLiteral("New Added Fields"));
    return QString();
}

QString SchemaStatements::CheckTableName(const QString &tableName, const QString &dbName)
{
    try {
        connection().execute(QStringLiteral("Use ") + dbName);
        const QVariant found = connection().scalar(
            QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES where TABLE_NAME = ?"), {tableName});
        if (!found.isNull()) {
            report(found.toString() + QStringLiteral(" - "));
            return found.toString();
        }
    } catch (const std::exception &e) {
        report(errorDescription(e));
    }
    return QString();
}

void SchemaStatements::AddColumnIfMissing(const QString &table, const QString &column, const QString &type)
{
    if (CheckColumnName(column, table).isEmpty())
        RunSchemaStatement(QStringLiteral("alter table patient_data.dbo.") + table + u' ' + QStringLiteral("add ") + column
                           + QStringLiteral("  ") + type);
}

QString bracketed(const QString &name)
{
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}
