#pragma once

#include "site/DoctorCheck.h"

#include <QString>

// The update server as this site reaches it: the web server the program files and the update
// list come from, and the SQL Server whose script store the nightly update copies from.
namespace site {

// The lines update-setting, update-manifest (and its signature when the program folder holds
// update-key.pub), update-database, in this order. The web server is the program's
// (update::updateServer()); `databaseHost` is the "UpdateServer" setting, empty when it was
// never set.
void runUpdateServerChecks(const QString &programFolder, const QString &databaseHost, const CheckSink &sink);

// The most of a response the doctor reads before it counts the server as answering.
constexpr qint64 MaxManifestBytes = 64 * 1024 * 1024;

} // namespace site
