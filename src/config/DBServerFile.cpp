#include "config/DBServerFile.h"

#include "config/ConfigError.h"
#include "config/TextFile.h"

#include <QFileInfo>


namespace dbserverfile {

QString firstField(const QByteArray &content)
{
    qsizetype i = 0;
    const qsizetype n = content.size();
    while (i < n && (content[i] == ' ' || content[i] == '\t'))
        ++i;
    if (i == n)
        throw ConfigError(QStringLiteral("Input past end of file"));
    if (content[i] == '"') {
        const qsizetype close = content.indexOf('"', i + 1);
        const qsizetype end = close < 0 ? n : close;
        // A quoted field may not run over a line end.
        qsizetype stop = i + 1;
        while (stop < end && content[stop] != '\r' && content[stop] != '\n')
            ++stop;
        return QString::fromLatin1(content.mid(i + 1, stop - i - 1));
    }
    qsizetype stop = i;
    while (stop < n && content[stop] != ',' && content[stop] != '\r' && content[stop] != '\n')
        ++stop;
    qsizetype last = stop;
    while (last > i && (content[last - 1] == ' ' || content[last - 1] == '\t'))
        --last;
    return QString::fromLatin1(content.mid(i, last - i));
}

QString readFirstField(const QString &path)
{
    // A folder left where the file belongs (a failed copy, an unpacked archive) would
    // otherwise surface as an unhelpful open error.
    if (QFileInfo(path).isDir())
        throw ConfigError(QStringLiteral("This is a folder, not the connection file:"));
    return firstField(textfile::readBytes(path));
}

void writeLine(const QString &path, const QString &line)
{
    textfile::createEmpty(path);
    textfile::appendLine(path, line);
}

} // namespace dbserverfile
