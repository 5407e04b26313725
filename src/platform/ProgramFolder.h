#pragma once

#include <QString>

namespace platform {

// The program's own folder: DBServer.txt, InstalledUpdates.txt, updates.txt, jobs/ and
// updatescripts/ live here. It is the executable's folder unless `--app-dir DIR` chose
// another one.
QString programFolder();

// An empty folder goes back to the executable's folder. The path is kept absolute and
// without a trailing separator, so callers can join with "/".
void setProgramFolder(const QString &folder);

} // namespace platform
