#pragma once

#include "db/DbError.h"

#include "db/embedded/Rewritten.h"

namespace db::embedded {

// SQLite's message for a failed statement in SQL Server's words, where the program reads
// them ("Invalid object name 'x'." ...). `r` supplies the names as the statement wrote them.
QString serverErrorText(const QString &sqliteMessage, const QString &sqliteSql, const Rewritten *r);
// The error to throw for a message from SQLite: the server's number travels with the type
// rules' errors.
DbError serverError(const QString &sqliteMessage, const QString &sqliteSql, const Rewritten *r);

} // namespace db::embedded
