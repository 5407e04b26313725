#pragma once

#include <QString>

// The sample hospital as a program folder: DIR/db holds its embedded databases and
// DIR/DBServer.txt the enciphered connection string to them. Nothing is touched when DIR is
// already a demo site, so the operator's changes survive the next start. For this run the
// "UpdateServer" setting reads as the demo's own Updates store (nothing is stored, so each
// demo site keeps to its own) unless the operator chose a server.
namespace demo {

QString connectionString(const QString &dir);
// Returns false (with a reason) when the site could not be created.
bool ensureSite(const QString &dir, QString *error);

} // namespace demo
