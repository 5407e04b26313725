#pragma once

#include "db/embedded/Rewritten.h"

#include <QDateTime>
#include <QByteArray>
#include <QVarLengthArray>
#include <QVariant>

struct sqlite3_stmt;

namespace db::embedded {

// The stored text of a date-time: "yyyy-mm-dd hh:mm:ss", with ".fff" only when it has milliseconds.
QString formatDateTime(const QDateTime &dt);

// Reads "mm/dd/yyyy[ hh:mm[:ss][ AM|PM]]", "yyyy-mm-dd[ hh:mm[:ss[.fff]]]" or "yyyymmdd[ hh:mm[:ss]]".
// Returns an invalid QDateTime for anything else (or an impossible date).
QDateTime parseDateTimeText(const QString &text);

// How a declared column type comes back to the program.
enum class ReadAs { Auto, DateTime, Date, Integer, Exact4, Real, Text };
ReadAs readAsFor(const char *declaredType);

QVariant readColumn(sqlite3_stmt *stmt, int column, ReadAs how);
// Text bound without a copy: the bytes stay here until the statement is reset and its
// bindings cleared.
using BoundText = QVarLengthArray<QByteArray, 8>;

// Binds a QVariant: null as NULL, date-times as their stored text, numbers as numbers.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value, BoundText &keep);
void bindText(sqlite3_stmt *stmt, int index, const QString &text, BoundText &keep);

} // namespace db::embedded
