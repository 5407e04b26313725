/*
 * Keeps a text file in the program folder listing the manifest lines of scripts that were started
 * but not yet recorded. Every call reads the file afresh through lines(); mark and clear read,
 * change and rewrite the whole file through save, which throws ConfigError when the write fails. A
 * line's id is the text before its first "|".
 */
#include "update/StartedScripts.h"

#include "config/ConfigError.h"
#include "config/TextFile.h"
#include "platform/OutputFile.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace update::started {

namespace {

QString idOf(const QString &line)
{
    // A line without "|" is its own id.
    const qsizetype bar = line.indexOf(u'|');
    return bar < 0 ? line : line.left(bar);
}

// The whole file is rewritten and synced before the rename (QSaveFile), so a mark is either
// there whole or not at all.
void save(const QStringList &marked)
{
    QByteArray bytes;
    for (const QString &line : marked)
        bytes += line.toLatin1() + "\r\n";
    const QString error = platform::writeInstalledFile(path(), platform::programFolder(), bytes);
    if (!error.isEmpty())
        throw ConfigError(error);
}

} // namespace

QString path() { return platform::programFolder() + QStringLiteral("/InstalledUpdates.started"); }

QStringList lines()
{
    if (!QFileInfo::exists(path()))
        return {};
    QStringList marked;
    for (const QString &line : textfile::readLines(path()))
        if (!line.trimmed().isEmpty())
            marked.append(line);
    return marked;
}

QString lineOf(const QString &id)
{
    for (const QString &line : lines())
        if (idOf(line) == id)
            return line;
    return QString();
}

void mark(const QString &line)
{
    // mark appends without looking for a line of the same id, while clear removes every line with
    // that id.
    QStringList marked = lines();
    marked.append(line);
    save(marked);
}

void clear(const QString &id)
{
    const QStringList before = lines();
    QStringList kept;
    for (const QString &line : before)
        if (idOf(line) != id)
            kept.append(line);
    // Nothing is written when no line matched, so clearing an id that has no mark never touches
    // the disk.
    if (kept.size() != before.size())
        save(kept);
}

QString interruptedText(const QString &id)
{
    return QStringLiteral("Update %1 was interrupted while its script ran: check whether it ran, then mark it "
                          "(program-update --mark-done %1, or --retry %1 to run it again).")
        .arg(id);
}

void pauseBeforeRecord()
{
    const QString signal = qEnvironmentVariable("NORVIX_PAUSE_BEFORE_RECORD");
    if (signal.isEmpty())
        return;
    QFile f(signal);
    // NewOnly fails when the file already exists, and then there is no wait; otherwise the program
    // polls every 10 ms until something else deletes the file named by the environment variable.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    f.close();
    while (QFileInfo::exists(signal))
        QThread::msleep(10);
}

} // namespace update::started
