#pragma once

// An installation tree of its own for each test: <root>/launcher is the program folder, the
// update server's folder is "apps", the log and the dialogs are captured, and a fresh session
// is opened on the next download.

#include "LocalHttpServer.h"
#include "app/SharedState.h"
#include "config/SiteFixture.h"
#include "config/WriteLog.h"
#include "platform/ProgramFolder.h"
#include "update/HttpDownload.h"
#include "update/UpdateServerSettings.h"

#include <QTcpServer>

class UpdateFixture {
public:
    explicit UpdateFixture(const LocalHttpServer &server)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("launcher"));
        platform::setProgramFolder(m_dir.filePath(QStringLiteral("launcher")));
        platform::setDialogs(&dialogs);
        setLogViewProvider([this] { return &log; });
        shared::resetSharedStateForTests();
        shared::setDownloadCancelled(false);
        shared::setRequestFailed(false);
        update::updateServer() = update::UpdateServerSettings{};
        update::updateServer().txtip = server.address();
        update::setSessionOpen(false);
        server.clearRequests();
    }
    ~UpdateFixture()
    {
        update::setSessionOpen(false);
        shared::resetSharedStateForTests();
        setLogViewProvider(nullptr);
        platform::setDialogs(nullptr);
        platform::setProgramFolder(QString());
    }

    QString root() const { return m_dir.path(); }
    QString programFolder() const { return m_dir.filePath(QStringLiteral("launcher")); }
    QString local(const QString &relative) const { return root() + u'/' + relative; }

    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A DBServer.txt for an embedded server in <root>/db with an empty database "password".
    QString useEmbeddedDatabase()
    {
        const QString dbFolder = m_dir.filePath(QStringLiteral("db"));
        QDir().mkpath(dbFolder);
        QFile f(dbFolder + QStringLiteral("/password.sqlite"));
        f.open(QIODevice::WriteOnly);
        f.close();
        SaveDBServer(programFolder(), QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=password").arg(dbFolder));
        return dbFolder;
    }

    // A port on which nothing listens.
    static int closedPort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        return s.serverPort();
    }

    platform::ScriptedDialogs dialogs;
    CapturedLog log;

private:
    QTemporaryDir m_dir;
};
