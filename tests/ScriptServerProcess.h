#pragma once

// A test server written in Python, started as a child process from the tests folder: it prints
// "PORT <n>" once it listens on 127.0.0.1 and logs what it received as JSON lines.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

class ScriptServerProcess {
public:
    // `script` is a path below the tests folder ("update/update_server.py"). Returns false (with
    // *error) when python3 or the script is missing or the server names no port.
    bool start(const QString &script, const QStringList &arguments, QString *error)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            *error = QStringLiteral("python3 not found");
            return false;
        }
        const QString base = qEnvironmentVariable("NORVIX_TEST_DATA", QStringLiteral(NORVIX_SOURCE_DIR "/tests"));
        m_process.setProgram(python);
        m_process.setArguments(QStringList{base + u'/' + script} + arguments);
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

    ~ScriptServerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }

    // The objects of a JSON-lines log, oldest first; none when it does not exist.
    static QList<QJsonObject> readJsonLines(const QString &path)
    {
        QList<QJsonObject> list;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                list.append(QJsonDocument::fromJson(line).object());
        return list;
    }

private:
    QProcess m_process;
    int m_port = 0;
};
