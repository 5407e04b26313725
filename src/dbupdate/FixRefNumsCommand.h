#pragma once

#include <QStringList>
#include <QTextStream>

// norvix-studio fix-refnums --table NAME [--out FILE]: the reference-number check without
// its window. Writes the repair script (program folder & "/Update.SQL" unless --out names
// another file), prints each clash (refnum, idnum, idnum, transdate, TAB-separated) and the
// count. Exit 0 when the script was written, 1 when the check failed (a table name refused,
// a failing query, a file that cannot be written), 2 for a usage error, 3 when the database
// cannot be opened.
int runFixRefNumsCommand(const QStringList &args, QTextStream &out, QTextStream &err);

inline const char *const FixRefNumsUsage = "fix-refnums --table NAME [--out FILE]   find reference numbers shared by two admissions, write the repair script";
