#pragma once

#include "site/DoctorCheck.h"

#include <QString>
#include <QStringList>

// The package's services and the program folder each one runs on.
namespace site {

// Where the package keeps the services' settings, and the folder they run on when it names none
// (the units' own Environment= line).
inline const QString PackageDefaultsFile = QStringLiteral("/etc/default/norvix-studio");
inline const QString PackageAppDir = QStringLiteral("/var/lib/norvix-studio");

// The units the package installs; the nightly update is enabled through its timer.
QStringList packageUnits();

// NORVIX_APP_DIR as the services read it from `defaultsFile` (an environment file: KEY=VALUE
// lines, # comments, values optionally quoted); PackageAppDir when the file or the key is absent.
QString serviceAppDir(const QString &defaultsFile);

enum class UnitState { Enabled, NotEnabled, Unknown };
// `systemctl is-enabled UNIT`, bounded by the check time-out; Unknown (with *why) when systemctl
// is missing or cannot answer (no systemd running).
UnitState unitState(const QString &systemctl, const QString &unit, QString *why);

// One line per enabled unit: its folder holds a connection that passes the connection checks.
// The program folder being checked (whose lines came before) is not checked twice: its result
// is `programFolderHolds`.
void runServiceChecks(const QString &programFolder, bool programFolderHolds, const QString &defaultsFile,
                      const QString &systemctl, const CheckSink &sink);

} // namespace site
