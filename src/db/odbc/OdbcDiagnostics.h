#pragma once

#include "db/odbc/OdbcApi.h"

#include <QString>
#include <QStringList>

namespace db::odbc {

struct DiagRecord {
    QString state;      // SQLSTATE, five characters
    int nativeError = 0;
    QString message;    // without the driver-manager and driver prefixes
};

// All diagnostic records of a handle.
QList<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// "[unixODBC][FreeTDS][SQL Server]Invalid object name 'x'." -> "Invalid object name 'x'."
QString stripPrefixes(const QString &message);

// The text an error carries: the messages of the records, warnings (class 01) left out when
// a real error is among them, one per line.
QString errorText(const QList<DiagRecord> &records);

// Throws DbError with the handle's diagnostics when rc is an error; `what` names the step
// for the rare call that fails without a record.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char *what);

} // namespace db::odbc
