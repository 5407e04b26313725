#include "update/HttpDownload.h"

#include "app/SharedState.h"
#include "config/ConfigError.h"
#include "config/WriteLog.h"
#include "config/TextFile.h"
#include "platform/ProgramFolder.h"
#include "update/DownloadProgress.h"
#include "update/HTTPClass.h"
#include "update/ManifestPath.h"
#include "update/ProgramUpdate.h"
#include "app/ModuleCatalogue.h"
#include "update/UpdateServerSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<HTTPClass> &client()
{
    static std::unique_ptr<HTTPClass> c;
    return c;
}
bool g_sessionOpen = false;
QString g_lastFailure;

QString withoutLeadingSeparators(QString path)
{
    path.replace(u'\\', u'/');
    qsizetype i = 0;
    while (i < path.size() && path.at(i) == u'/')
        ++i;
    return path.mid(i);
}

// The SHA-256 of a file, in lower-case hexadecimal; empty when it cannot be read.
QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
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
void setSessionOpen(bool open) { g_sessionOpen = open; }

QString rootFolder()
{
    return QFileInfo(platform::programFolder()).absolutePath();
}

QString requestPath(const QString &relativePath)
{
    QString folder = updateServer().txtfldrname;
    folder.replace(u'\\', u'/');
    while (folder.endsWith(u'/'))
        folder.chop(1);
    while (folder.startsWith(u'/'))
        folder.remove(0, 1);
    const QString rel = withoutLeadingSeparators(relativePath);
    return folder.isEmpty() ? u'/' + rel : u'/' + folder + u'/' + rel;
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

bool HttpGetFile(const QString &RemotePath, bool KeepBackup, const QByteArray &expectedSha256, QString *backupMade)
{
    g_lastFailure.clear();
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

    const QString temporary = target + QStringLiteral(" - new");
    MakePath(target);
    {
        // A temporary file left by an earlier run is overwritten, never appended to.
        QFile out(temporary);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ConfigError(out.errorString());
        QString method = QStringLiteral("GET");
        client()->SendRequestTo(update::requestPath(RemotePath), method, out, true);
        if (!out.flush())
            shared::setRequestFailed(true);
        out.close();
    }
    if (!shared::requestFailed() && !expectedSha256.isEmpty() && sha256Of(temporary) != expectedSha256.toLower()) {
        g_lastFailure = QStringLiteral("The SHA-256 of ") + QDir::toNativeSeparators(target)
            + QStringLiteral(" does not match the update list.");
        WriteLog(g_lastFailure);
        shared::setRequestFailed(true);
    }
    if (shared::requestFailed()) {
        if (g_lastFailure.isEmpty())
            g_lastFailure = client()->errorString();
        WriteLog(QStringLiteral("Request Fail"));
        QFile::remove(temporary);
        return false;
    }
    const QFileDevice::Permissions permissions = permissionsFor(RemotePath, target);
    if (permissions)
        QFile::setPermissions(temporary, permissions);
    if (QFileInfo::exists(target)) {
        if (KeepBackup) {
            int n = 1;
            while (QFileInfo::exists(target + QString::number(n)))
                ++n;
            if (QFile::rename(target, target + QString::number(n)) && backupMade)
                *backupMade = target + QString::number(n);
        } else {
            // The caller expects the fresh content at the target (a script is read from it
            // right away), so the old file goes.
            QFile::remove(target);
        }
    }
    if (!QFile::rename(temporary, target)) {
        // A file that is not in place was not installed, whatever arrived.
        g_lastFailure = QStringLiteral("Cannot replace ") + QDir::toNativeSeparators(target);
        WriteLog(g_lastFailure);
        QFile::remove(temporary);
        shared::setRequestFailed(true);
        return false;
    }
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
    QString method = QStringLiteral("GET");
    const QString date = client()->GetFileDate(update::requestPath(RemotePath), method, QString(), true);
    if (shared::requestFailed())
        WriteLog(QStringLiteral("Request Fail"));
    return date;
}

void MakePath(const QString &Path)
{
    QDir dir;
    for (qsizetype i = Path.indexOf(u'/', 1); i >= 0; i = Path.indexOf(u'/', i + 1))
        dir.mkdir(Path.left(i));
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
