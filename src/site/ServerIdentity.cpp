/*
 * Describes what an open connection reached, for the doctor's server line. On the embedded engine
 * no query is sent; SQL Server answers one query whose four columns become name, version and
 * database.
 */
#include "site/ServerIdentity.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"

#include <sqlite3.h>

namespace site {

ServerIdentity identify(db::Connection &c)
{
    if (c.isEmbedded()) {
        // The folder comes from the parsed connection string, not from the engine.
        const QString folder = db::ConnectionString::parse(c.connectionString()).embeddedFolder();
        return {QStringLiteral("embedded engine in %1").arg(folder),
                QStringLiteral("SQLite %1").arg(QString::fromLatin1(sqlite3_libversion())), c.defaultDatabase()};
    }
    const db::ResultSet rs = c.query(ServerIdentitySql);
    // No row gives an empty name and version, with the connection's own current database.
    if (rs.rows.isEmpty())
        return {QString(), QString(), c.defaultDatabase()};
    const db::Row &row = rs.rows.first();
    // The edition is appended in parentheses only when it is not empty: "SQL Server <version>
    // (<edition>)".
    const QString edition = row.value(2).toString();
    return {row.value(0).toString(),
            QStringLiteral("SQL Server %1").arg(row.value(1).toString()) + (edition.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(edition)),
            row.value(3).toString()};
}

} // namespace site
