#pragma once

// A stand-in for SQL Server that FreeTDS logs in to: tests/db/odbc/tds_server.py started as a
// child process on 127.0.0.1, recording what the driver sent with its login.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

class TdsServerDouble {
public:
    // mode: "refuse-login" or "silent-on-transaction" (see the script).
    bool start(const QString &mode, QString *error)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            *error = QStringLiteral("python3 not found");
            return false;
        }
        const QString base = qEnvironmentVariable("NORVIX_TEST_DATA", QStringLiteral(NORVIX_SOURCE_DIR "/tests"));
        m_process.setProgram(python);
        m_process.setArguments({base + QStringLiteral("/db/odbc/tds_server.py"), QStringLiteral("--mode"), mode,
                                QStringLiteral("--log"), logPath()});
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

    ~TdsServerDouble()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    QString logPath() const { return m_dir.filePath(QStringLiteral("logins.log")); }

    // The logins received, oldest first: {"user", "password", "database"}.
    QList<QJsonObject> logins() const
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

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
