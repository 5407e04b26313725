#pragma once

#include "dbupdate/DbUpdateEnv.h"

#include <QString>

// frmSQL: runs typed SQL batch by batch on the shared connection, as typed (no quote
// translation). Logs "done" at the end; the first failing batch logs its description and
// text and ends the run. Returns true when "done" was reached.
bool RunSqlText(const DbUpdateEnv &env, const QString &text);

// frmAddScriptsFromTextFile: cuts `text` at the batch separator; with testFirst each piece is
// only executed on the update server, otherwise each piece is stored as a new server script.
// Ends with the message "Done.".
void AddScriptsFromText(const DbUpdateEnv &env, const QString &text, bool testFirst);
