/*
 * Starts programs detached through one replaceable ProcessLauncher; setProcessLauncher(nullptr)
 * restores the file-level SystemLauncher. SystemLauncher starts a QProcess without waiting for it.
 * RecordingLauncher only records each request.
 */
#include "platform/ProcessLauncher.h"

#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {

bool SystemLauncher::startDetached(const QString &program, const QStringList &arguments, WindowStyle style,
                                   const QString &workingDirectory, QString *error)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
#ifdef Q_OS_WIN
    // Windows honours wShowWindow only when STARTF_USESHOWWINDOW is also set in dwFlags.
    p.setCreateProcessArgumentsModifier([style](QProcess::CreateProcessArguments *args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = style == WindowStyle::Hidden      ? SW_HIDE
                                         : style == WindowStyle::Minimised ? SW_SHOWMINIMIZED
                                                                           : SW_SHOWNORMAL;
    });
#else
    Q_UNUSED(style);
#endif
    if (p.startDetached())
        return true;
    if (error)
        *error = QFileInfo::exists(program) || !program.contains(QLatin1Char('/'))
                     ? p.errorString()
                     : QStringLiteral("File not found");
    return false;
}

bool RecordingLauncher::startDetached(const QString &program, const QStringList &arguments, WindowStyle style,
                                      const QString &workingDirectory, QString *error)
{
    // The request is recorded before the failure check, so a failing start still appears in
    // starts.
    starts.append({program, arguments, style, workingDirectory});
    if (!failing.contains(program))
        return true;
    if (error)
        *error = failureText;
    return false;
}

namespace {
SystemLauncher systemLauncher;
ProcessLauncher *current = &systemLauncher;
} // namespace

ProcessLauncher &processLauncher() { return *current; }
void setProcessLauncher(ProcessLauncher *launcher) { current = launcher ? launcher : &systemLauncher; }

} // namespace platform
