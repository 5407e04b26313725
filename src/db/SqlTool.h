#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace db {

// The command-line SQL tool:
//   norvix-studio [--app-dir DIR] sql [--connect "CONNECTION STRING"] "T-SQL TEXT"
//   norvix-studio [--app-dir DIR] sql [--connect "CONNECTION STRING"] --file script.sql
// Without --connect the program folder's DBServer.txt gives the connection, as in the console.
// `args` are the arguments after "sql". The text is cut into batches at GO followed by a line
// break; each batch's first result with columns is printed as tab-separated lines under a
// header line of column names (NULL as an empty field, a blank line between results), each row
// as it is read. A --file script is read batch by batch (see ScriptReader); a batch over 256 MB
// is refused. The first failing batch prints the error's description on `err` and ends the run.
// Returns 0 when every batch ran, 1 at a database error or without a stored connection, 2 for
// a usage error, an unreadable file or a batch too large.
int runSqlTool(const QStringList &args, QTextStream &out, QTextStream &err);

// The batches of a script, as the program cuts them: at "GO" followed by a line break (CR LF or
// LF), the letters in any case, wherever the pair occurs; batches of blanks only are dropped.
QStringList splitBatches(const QString &text);

// A script file's text: UTF-8 (a byte-order mark is dropped), or Windows-1252 when the bytes
// are not valid UTF-8.
QString decodeScript(const QByteArray &bytes);

// One field as the tool prints it: NULL empty, date-times as yyyy-mm-dd hh:mm:ss, numbers
// without trailing zeros.
QString formatField(const QVariant &value);

} // namespace db
