#pragma once

#include <QByteArray>
#include <QString>

// DBServer.txt is read the way list input reads its first field: leading blanks are
// skipped, a field in double quotes is taken without its quotes, an unquoted field ends at
// a comma or the line end (trailing blanks dropped). An empty file is an error ("Input past
// end of file"), as is a missing one or a folder in its place (ConfigError).
namespace dbserverfile {

QString firstField(const QByteArray &content);
QString readFirstField(const QString &path);
// Replaces the file with `line` and a line end.
void writeLine(const QString &path, const QString &line);

} // namespace dbserverfile
