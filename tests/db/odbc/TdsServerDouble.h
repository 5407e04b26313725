#pragma once

// A stand-in for SQL Server that FreeTDS logs in to: tests/db/odbc/tds_server.py started as a
// child process on 127.0.0.1, recording what the driver sent with its login.

#include "ScriptServerProcess.h"

#include <QTemporaryDir>

class TdsServerDouble {
public:
    // mode: "refuse-login", "answer-batches", "silent-on-transaction" or "nocount" (see the script).
    bool start(const QString &mode, QString *error)
    {
        return m_server.start(QStringLiteral("db/odbc/tds_server.py"),
                              {QStringLiteral("--mode"), mode, QStringLiteral("--log"), logPath()}, error);
    }

    int port() const { return m_server.port(); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("received.log")); }

    // What the server received, oldest first: each login ({"user", "password", "database"})
    // and each parameterised statement ({"params"}).
    QList<QJsonObject> received() const { return ScriptServerProcess::readJsonLines(logPath()); }

private:
    QTemporaryDir m_dir;
    ScriptServerProcess m_server;
};
