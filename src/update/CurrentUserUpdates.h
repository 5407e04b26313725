#pragma once

#include <QString>

#include <functional>

// "Update Module": the current-user component's GetUpdates brings one file of an
// installation folder up to date from the update server.
namespace update {

enum class FileUpdateOutcome { Updated, AlreadyCurrent, Failed };

struct FileUpdateResult {
    FileUpdateOutcome outcome = FileUpdateOutcome::Failed;
    QString target;           // the local file
    QString backup;           // where the replaced file went (Updated, when there was one)
    QString report;           // one sentence for the operator
    QString reason;           // why it failed (Failed), the end of the report
    bool serverUnreachable = false;
};

// Fetches "\" & installSubfolder & "\" & exeName (below the root folder of programFolder's
// installation) when the server copy is on a later calendar day than the local file, or
// when there is no local file. The replaced file becomes a numbered backup and lends the
// new one its permissions. Nothing changes when the server copy is not newer, when its date
// cannot be read or when the download fails. programFolder must be this program's folder:
// downloads land in its installation and nowhere else.
FileUpdateResult UpdateInstalledFile(const QString &programFolder, const QString &installSubfolder,
                                     const QString &exeName);

// Makes clsCurrentUser::GetUpdates run UpdateInstalledFile and report the outcome in a
// message box and the log; when the update server cannot be reached, the report names the
// running program (nothing was fetched for it) and where the server is set. With restart, a replaced executable that is the running program
// is started again (minimised, as the launcher restart does) and endProgram ends this run;
// when it cannot be started the program goes on and says so. runningProgram gives the
// running executable's path (the application's own file by default).
void installCurrentUserUpdates(std::function<void()> endProgram,
                               std::function<QString()> runningProgram = nullptr);

} // namespace update
