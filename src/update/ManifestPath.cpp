#include "update/ManifestPath.h"

#include "platform/OutputFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace update {

namespace {

bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

} // namespace

QString printablePath(const QString &path)
{
    QString shown = path;
    for (QChar &c : shown)
        if (isControl(c))
            c = u'?';
    return shown;
}

QString resolveUnderRoot(const QString &root, const QString &relativePath, QString *why)
{
    auto refuse = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return QString();
    };
    for (const QChar c : relativePath)
        if (isControl(c))
            return refuse("it holds a control character");
    QString path = relativePath;
    path.replace(u'\\', u'/');
    if (path.startsWith(QLatin1String("//")))
        return refuse("it names a network share");
    // "C:\x", "c:x" and "name:stream" all reach past the folder the name seems to be in.
    if (path.contains(u':'))
        return refuse("it names a drive");

    QStringList kept;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (kept.isEmpty())
                return refuse("it leaves the installation folder");
            kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    if (kept.isEmpty())
        return refuse("it names no file");
    QString base = root;
    while (base.endsWith(u'/') && base.size() > 1)
        base.chop(1);
    // A name that stays inside the folder as written may still leave it on the disk, through
    // a folder or the file itself being a link to somewhere else.
    const QString resolved = base + u'/' + kept.join(u'/');
    if (platform::leavesRootThroughLink(base, resolved))
        return refuse("it leads through a link out of the installation folder");
    return resolved;
}

namespace {
// The value of the first field after the fifth that `field` matches whole; empty when none does.
QString fieldValue(const QString &line, const QRegularExpression &field)
{
    const QStringList fields = line.split(u'|');
    for (qsizetype i = 5; i < fields.size(); ++i) {
        const QRegularExpressionMatch m = field.match(fields.at(i));
        if (m.hasMatch())
            return m.captured(1);
    }
    return QString();
}
} // namespace

QByteArray manifestSha256(const QString &line)
{
    static const QRegularExpression field(QStringLiteral("^\\s*sha256=([0-9A-Fa-f]{64})\\s*$"));
    return fieldValue(line, field).toLower().toLatin1();
}

qint64 manifestSize(const QString &line)
{
    static const QRegularExpression field(QStringLiteral("^\\s*size=([0-9]{1,18})\\s*$"));
    const QString value = fieldValue(line, field);
    return value.isEmpty() ? -1 : value.toLongLong();
}

} // namespace update
