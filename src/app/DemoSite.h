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
// A demo site opened as a program folder (--app-dir DIR, the headless commands) keeps to its
// own Updates store too, as `demo DIR` does; any other folder is left as it is.
void useOwnStoreWhenDemo(const QString &programFolder);

} // namespace demo
