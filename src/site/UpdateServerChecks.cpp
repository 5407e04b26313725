/*
 * Checks the update server as this site reaches it, in three lines: whether the UpdateServer
 * setting is set, whether the program's web server serves the update list (and its signature when
 * the folder holds update-key.pub), and whether the SQL Server the setting names answers a query
 * on its update table. Responses are written into a counting device that keeps nothing and refuses
 * data past MaxManifestBytes. Each check returns a passed or failed result, and
 * runUpdateServerChecks names it before handing it to the sink.
 */
#include "site/UpdateServerChecks.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "dbupdate/UpdateServerConn.h"
#include "update/HTTPClass.h"
#include "update/HttpDownload.h"
#include "update/UpdateServerSettings.h"

#include <QFileInfo>
#include <QIODevice>

namespace site {

namespace {

// Counts what arrives and keeps none of it; refuses more than the bound, which ends the transfer.
class CountingSink : public QIODevice {
public:
    // Opened write-only at construction so the HTTP client can write into it at once; reading
    // always fails.
    CountingSink() { open(QIODevice::WriteOnly); }
    qint64 received = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        // With 60 MB already received, a 5 MB chunk would pass 64 MB and is refused, so a server
        // that sends without end cannot keep the check running past the bound.
        if (received + len > MaxManifestBytes)
            return -1;
        received += len;
        return len;
    }
};

const QString ManifestPath = QStringLiteral("launcher/updates.txt");
const QString SignaturePath = QStringLiteral("launcher/updates.txt.sig");

CheckResult checkSetting(const QString &databaseHost)
{
    // A blank or whitespace-only host counts as not set; any other value is reported as given.
    if (databaseHost.trimmed().isEmpty())
        return failed(QStringLiteral("the setting UpdateServer (section Connection) is not set for this user: the nightly update "
                                     "looks for the update server under its default name"),
                      QStringLiteral("type the host into the DB Update window's update server box as the user the services run "
                                     "as, or give db-update --update-server HOST"));
    return passed(QStringLiteral("UpdateServer = %1").arg(databaseHost));
}

CheckResult checkManifest(const QString &programFolder)
{
    const update::UpdateServerSettings &where = update::updateServer();
    const QString remedy = QStringLiteral("check the server's address and folder (--server, --folder) and that its web server "
                                          "serves %1");
    HTTPClass http;
    // The client's time-out is in milliseconds, hence the scaling.
    http.setTransferTimeout(CheckTimeoutSeconds * 1000);
    http.setField(QStringLiteral("Username"), where.user);
    http.setField(QStringLiteral("Password"), where.pass);
    const QString manifest = update::requestPath(ManifestPath);
    // Used only in messages; the requests below go by path over the session OpenHTTP opens.
    const QString url = QStringLiteral("http://%1%2").arg(where.txtip, manifest);
    if (!http.OpenHTTP(where.host(), where.port(), where.user, where.pass))
        return failed(QStringLiteral("%1 cannot be reached: %2").arg(where.txtip, http.errorString()), remedy.arg(url));
    QStringList fetched;
    QStringList paths{manifest};
    // The signature is fetched only when this folder holds the public key, and always after the
    // list itself.
    const bool signedLists = QFileInfo::exists(programFolder + QStringLiteral("/update-key.pub"));
    if (signedLists)
        paths << update::requestPath(SignaturePath);
    for (const QString &path : paths) {
        CountingSink sink;
        QString method = QStringLiteral("GET");
        // The first path that fails ends the check, and the remedy depends on whether the list or
        // its signature failed.
        if (!http.SendRequestTo(path, method, sink))
            return failed(QStringLiteral("http://%1%2: %3").arg(where.txtip, path, http.errorString()),
                          path == manifest ? remedy.arg(url)
                                           : QStringLiteral("this folder holds update-key.pub, so the list must be signed: "
                                                            "publish updates.txt.sig beside updates.txt"));
        fetched << QStringLiteral("%1 (%2 bytes)").arg(path).arg(sink.received);
    }
    return passed(QStringLiteral("http://%1 serves %2").arg(where.txtip, fetched.join(QStringLiteral(" and "))));
}

CheckResult checkDatabase(const QString &databaseHost)
{
    // Without the setting there is no host to try, so the line is Skipped rather than failed.
    if (databaseHost.trimmed().isEmpty())
        return {QString(), QString(), CheckStatus::Skipped, QStringLiteral("needs the UpdateServer setting"), QString()};
    db::Connection c;
    c.setCommandTimeout(CheckTimeoutSeconds);
    const QString cs = updateServerConnectionString(databaseHost);
    try {
        c.open(cs);
        // TOP 0 returns no rows, so the query only proves the login reaches the table and that
        // these three columns exist.
        c.execute(QStringLiteral("SELECT TOP 0 ID, Version, Script FROM UPDATES..DBUpdates"));
    } catch (const std::exception &e) {
        return failed(db::connectionFailure(cs, db::errorDescription(e)),
                      QStringLiteral("check the UpdateServer setting and that the update server's SQL Server accepts the "
                                     "program's login and holds the Updates store"));
    }
    // Only the server part of the connection string is shown.
    return passed(QStringLiteral("%1: UPDATES..DBUpdates").arg(db::ConnectionString::parse(cs).server()));
}

} // namespace

void runUpdateServerChecks(const QString &programFolder, const QString &databaseHost, const CheckSink &sink)
{
    using Check = NamedCheck<>;
    sink(Check{"update-setting", "update server setting", nullptr}.named(checkSetting(databaseHost)));
    sink(Check{"update-manifest", "update web server", nullptr}.named(checkManifest(programFolder)));
    sink(Check{"update-database", "update server database", nullptr}.named(checkDatabase(databaseHost)));
}

} // namespace site
