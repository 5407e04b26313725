/*
 * Hands a file to the desktop's own opener (cmd start, open or xdg-open) through
 * processLauncher(). It also phrases where a file lives for messages. fileOpener() returns the
 * current opener, and setFileOpener(nullptr) restores the file-level DesktopFileOpener.
 */
#include "platform/FileOpener.h"

#include "platform/ProcessLauncher.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

bool DesktopFileOpener::open(const QString &path, QString *error)
{
    // A missing file is refused before anything is started.
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("File not found");
        return false;
    }
    // The opener always gets an absolute path in native separators. For example, "a/b.txt" with
    // C:/w as the current folder becomes C:\w\a\b.txt on Windows.
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
#if defined(Q_OS_WIN)
    // The empty quoted argument is start's window title, so a path with blanks is not taken for one.
    return processLauncher().startDetached(QStringLiteral("cmd"),
                                           {QStringLiteral("/c"), QStringLiteral("start"), QString(), native},
                                           WindowStyle::Hidden, QString(), error);
#elif defined(Q_OS_MACOS)
    return processLauncher().startDetached(QStringLiteral("open"), {native}, WindowStyle::Normal, QString(), error);
#else
    return processLauncher().startDetached(QStringLiteral("xdg-open"), {native}, WindowStyle::Normal, QString(), error);
#endif
}

QString whereFileIs(const QString &path)
{
    const QFileInfo file(path);
    // For example, "/srv/app/jobs/run.cmd" gives "run.cmd in the folder /srv/app/jobs".
    return file.fileName() + QStringLiteral(" in the folder ") + QDir::toNativeSeparators(file.absolutePath());
}

namespace {
DesktopFileOpener desktopOpener;
FileOpener *current = &desktopOpener;
} // namespace

FileOpener &fileOpener() { return *current; }
void setFileOpener(FileOpener *opener) { current = opener ? opener : &desktopOpener; }

} // namespace platform
