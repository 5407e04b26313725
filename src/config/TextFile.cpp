/*
 * Reads and writes the small text files through QFile. Reads check that the path is a regular
 * file, then stream it line by line into a callback or a list. Writes build the whole new content
 * in memory and hand it to platform::writeInstalledFile in one piece. A failure becomes a
 * ConfigError whose text fail or replaceWhole picks from what QFileInfo can see of the path, so
 * callers get a short system-style description and Qt's own message only when none fits.
 */
#include "config/TextFile.h"

#include "config/ConfigError.h"
#include "platform/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace textfile {

namespace {

// The checks run in this order: a missing folder, then a missing file, a directory in the file's
// place, missing permission, and finally Qt's own error string. So a path under a missing folder
// reports "Path not found" even when mustExist is set.
[[noreturn]] void fail(const QFile &f, const QString &path, bool mustExist)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        throw ConfigError(QStringLiteral("Path not found"));
    if (mustExist && !info.exists())
        throw ConfigError(QStringLiteral("File not found"));
    if (f.error() == QFileDevice::OpenError && info.exists() && info.isDir())
        throw ConfigError(QStringLiteral("Path/File access error"));
    if (f.error() == QFileDevice::PermissionsError || (info.exists() && !info.isReadable()))
        throw ConfigError(QStringLiteral("Permission denied"));
    throw ConfigError(f.errorString());
}

} // namespace

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // Because isFile is tested first, a directory or a missing path never reaches open, and both
    // cases go to fail.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        fail(f, path, true);
    return f.readAll();
}

QStringList readLines(const QString &path)
{
    QStringList lines;
    forEachLine(path, [&lines](const QString &line) { lines.append(line); });
    return lines;
}

QStringList readLinesCreating(const QString &path)
{
    QStringList lines;
    forEachLineCreating(path, [&lines](const QString &line) { lines.append(line); });
    return lines;
}

void forEachLine(const QString &path, const std::function<void(const QString &line)> &take)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        fail(f, path, true);
    // One buffer for every line: a list of millions of lines costs no allocation per line
    // beyond the text handed on. A line longer than the buffer is gathered in `longLine`.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    QByteArray longLine;
    // readLine stops after a newline or after buffer.size() - 1 bytes. It returns 0 at the end and
    // -1 on an error, and either ends the loop.
    for (qint64 n; (n = f.readLine(buffer.data(), buffer.size())) > 0;) {
        QByteArrayView line(buffer.constData(), n);
        // A piece without a newline, before the end of the file, is only part of a longer line, so
        // it is kept and the next read continues it. Example: a 100 000-byte line arrives as 65
        // 535 bytes and then the remaining 34 465 bytes with their newline.
        if (!line.endsWith('\n') && !f.atEnd()) {
            longLine.append(line);
            continue;
        }
        // line then points into longLine, which stays unchanged until the clear below, after take
        // has made its QString.
        if (!longLine.isEmpty())
            line = longLine.append(line);
        // The newline is chopped before the CR, so both CR LF and LF endings give the bare text,
        // while a CR elsewhere in the line is kept.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // fromLatin1 maps each byte to one character, so no byte sequence fails to convert.
        take(QString::fromLatin1(line));
        longLine.clear();
    }
    // A read error ends the loop just as the end of the file does, so the two are told apart only
    // here.
    if (f.error() != QFileDevice::NoError)
        throw ConfigError(f.errorString());
}

void forEachLineCreating(const QString &path, const std::function<void(const QString &line)> &take)
{
    // A missing file is created empty and take is never called, the same result as reading an
    // empty file.
    if (!QFile::exists(path)) {
        createEmpty(path);
        return;
    }
    forEachLine(path, take);
}

namespace {

// The whole file replaced through platform::OutputFile; a link there leading out of the file's
// own folder is refused.
void replaceWhole(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        throw ConfigError(QStringLiteral("Path not found"));
    if (info.isDir())
        throw ConfigError(QStringLiteral("Path/File access error"));
    const QString error = platform::writeInstalledFile(path, info.absolutePath(), bytes);
    // writeInstalledFile returns an empty text on success. Otherwise its text is thrown, unless an
    // existing read-only file gives the shorter description.
    if (error.isEmpty())
        return;
    if (info.exists() && !info.isWritable())
        throw ConfigError(QStringLiteral("Permission denied"));
    throw ConfigError(error);
}

} // namespace

void createEmpty(const QString &path)
{
    replaceWhole(path, QByteArray());
}

void appendLine(const QString &path, const QString &line)
{
    QByteArray bytes = readBytes(path);
    // Example: a file holding "a = 1" with no line end becomes "a = 1\r\n", then the new line,
    // then "\r\n".
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    bytes += line.toLatin1();
    bytes += "\r\n";
    // The whole file is read and rewritten for each appended line.
    replaceWhole(path, bytes);
}

QString trimBlanks(const QString &s)
{
    // Only the space character is trimmed and tabs stay: "  a b  " gives "a b", and "   " gives an
    // empty string once b reaches e.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

bool splitNameValue(const QString &line, QString *name, QString *value)
{
    // Only the first '=' splits the line, so "k = a=b" gives the name "k" and the value "a=b", and
    // "=x" returns true with an empty name.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *name = trimBlanks(line.left(eq));
    *value = trimBlanks(line.mid(eq + 1));
    return true;
}

} // namespace textfile
