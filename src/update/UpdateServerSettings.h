#pragma once

#include <QString>

// Where program files and scripts are fetched from: the server fields of the admin window.
// The admin window owns and shows them; everything else reads them at the moment of use.
namespace update {

struct UpdateServerSettings {
    QString txtip = DefaultHost;              // "host" or "host:port"
    QString user = QStringLiteral("norvix");
    QString pass = QStringLiteral("tolbun");
    QString txtfldrname = QStringLiteral("apps");   // server folder below the site root

    // What the server may make a workstation do. A transfer bringing fewer than lowSpeedLimit
    // bytes a second on average over lowSpeedTime seconds is given up (0 turns that off).
    qint64 lowSpeedLimit = 1024;
    int lowSpeedTime = 60;
    qint64 manifestLimit = qint64(16) * 1024 * 1024;   // the largest update list taken
    qint64 diskReserve = qint64(256) * 1024 * 1024;    // free space a download must leave on its disk

    // The host name a site gives its update server in its own name service.
    static inline const QString DefaultHost = QStringLiteral("norvixupdate");

    // txtip split into host and port; the port is 80 when txtip names none.
    QString host() const;
    int port() const;
};

// The one instance of the running program.
UpdateServerSettings &updateServer();

// Where the administrator changes the update server; said wherever it cannot be reached.
inline const QString WhereServerIsSet =
    QStringLiteral("The update server is set in Admin Tools, Settings, Update Server (double-click it for IP Server, then Connect).");

} // namespace update
