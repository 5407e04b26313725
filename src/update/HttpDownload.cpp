#include "update/HttpDownload.h"

#include "app/SharedState.h"
#include "config/ConfigError.h"
#include "config/WriteLog.h"
#include "config/TextFile.h"
#include "platform/DeferredStopSignals.h"
#include "platform/OutputFile.h"
#include "platform/ProgramFolder.h"
#include "update/BoundedSink.h"
#include "update/DownloadProgress.h"
#include "update/HTTPClass.h"
#include "update/ManifestPath.h"
#include "update/NumberedBackups.h"
#include "update/ProgramUpdate.h"
#include "app/ModuleCatalogue.h"
#include "update/UpdateServerSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

std::unique_ptr<HTTPClass> &client()
{
    static std::unique_ptr<HTTPClass> c;
    return c;
}
bool g_sessionOpen = false;
QString g_lastFailure;
bool g_lastFailureLocal = false;

// The settings are read at the moment of use, as the server's name is.
void applyLimits(HTTPClass &http)
{
    const auto &server = update::updateServer();
    http.setLowSpeedLimit(server.lowSpeedLimit, server.lowSpeedTime);
}

// Passes what is written on to a file and keeps the SHA-256 of it.
class HashingSink : public QIODevice {
public:
    explicit HashingSink(QIODevice &to) : m_to(to), m_hash(QCryptographicHash::Sha256) { open(QIODevice::WriteOnly); }
    // In lower-case hexadecimal.
    QByteArray sha256() const { return m_hash.result().toHex(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = m_to.write(data, size);
        if (written > 0)
            m_hash.addData(QByteArrayView(data, written));
        if (written != size)
            setErrorString(m_to.errorString());   // why the file refused the bytes
        return written;
    }

private:
    QIODevice &m_to;
    QCryptographicHash m_hash;
};

// The folders a failed download made go again, the deepest first; one that is not empty
// (something else was put there meanwhile) stays.
void removeFolders(const QStringList &folders)
{
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        QDir().rmdir(*it);
}

// Whether the launcher would start this file: the launcher itself, a Windows program, or the
// program of one of the launcher's module buttons (installed without ".exe" outside Windows).
bool startsAsProgram(const QString &relativePath, const QString &target)
{
    if (update::ProgramUpdate::isLauncherPath(relativePath)
        || target.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return true;
    const QString programFolder = platform::programFolder();
    for (const ModuleGroup &group : ModuleCatalogue::current().groups) {
        for (const ModuleButton &button : group.buttons) {
            QString program = programFolder + u'/' + ModuleCommand(button.caption, button.tag);
            program.replace(u'\\', u'/');
            program = QDir::cleanPath(program);
            if (program == target || program == target + QLatin1String(".exe"))
                return true;
        }
    }
    return false;
}

// A replaced file keeps what it was allowed to do (above all, to run); a new one that the
// launcher starts must be able to run.
QFileDevice::Permissions permissionsFor(const QString &relativePath, const QString &target)
{
    if (QFileInfo::exists(target))
        return QFile::permissions(target);
    if (startsAsProgram(relativePath, target))
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
    return {};
}

} // namespace

namespace update {

HTTPClass *httpClient() { return client().get(); }
bool sessionOpen() { return g_sessionOpen; }
QString lastFailure() { return g_lastFailure; }
bool lastFailureIsLocal() { return g_lastFailureLocal; }
void setSessionOpen(bool open) { g_sessionOpen = open; }

QString rootFolder()
{
    return QFileInfo(platform::programFolder()).absolutePath();
}

QString requestPath(const QString &relativePath)
{
    // Each name is sent as it is written, percent-encoded, so a name such as "%2e%2e" asks
    // the server for that very name below the folder, never for a step up. "." and ".." are
    // taken as the local target takes them (which refuses a climb above the root).
    const auto segments = [](QString text) {
        text.replace(u'\\', u'/');
        QStringList kept;
        for (const QString &segment : text.split(u'/', Qt::SkipEmptyParts)) {
            if (segment == QLatin1String(".."))
                kept.isEmpty() ? void() : kept.removeLast();
            else if (segment != QLatin1String("."))
                kept.append(segment);
        }
        return kept;
    };
    QString path;
    for (const QString &segment : segments(updateServer().txtfldrname) + segments(relativePath))
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString localTarget(const QString &relativePath, QString *why)
{
    return resolveUnderRoot(rootFolder(), relativePath, why);
}

} // namespace update

void OpenUpdateServer()
{
    if (g_sessionOpen)
        return;
    const auto &server = update::updateServer();
    client() = std::make_unique<HTTPClass>();
    client()->setField(QStringLiteral("Username"), QStringLiteral("norvix"));
    client()->setField(QStringLiteral("Password"), QStringLiteral("tolbun"));
    if (client()->OpenHTTP(server.host(), server.port(), server.user, server.pass))
        g_sessionOpen = true;
}

bool HttpGetFile(const QString &RemotePath, bool KeepBackup, const QByteArray &expectedSha256, QString *backupMade,
                 DownloadSize size)
{
    g_lastFailure.clear();
    g_lastFailureLocal = false;
    QString why;
    const QString target = update::localTarget(RemotePath, &why);
    if (target.isEmpty()) {
        g_lastFailure = QStringLiteral("the path ") + why;
        // Nothing is asked of the server for a name that would be written outside the tree.
        WriteLog(QStringLiteral("Refused ") + update::printablePath(RemotePath) + QStringLiteral(": ") + why + u'.');
        shared::setRequestFailed(true);
        return false;
    }
    OpenUpdateServer();
    if (!g_sessionOpen) {
        WriteLog(QStringLiteral("Http not open."));
        g_lastFailure = client() ? client()->errorString() : QString();
        // Callers that test the flag alone must not take an earlier success for this one.
        shared::setRequestFailed(true);
        return false;
    }
    update::downloadProgress().showWindow();
    update::HideWaitWindow hide;
    shared::setDownloadCancelled(false);
    applyLimits(*client());
    // Declared before the file: a stop signal cancels the transfer, the temporary file goes,
    // and only then does the signal end the process.
    const platform::DeferredStopSignals stopSignals([] { shared::setDownloadCancelled(true); });

    // The body goes to a fresh temporary file beside the target (see platform::OutputFile),
    // hashed on its way, and takes the target's place only when it is whole and right.
    const QStringList madeFolders = MakePath(target);
    platform::OutputFile out = platform::OutputFile::installed(target, update::rootFolder());
    if (!out.open()) {
        removeFolders(madeFolders);
        throw ConfigError(out.errorString());
    }
    const auto &server = update::updateServer();
    const QString tooLarge = QStringLiteral("the update server sent more than %1 for %2")
                                 .arg(update::sizeText(size.bytes), update::printablePath(RemotePath));
    update::BoundedSink bounded(out.device(), QFileInfo(target).absolutePath(), server.diskReserve, size.bytes, tooLarge);
    QByteArray sha256;
    {
        HashingSink sink(bounded);
        QString method = QStringLiteral("GET");
        client()->SendRequestTo(update::requestPath(RemotePath), method, sink, true);
        sha256 = sink.sha256();
    }
    g_lastFailureLocal = shared::requestFailed() && bounded.diskFull();
    if (!shared::requestFailed() && size.exact && bounded.written() != size.bytes) {
        g_lastFailure = QStringLiteral("the update server sent %1 for %2 where the update list says %3")
                            .arg(update::sizeText(bounded.written()), update::printablePath(RemotePath),
                                 update::sizeText(size.bytes));
        WriteLog(g_lastFailure);
        shared::setRequestFailed(true);
    }
    if (!shared::requestFailed() && !expectedSha256.isEmpty() && sha256 != expectedSha256.toLower()) {
        g_lastFailure = QStringLiteral("The SHA-256 of ") + QDir::toNativeSeparators(target)
            + QStringLiteral(" does not match the update list.");
        WriteLog(g_lastFailure);
        shared::setRequestFailed(true);
    }
    if (shared::requestFailed()) {
        if (g_lastFailure.isEmpty())
            g_lastFailure = client()->errorString();
        if (stopSignals.signalled())
            g_lastFailure = QStringLiteral("stopped by a signal");
        WriteLog(QStringLiteral("Request Fail"));
        out.cancel();
        removeFolders(madeFolders);
        return false;
    }
    const QFileDevice::Permissions permissions = permissionsFor(RemotePath, target);
    if (permissions)
        out.setPermissions(permissions);
    // Without a backup the old file is replaced in one step: the caller expects the fresh
    // content at the target (a script is read from it right away).
    const QString backup = KeepBackup && QFileInfo::exists(target) ? update::keepNumberedBackup(target) : QString();
    if (!out.commit()) {
        // A file that is not in place was not installed, whatever arrived.
        if (!backup.isEmpty())
            QFile::rename(backup, target);
        // The last of the file goes out at the commit: a disk that fills then is said as such.
        g_lastFailure = (update::diskFullFor(QFileInfo(target).absolutePath(), 0) ? QStringLiteral("the disk is full: ")
                                                                                 : QString())
            + QStringLiteral("Cannot replace ") + out.errorString();
        g_lastFailureLocal = true;
        WriteLog(g_lastFailure);
        shared::setRequestFailed(true);
        return false;
    }
    if (backupMade)
        *backupMade = backup;
    WriteLog(QStringLiteral("Done get. ") + QDir::toNativeSeparators(target));
    return true;
}

QString HttpGetFileDate(const QString &RemotePath)
{
    if (!g_sessionOpen) {
        WriteLog(QStringLiteral("Http not open."));
        return QString();
    }
    update::downloadProgress().showWindow();
    applyLimits(*client());
    QString method = QStringLiteral("GET");
    const QString date = client()->GetFileDate(update::requestPath(RemotePath), method, QString(), true);
    if (shared::requestFailed())
        WriteLog(QStringLiteral("Request Fail"));
    return date;
}

QStringList MakePath(const QString &Path)
{
    QDir dir;
    QStringList made;
    for (qsizetype i = Path.indexOf(u'/', 1); i >= 0; i = Path.indexOf(u'/', i + 1)) {
        const QString folder = Path.left(i);
        if (!QFileInfo(folder).isDir() && dir.mkdir(folder))
            made.append(folder);
    }
    return made;
}

QString ReadTextFile(const QString &Name)
{
    return ReadTextFileAt(platform::programFolder() + u'/' + Name);
}

QString ReadTextFileAt(const QString &path)
{
    const QStringList lines = textfile::readLinesCreating(path);
    QString text;
    for (const QString &line : lines) {
        text += textfile::trimBlanks(line);
        text += QStringLiteral("\r\n");
    }
    return text;
}
