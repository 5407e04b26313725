#pragma once

// A temporary site served by the tests' update web server (tests/update/update_server.py):
// the benchmark writes its files below dir/site, then starts the server on it.

#include "ScriptServerProcess.h"

#include <QTemporaryDir>

namespace bench {

struct UpdateServerSite {
    QTemporaryDir dir;
    ScriptServerProcess server;
    QString address;   // "127.0.0.1:<port>" once the server runs, empty when it did not start
    QString error;     // why it did not start

    void startServer()
    {
        if (server.start(QStringLiteral("update/update_server.py"), {QStringLiteral("--root"), dir.filePath(QStringLiteral("site"))},
                         &error))
            address = QStringLiteral("127.0.0.1:%1").arg(server.port());
    }
};

} // namespace bench
