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
// The group of the package's services, which read the file of the folder they run on.
inline const QString ServiceGroup = QStringLiteral("norvix");

// Replaces the file with `line` and a line end, through a fresh temporary file renamed over
// it, so a reader never meets half a file and a link planted at the name is not followed.
// The file holds a password: it is readable by its owner alone, or, when `readerGroup`
// exists, also by that group (0640). Throws ConfigError when it cannot be written; the old
// file is then left as it was.
void writeLine(const QString &path, const QString &line, const QString &readerGroup = ServiceGroup);

} // namespace dbserverfile
