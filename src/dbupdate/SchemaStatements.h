#pragma once

#include "dbupdate/DbUpdateEnv.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// The statement runner and the column and table checks that every built-in maintenance job
// uses. Nothing here stops at an error: each failure is reported and the job goes on.
class SchemaStatements {
public:
    // `addLine` adds a line at the end of the result box (txtExistingColumns), `addFront`
    // puts text in front of it; either may be empty.
    SchemaStatements(DbUpdateEnv env, std::function<void(const QString &)> addLine,
                     std::function<void(const QString &)> addFront = {});

    const DbUpdateEnv &env() const { return m_env; }
    db::Connection &connection() const { return *m_env.local; }

    // Yields, logs the statement, runs it, yields. A failure adds its description and the
    // statement to the result box. Values read from outside the program travel as `params`.
    bool RunSchemaStatement(const QString &statement, const QVector<QVariant> &params = {});
    // Runs the statement unless it is empty; a failure goes to the log with the statement.
    bool ExecuteIfNotEmpty(const QString &statement);

    // The column's name when the Patient_DATA table has it (and a line saying so), else "".
    // Leaves the connection's current database at Patient_DATA.
    QString CheckColumnName(const QString &columnName, const QString &tableName);
    // The table's name when database `dbName` has it, else "".
    QString CheckTableName(const QString &tableName, const QString &dbName);
    // Adds the column to the Patient_DATA table unless it is there.
    void AddColumnIfMissing(const QString &table, const QString &column, const QString &type);
    // Runs `statement` when the Patient_DATA table lacks the column; once it ran, the result
    // box says "New Added Fields: " and the table and column.
    void AddColumnBy(const QString &table, const QString &column, const QString &statement);

    // The message that ends a job begun when failures() was `failuresBefore`: `done` when
    // every statement since succeeded, otherwise how many failed and where they are listed.
    QString doneOrFailed(int failuresBefore, const QString &done, const QString &listedIn) const;

    void report(const QString &line) const { if (m_addLine) m_addLine(line); }
    void reportFront(const QString &text) const { if (m_addFront) m_addFront(text); }

    // Statements that failed since construction.
    int failures() const { return m_failures; }

private:
    DbUpdateEnv m_env;
    std::function<void(const QString &)> m_addLine;
    std::function<void(const QString &)> m_addFront;
    int m_failures = 0;
};

// A name read from a table (not written into the program) as a bracketed SQL identifier.
QString bracketed(const QString &name);
