/*
 * Names backups by appending 1, 2, ... to the target's name. Backups are counted from 1 up to the
 * first free number, so one numbered past a gap is neither counted nor renumbered.
 */
#include "update/NumberedBackups.h"

#include <QFile>
#include <QFileInfo>

namespace update {

namespace {

// A dangling link counts as taken: a name is never reused while anything sits there.
bool taken(const QString &name)
{
    const QFileInfo info(name);
    return info.exists() || info.isSymLink();
}

} // namespace

QString keepNumberedBackup(const QString &target)
{
    int n = 1;
    while (taken(target + QString::number(n)))
        ++n;
    const QString backup = target + QString::number(n);
    // Empty when the rename fails; the target then stays in place.
    return QFile::rename(target, backup) ? backup : QString();
}

void keepNewestBackups(const QString &target, int newest)
{
    int count = 0;
    while (taken(target + QString::number(count + 1)))
        ++count;
    // With 12 backups and newest 10, surplus is 2: target1 and target2 are removed and target3 to
    // target12 become target1 to target10.
    const int surplus = count - newest;
    if (surplus <= 0)
        return;
    for (int n = 1; n <= surplus; ++n)
        QFile::remove(target + QString::number(n));
    for (int n = surplus + 1; n <= count; ++n)
        QFile::rename(target + QString::number(n), target + QString::number(n - surplus));
}

} // namespace update
