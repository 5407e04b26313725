#pragma once

#include <QString>

struct sqlite3;

namespace db::embedded {

// The engine's stand-ins for T-SQL functions (norvix_getdate reads the program clock,
// norvix_datetime reads 'mm/dd/yyyy' ...) and a LIKE that ignores case and knows [a-z] classes.
void registerFunctions(sqlite3 *db);

// T-SQL LIKE: % _ [abc] [a-z] [^x], letter case ignored.
bool tsqlLike(const QString &pattern, const QString &value);

} // namespace db::embedded
