#include "dbupdate/UpdateServerConn.h"

#include "db/Connection.h"
#include "db/DbError.h"

db::Connection &UpdateServerConn()
{
    static db::Connection conn;
    return conn;
}

QString updateServerConnectionString(const QString &host)
{
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=") + host
        + QStringLiteral(";uid=sa;pwd=silverpine@748;database=PASSWORD");
}

bool connectUpdateServer(db::Connection &conn, const QString &host, const std::function<void(const QString &)> &log)
{
    try {
        if (conn.isOpen())
            conn.close();
        conn.open(updateServerConnectionString(host));
    } catch (const std::exception &e) {
        // The message stays the first words (operators and scripts look for it); the host and
        // the driver's reason follow, so the log says what to put right.
        if (log)
            log(QStringLiteral("Cannot connect to update server. ") + host + QStringLiteral(": ") + db::errorDescription(e));
        return false;
    }
    if (log)
        log(QStringLiteral("Connected to update server."));
    return true;
}
