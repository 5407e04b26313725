/*
 * Picks the driver kind from the connection string: an embedded folder gives the embedded engine,
 * anything else ODBC.
 */
#include "db/Driver.h"
#include "db/embedded/EmbeddedDriver.h"
#include "db/odbc/OdbcDriver.h"

namespace db {

std::unique_ptr<Driver> createDriver(const ConnectionString &cs)
{
    if (!cs.embeddedFolder().isNull())
        return std::make_unique<EmbeddedDriver>();
    return std::make_unique<OdbcDriver>();
}

} // namespace db
