#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The small single-byte text files beside the program (INI files, key=value files):
// Latin-1 on disk, lines ended by CR LF when written, read with either line end. Each call
// opens, reads or writes, and closes the file. Failures throw ConfigError with the system's
// kind of description ("File not found", "Path not found", "Permission denied").
namespace textfile {

QByteArray readBytes(const QString &path);
QStringList readLines(const QString &path);
// readLines, but a missing file is first created empty (and reads as no lines).
QStringList readLinesCreating(const QString &path);
// The same lines, handed to `take` one at a time as they are read, so a long file is never
// held whole.
void forEachLine(const QString &path, const std::function<void(const QString &line)> &take);
void forEachLineCreating(const QString &path, const std::function<void(const QString &line)> &take);
// Creates the file empty, replacing any existing one.
void createEmpty(const QString &path);
// Appends one line; the file must exist. A last line without its line end is ended first,
// so the new entry never runs into it.
void appendLine(const QString &path, const QString &line);

// A "name = value" line: the text before the first "=" and the text after it, each without
// the blanks around it. Returns false for a line without "=".
bool splitNameValue(const QString &line, QString *name, QString *value);

// Removes the blanks (spaces) at both ends, and nothing else.
QString trimBlanks(const QString &s);

} // namespace textfile
