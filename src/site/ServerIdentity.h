#pragma once

#include <QString>

namespace db { class Connection; }

namespace site {

// What an open connection reached: the server's name, its version and the current database.
struct ServerIdentity {
    QString name;
    QString version;
    QString database;
};

// SQL Server answers one query (ServerIdentitySql); the embedded engine is described by its
// folder and the SQLite library's version. Throws the driver's error.
ServerIdentity identify(db::Connection &c);

inline const QString ServerIdentitySql = QStringLiteral(
    "SELECT CAST(SERVERPROPERTY('ServerName') AS nvarchar(256)) AS ServerName, "
    "CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128)) AS ProductVersion, "
    "CAST(SERVERPROPERTY('Edition') AS nvarchar(128)) AS Edition, DB_NAME() AS DatabaseName");

} // namespace site
