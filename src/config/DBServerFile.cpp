#include "config/DBServerFile.h"

#include "config/ConfigError.h"
#include "config/TextFile.h"

#include <QFileInfo>
#include <QSaveFile>

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

void writeLine(const QString &path, const QString &line, const QString &readerGroup)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw ConfigError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
#ifndef _WIN32
    // Set on the temporary file before the rename, so the password is never readable by others.
    mode_t mode = S_IRUSR | S_IWUSR;
    if (const group *g = readerGroup.isEmpty() ? nullptr : getgrnam(readerGroup.toLocal8Bit().constData());
        g && fchown(f.handle(), uid_t(-1), g->gr_gid) == 0)
        mode |= S_IRGRP;
    if (fchmod(f.handle(), mode) != 0) {
        f.cancelWriting();
        throw ConfigError(QStringLiteral("Cannot restrict the permissions of %1").arg(path));
    }
#else
    Q_UNUSED(readerGroup);
#endif
    const QByteArray bytes = line.toLatin1() + "\r\n";
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw ConfigError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
}

} // namespace dbserverfile
