#pragma once

#include "db/Driver.h"
#include "dbupdate/DbUpdateEnv.h"

#include <QString>
#include <QStringList>

// What a typed run gave back, for a window that shows it.
struct SqlTextOutcome {
    db::ResultSet lastResult;   // the last batch result that had columns (none: no columns)
    QStringList counts;         // per batch, in order: "(n rows)" or "(n rows affected)"
};

// frmSQL: runs typed SQL batch by batch on the shared connection, as typed (no quote
// translation). Logs "done" at the end; the first failing batch logs its description and
// text and ends the run. Returns true when "done" was reached.
// With an outcome, each batch's rows or rows affected are collected into it.
bool RunSqlText(const DbUpdateEnv &env, const QString &text, SqlTextOutcome *outcome = nullptr);

// frmAddScriptsFromTextFile: cuts `text` at the batch separator; with testFirst each piece is
// only executed on the update server, otherwise each piece is stored as a new server script.
// Ends with the message "Done.".
void AddScriptsFromText(const DbUpdateEnv &env, const QString &text, bool testFirst);
