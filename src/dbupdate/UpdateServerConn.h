#pragma once

#include <QString>
#include <functional>

namespace db { class Connection; }

// The second connection of the program, to the update server's SQL Server. It is made on
// first use and lives for the whole run, beside the shared connection.
db::Connection &UpdateServerConn();

// The connection string for the host typed in txtUpdateServer. A host of the form
// "embedded:<folder>" reaches an update server kept on the embedded engine.
QString updateServerConnectionString(const QString &host);

// cmdConnectDB: closes the connection when open and opens it again for `host`. Logs
// "Connected to update server." or, on any error, "Cannot connect to update server. " followed by
// the host and the driver's reason.
bool connectUpdateServer(db::Connection &conn, const QString &host, const std::function<void(const QString &)> &log);
