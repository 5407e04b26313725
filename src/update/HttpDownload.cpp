#include "update/HttpDownload.h"

#include "app/SharedState.h"
#include "config/ConfigError.h"
#include "config/WriteLog.h"
#include "config/TextFile.h"
#include "platform/ProgramFolder.h"
#include "update/DownloadProgress.h"
#include "update/HTTPClass.h"
#include "update/UpdateServerSettings.h"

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

QString withoutLeadingSeparators(QString path)
{
    path.replace(u'\\', u'/');
    qsizetype i = 0;
    while (i < path.size() && path.at(i) == u'/')
        ++i;
    return path.mid(i);
}

// Keeps the wait window hidden again on every way out of a download.
struct HideWaitWindow {
    ~HideWaitWindow() { update::downloadProgress().hideWindow(); }
};

} // namespace

namespace update {

HTTPClass *httpClient() { return client().get(); }
bool sessionOpen() { return g_sessionOpen; }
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

QString localTarget(const QString &relativePath)
{
    return rootFolder() + u'/' + withoutLeadingSeparators(relativePath);
}

bool insideRoot(const QString &relativePath)
{
    const QString root = QDir::cleanPath(rootFolder());
    const QString target = QDir::cleanPath(localTarget(relativePath));
    return target.startsWith(root + u'/') && target.size() > root.size() + 1;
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

void HttpGetFile(const QString &RemotePath, bool KeepBackup)
{
    if (!update::insideRoot(RemotePath)) {
        WriteLog(RemotePath + QStringLiteral(" is outside the installation folder."));
        shared::setRequestFailed(true);
        return;
    }
    OpenUpdateServer();
    if (!g_sessionOpen) {
        WriteLog(QStringLiteral("Http not open."));
        return;
    }
    update::downloadProgress().showWindow();
    HideWaitWindow hide;
    shared::setDownloadCancelled(false);

    const QString target = update::localTarget(RemotePath);
    const QString temporary = target + QStringLiteral(" - new");
    MakePath(target);
    {
        // A temporary file left by an earlier run is overwritten, never appended to.
        QFile out(temporary);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ConfigError(out.errorString());
        QString method = QStringLiteral("GET");
        client()->SendRequestTo(update::requestPath(RemotePath), method, out, true);
        out.close();
    }
    if (shared::requestFailed()) {
        WriteLog(QStringLiteral("Request Fail"));
        QFile::remove(temporary);
        return;
    }
    const bool replacing = QFileInfo::exists(target);
    const QFileDevice::Permissions permissions = replacing ? QFile::permissions(target) : QFileDevice::Permissions();
    if (replacing) {
        if (KeepBackup) {
            int n = 1;
            while (QFileInfo::exists(target + QString::number(n)))
                ++n;
            QFile::rename(target, target + QString::number(n));
        } else {
            // The caller expects the fresh content at the target (a script is read from it
            // right away), so the old file goes.
            QFile::remove(target);
        }
    }
    QFile::rename(temporary, target);
    if (replacing)
        QFile::setPermissions(target, permissions);
    WriteLog(QStringLiteral("Done get. ") + QDir::toNativeSeparators(target));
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
    const QStringList lines = textfile::readLinesCreating(platform::programFolder() + u'/' + Name);
    QString text;
    for (const QString &line : lines) {
        text += textfile::trimBlanks(line);
        text += QStringLiteral("\r\n");
    }
    return text;
}
