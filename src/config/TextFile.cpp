#include "config/TextFile.h"

#include "config/ConfigError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace textfile {

namespace {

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
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        fail(f, path, true);
    return f.readAll();
}

QStringList readLines(const QString &path)
{
    const QByteArray bytes = readBytes(path);
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes.at(stop - 1) == '\r')
            --stop;
        lines.append(QString::fromLatin1(bytes.constData() + start, stop - start));
        start = end + 1;
    }
    return lines;
}

QStringList readLinesCreating(const QString &path)
{
    if (!QFile::exists(path)) {
        createEmpty(path);
        return {};
    }
    return readLines(path);
}

void createEmpty(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(f, path, false);
    f.close();
}

void appendLine(const QString &path, const QString &line)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadWrite | QIODevice::Append))
        fail(f, path, true);
    QByteArray out;
    if (f.size() > 0) {
        f.seek(f.size() - 1);
        if (f.read(1) != "\n")
            out += "\r\n";
        f.seek(f.size());
    }
    out += line.toLatin1();
    out += "\r\n";
    const bool ok = f.write(out) == out.size();
    f.close();
    if (!ok)
        throw ConfigError(f.errorString());
}

QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

bool splitNameValue(const QString &line, QString *name, QString *value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *name = trimBlanks(line.left(eq));
    *value = trimBlanks(line.mid(eq + 1));
    return true;
}

} // namespace textfile
