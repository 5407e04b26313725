#pragma once

#include "db/ConnectionString.h"

#include <QString>
#include <QStringList>

namespace db::odbc {

// What the machine offers for reaching SQL Server over ODBC; gathered once by the driver and
// passed in so that the translation itself stays a pure function.
struct OdbcPlatform {
    bool windows = false;
    QStringList installedDrivers;   // names registered with the driver manager
    QString freeTdsLibrary;         // path of libtdsodbc.so when FreeTDS is not registered
    QString freeTdsVersion;         // "1.3.17" as the library names itself; empty when unknown
};

// Translates a stored connection string (PROVIDER=SQLOLEDB;Server=host;uid=...;pwd=...;database=...)
// into the connection string of the ODBC driver that reaches SQL Server on this platform.
// A string that already names an ODBC Driver or DSN is passed on as it stands (re-quoted).
// FreeTDS is given the command time-out (`Timeout=`), the only bound it puts on commit, rollback
// and the switch of autocommit; a value of 0 waits without end.
// Throws DbError when no SQL Server driver is available.
QString translateConnectionString(const ConnectionString &cs, const OdbcPlatform &platform, int commandTimeoutSeconds);

// "key=value" with the value brace-quoted when ODBC needs it (blanks at either end, ; { } =),
// a closing brace inside doubled.
QString odbcPair(const QString &key, const QString &value);

// "key=value" as the given FreeTDS version reads it. Before 1.4 FreeTDS ends a braced value at
// the first "};" and keeps a doubled brace doubled, so a value holding a closing brace is
// written without braces when it can be, else braced as it stands; a value holding "};"
// cannot reach it at all (DbError naming the key). An unknown version is taken to read ODBC's
// own form.
QString freeTdsPair(const QString &key, const QString &value, const QString &version);

// The version FreeTDS names itself with inside its library ("freetds v1.3.17" -> "1.3.17"),
// or an empty string.
QString freeTdsVersionOf(const QString &libraryPath);

// The platform as found on this machine.
OdbcPlatform currentPlatform(const QStringList &installedDrivers);

} // namespace db::odbc
