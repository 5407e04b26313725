#include "update/CurrentUserUpdates.h"

#include "app/SharedState.h"
#include "config/CurrentUser.h"
#include "config/WriteLog.h"
#include "platform/Dialogs.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFolder.h"
#include "update/DownloadProgress.h"
#include "update/FileDates.h"
#include "update/HttpDownload.h"
#include "update/UpdateServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace update {

namespace {

const QString ReportTitle = QStringLiteral("Update Module");

// A name of one file or folder: no separators, no steps up or in place.
bool plainName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".")
        && name != QLatin1String("..");
}

FileUpdateResult failed(FileUpdateResult r, const QString &file, const QString &reason)
{
    r.outcome = FileUpdateOutcome::Failed;
    r.reason = reason;
    r.report = QStringLiteral("%1 was not updated: %2").arg(file, reason);
    return r;
}


} // namespace

FileUpdateResult UpdateInstalledFile(const QString &programFolder, const QString &installSubfolder,
                                     const QString &exeName)
{
    FileUpdateResult r;
    if (!plainName(installSubfolder) || !plainName(exeName))
        return failed(r, exeName, QStringLiteral("\"%1\" in \"%2\" does not name a file of an installation folder.")
                                      .arg(exeName, installSubfolder));
    if (QDir::cleanPath(QDir(programFolder).absolutePath()) != QDir::cleanPath(QDir(platform::programFolder()).absolutePath()))
        return failed(r, exeName, QStringLiteral("%1 is not this program's folder %2.")
                                      .arg(QDir::toNativeSeparators(programFolder),
                                           QDir::toNativeSeparators(platform::programFolder())));
    const QString relative = u'\\' + installSubfolder + u'\\' + exeName;
    r.target = localTarget(relative);
    const QString shown = QDir::toNativeSeparators(r.target);

    HideWaitWindow hide;
    OpenUpdateServer();
    if (!sessionOpen()) {
        WriteLog(QStringLiteral("Http not open."));
        r.serverUnreachable = true;
        return failed(r, shown, QStringLiteral("the update server %1 cannot be reached. ").arg(updateServer().txtip) + WhereServerIsSet);
    }
    // The flag tells of the last request; it is about to be this one.
    shared::setRequestFailed(false);
    const QString serverDate = HttpGetFileDate(relative);
    if (serverDate.isEmpty())
        return failed(r, shown, shared::requestFailed()
                                    ? QStringLiteral("the update server has no readable copy of %1.").arg(relative)
                                    : QStringLiteral("the update server gives no date for %1.").arg(relative));

    const QFileInfo local(r.target);
    if (local.isFile() && serverNotNewer(local.lastModified(), serverDate)) {
        r.outcome = FileUpdateOutcome::AlreadyCurrent;
        r.report = QStringLiteral("%1 is already current: the server copy of %2 is not newer than the local file of %3.")
                       .arg(shown, serverDate, fileDateText(local.lastModified()));
        return r;
    }

    QString backup;
    if (!HttpGetFile(relative, true, QByteArray(), &backup))
        return failed(r, shown, QStringLiteral("the download from the update server failed (Request Fail)."));
    r.outcome = FileUpdateOutcome::Updated;
    r.backup = backup;
    r.report = QStringLiteral("%1 was updated to the server copy of %2.").arg(shown, serverDate);
    if (!r.backup.isEmpty())
        r.report += QStringLiteral(" The old file was kept as %1.").arg(QDir::toNativeSeparators(r.backup));
    return r;
}

void installCurrentUserUpdates(std::function<void()> endProgram, std::function<QString()> runningProgram)
{
    if (!runningProgram)
        runningProgram = [] { return QCoreApplication::applicationFilePath(); };
    clsCurrentUser::setUpdatesHandler([endProgram, runningProgram](const QString &programFolder,
                                                                   const QString &installSubfolder,
                                                                   const QString &exeName, bool restart) {
        // Taken before the download: once the running file is renamed to its backup, the
        // system may report the backup's name for it. The program replaced is the one at its
        // old path.
        const QString running = QFileInfo(runningProgram()).canonicalFilePath();
        FileUpdateResult r = UpdateInstalledFile(programFolder, installSubfolder, exeName);
        if (r.serverUnreachable) {
            // Nothing was asked of the server, so the file the server would have named does not
            // matter here; what the administrator wanted brought up to date is this program.
            const QString program = running.isEmpty() ? QCoreApplication::applicationFilePath() : running;
            r.report = QStringLiteral("This program, %1, was not updated: %2").arg(QDir::toNativeSeparators(program), r.reason);
        }
        const bool restarting = restart && r.outcome == FileUpdateOutcome::Updated && !running.isEmpty()
            && !r.backup.isEmpty() && QFileInfo(r.target).canonicalFilePath() == running;
        WriteLog(r.report);
        platform::dialogs().message(restarting ? r.report + QStringLiteral(" The program restarts now.") : r.report,
                                    ReportTitle);
        if (!restarting)
            return;
        QString error;
        if (!platform::processLauncher().startDetached(r.target, {}, platform::WindowStyle::Minimised, QString(), &error)) {
            // Ending without a program to come back to would leave the operator with nothing.
            const QString text = error + u' ' + QDir::toNativeSeparators(r.target);
            WriteLog(text);
            platform::dialogs().message(text, ReportTitle);
            return;
        }
        endProgram();
    });
}

} // namespace update
