#pragma once

// The real update web server of the tests: tests/update/update_server.py started as a child
// process on 127.0.0.1 with a port the system picks, serving a temporary site root.

#include "ScriptServerProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

class LocalHttpServer {
public:
    // Starts the server; returns false (with *error) when python3 or the script is missing.
    bool start(QString *error)
    {
        return m_server.start(QStringLiteral("update/update_server.py"),
                              {QStringLiteral("--root"), root(), QStringLiteral("--log"), logPath()}, error);
    }

    int port() const { return m_server.port(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    // The site root that the server serves: "apps/launcher/updates.txt" and so on.
    QString root() const { return m_dir.filePath(QStringLiteral("site")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("requests.log")); }

    // Writes a file below the site root, creating its folders.
    void put(const QString &relative, const QByteArray &content) const
    {
        const QString path = root() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }

    QList<QJsonObject> requests() const { return ScriptServerProcess::readJsonLines(logPath()); }
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const QJsonObject &r : requests())
            paths.append(r.value(QStringLiteral("path")).toString());
        return paths;
    }
    void clearRequests() const { QFile::remove(logPath()); }

private:
    QTemporaryDir m_dir;
    ScriptServerProcess m_server;
};
