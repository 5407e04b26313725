#pragma once

#include "db/embedded/Rewritten.h"

namespace db::embedded {

// SQLite's message for a failed statement in SQL Server's words, where the program reads
// them ("Invalid object name 'x'." ...). `r` supplies the names as the statement wrote them.
QString serverErrorText(const QString &sqliteMessage, const QString &sqliteSql, const Rewritten *r);

} // namespace db::embedded
