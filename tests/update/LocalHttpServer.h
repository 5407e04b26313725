#pragma once

// The real update web server of the tests: tests/update/update_server.py started as a child
// process on 127.0.0.1 with a port the system picks, serving a temporary site root.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

class LocalHttpServer {
public:
    // Starts the server; returns false (with *error) when python3 or the script is missing.
    bool start(QString *error)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            *error = QStringLiteral("python3 not found");
            return false;
        }
        m_process.setProgram(python);
        m_process.setArguments({scriptPath(), QStringLiteral("--root"), root(), QStringLiteral("--log"), logPath()});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            *error = m_process.errorString();
            return false;
        }
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        if (!line.startsWith("PORT ")) {
            *error = QStringLiteral("no port from the server: ") + QString::fromLatin1(line + m_process.readAllStandardError());
            return false;
        }
        m_port = line.mid(5).trimmed().toInt();
        return m_port > 0;
    }

    ~LocalHttpServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    static QString scriptPath()
    {
        const QString base = qEnvironmentVariable("NORVIX_TEST_DATA", QStringLiteral(NORVIX_SOURCE_DIR "/tests"));
        return base + QStringLiteral("/update/update_server.py");
    }

    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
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

    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> list;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                list.append(QJsonDocument::fromJson(line).object());
        return list;
    }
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
    QProcess m_process;
    int m_port = 0;
};
