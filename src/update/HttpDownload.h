#pragma once

#include <QString>
#include <QStringList>

class HTTPClass;

// Downloads from the update server into the local installation tree.
//
// The program folder sits one level below the installation's root folder; a relative path
// ("launcher\updates.txt", "\dll\dll\x.dll", "/a/b") names the same file below the server
// folder on the server and below the root folder on disk. The server and its folder come
// from update::updateServer().

// Opens the one session to the update server unless it is open; its requests carry the
// fields "Username" and "Password" (in that order) and present the credentials when the
// server challenges.
void OpenUpdateServer();

// Downloads RemotePath to its local target through a fresh temporary file beside it (created
// exclusively under a name nobody can guess), which takes the target's place only when the
// body arrived whole and right.
// Logs "Refused ..." (the path would leave the root folder: nothing is requested), "Http not
// open." (no session), "Request Fail" (the request failed, the server answered with an error
// status, cut the body short, redirected to another server, Cancel was pressed, or the body
// does not have the expected SHA-256; the target is then untouched and no temporary file
// remains, nor any folder the download made) or "Done get. " & target. With KeepBackup an existing target is first renamed to
// target1, target2, ... (the first free number); without it the target is replaced. The new
// file takes the permissions of the one it replaces; a new program the launcher starts is
// made executable. True when the file is in place; shared::requestFailed() tells the same and
// is set on every way out. `backupMade` receives the name the old file was kept under.
// Throws ConfigError when the temporary file cannot be written.
//
// Bounded: the transfer is given up below the settings' speed floor, the body is refused past
// `size` and when the disk would keep less free than the settings' reserve (then the reason
// says the disk is full and lastFailureIsLocal() is true). SIGTERM or SIGINT during the
// download cancel it, throw its temporary file away and then end the process as they ask.
struct DownloadSize {
    qint64 bytes = -1;    // < 0: no limit
    bool exact = false;   // the body must have exactly that many bytes, not only at most
};
bool HttpGetFile(const QString &RemotePath, bool KeepBackup, const QByteArray &expectedSha256 = QByteArray(),
                 QString *backupMade = nullptr, DownloadSize size = {});

// The remote file's modification date ("mm/dd/yyyy hh:mm:ss") or "". Does not open the
// session itself.
QString HttpGetFileDate(const QString &RemotePath);

// Creates every folder named before a "/" of Path (from its 2nd character on); folders that
// exist or cannot be made are skipped. Returns the folders it made, outermost first.
QStringList MakePath(const QString &Path);

// The text of the file Name in the program folder, each line trimmed of blanks and ended
// with CR LF; a missing file is created empty.
QString ReadTextFile(const QString &Name);
// The same for a file named by its full path.
QString ReadTextFileAt(const QString &path);

namespace update {

// "/" & server folder & "/" & the relative path with "/" separators.
QString requestPath(const QString &relativePath);
// The file the relative path names below the root folder (the program folder's parent); empty,
// with the reason in *why, when the path would leave it (see resolveUnderRoot).
QString localTarget(const QString &relativePath, QString *why = nullptr);
QString rootFolder();

// The shared client (nullptr before the first successful open) and the session-open flag.
// The admin window's connect button clears the flag and opens again.
HTTPClass *httpClient();
bool sessionOpen();
// Why the last HttpGetFile failed (the network layer's or the server's words, a refused path,
// a hash that does not match); empty after a success.
QString lastFailure();
// The last HttpGetFile failed on this side (the disk), not because of the server.
bool lastFailureIsLocal();
void setSessionOpen(bool open);

} // namespace update
