/*
 * Checks the program folder: that it is a folder the running user may write and enter, and that
 * its file system has room for a program update. Each check returns passed, or failed with a
 * remedy. The user's name in the messages comes from the password database for the effective user
 * outside Windows, and from USERNAME otherwise.
 */
#include "site/FolderChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace site {

namespace {

QString userName()
{
#ifndef _WIN32
    // The effective uid is looked up, so the name matches whose rights the access() test used.
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    // Used on Windows, or when the lookup finds no entry; "this user" stands in when USERNAME is
    // unset.
    return qEnvironmentVariable("USERNAME", QStringLiteral("this user"));
}

// Integer division rounds down: 1,572,864 bytes is shown as "1 MB".
QString megabytes(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024)); }

} // namespace

CheckResult checkFolderWritable(const QString &programFolder)
{
    const QFileInfo info(programFolder);
    if (!info.isDir())
        return failed(QStringLiteral("%1 is not a folder").arg(programFolder),
                      QStringLiteral("make it, or give --app-dir the folder that holds DBServer.txt"));
#ifndef _WIN32
    // access() answers for this process's user and sees a read-only file system too.
    const bool writable = ::access(QFile::encodeName(programFolder).constData(), W_OK | X_OK) == 0;
#else
    // On Windows the answer comes from QFileInfo::isWritable.
    const bool writable = info.isWritable();
#endif
    if (!writable)
        return failed(QStringLiteral("%1 is not writable by %2: updates, the ledger and the update list cannot be saved")
                          .arg(programFolder, userName()),
                      QStringLiteral("give the user running the program the folder (for the services: chown -R norvix:norvix %1)")
                          .arg(programFolder));
    return passed(QStringLiteral("%1 is writable by %2").arg(programFolder, userName()));
}

CheckResult checkFreeSpace(const QString &programFolder, qint64 reserveBytes)
{
    const QStorageInfo storage(programFolder);
    if (!storage.isValid())
        return failed(QStringLiteral("cannot tell the free space of %1").arg(programFolder),
                      QStringLiteral("check that the folder exists and its file system is mounted"));
    // bytesAvailable is the space this user may use, which can be less than the total free space.
    const qint64 free = storage.bytesAvailable();
    // Exactly the reserve is enough: only less fails.
    if (free < reserveBytes)
        return failed(QStringLiteral("%1 free on %2, less than the %3 a program update may need")
                          .arg(megabytes(free), storage.rootPath(), megabytes(reserveBytes)),
                      QStringLiteral("free space on %1").arg(storage.rootPath()));
    return passed(QStringLiteral("%1 free on %2 (reserve %3)").arg(megabytes(free), storage.rootPath(), megabytes(reserveBytes)));
}

} // namespace site
