#pragma once

#include "site/DoctorCheck.h"

#include <QString>

// A program folder's stored connection, from the file to the database: the connection file
// (present, readable, deciphers, well formed), the ODBC driver it needs, then every database
// check on the connection it opens. A check that cannot be tried because one before it failed
// is reported as skipped.
namespace site {

// Reports each line to `sink`; true when all of them hold.
bool runConnectionChecks(const QString &programFolder, const CheckSink &sink);

// The line for the ODBC driver that a stored connection string needs. `registeredDrivers` are
// the names the driver manager knows.
CheckResult checkOdbcDriver(const QString &connectionString, const QStringList &registeredDrivers);

} // namespace site
