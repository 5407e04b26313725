/*
 * Runs the doctor's connection checks for a program folder in a fixed order, sending each result
 * to a sink. The order is the DBServer.txt file, the ODBC driver its string needs, opening the
 * connection, then every check from databaseChecks(). The connection string read by the first
 * check feeds the later ones. A failure stops the run, and every check not yet tried is reported
 * as skipped with the reason. checkOdbcDriver can also be called on its own with a list of
 * registered drivers.
 */
#include "site/ConnectionChecks.h"

#include "site/ConnectionForm.h"
#include "site/DatabaseChecks.h"

#include "config/ConfigError.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcDriver.h"

#include <QFileInfo>

namespace site {

namespace {

// %1 is the folder being checked, so the advice repeats the same --app-dir.
const QString SetAgain = QStringLiteral("norvix-studio --app-dir %1 connection --set");

// Fills *connectionString only once the file deciphers. Each failure carries the command that
// writes the file again.
CheckResult checkConnectionFile(const QString &folder, QString *connectionString)
{
    const QString path = folder + QStringLiteral("/DBServer.txt");
    const QString setIt = SetAgain.arg(folder);
    // A missing file and an unreadable one are told apart, because the advice differs: write the
    // file, or fix who may read it.
    if (!QFileInfo(path).isFile())
        return failed(QStringLiteral("%1 is missing").arg(path), QStringLiteral("write it: ") + setIt);
    if (!QFileInfo(path).isReadable())
        return failed(QStringLiteral("%1 is not readable by this user").arg(path),
                      QStringLiteral("write it again with %1 (owner and group %2 may read it), or run as its owner")
                          .arg(setIt, QStringLiteral("norvix")));
    try {
        *connectionString = StoredConnectionString(folder);
    } catch (const std::exception &e) {
        return failed(QStringLiteral("%1 does not decipher: %2").arg(path, db::errorDescription(e)),
                      QStringLiteral("it was altered or made by another program; write it again: ") + setIt);
    }
    const QString problem = connectionFormProblem(*connectionString);
    if (!problem.isEmpty())
        return failed(QStringLiteral("%1: %2").arg(path, problem), QStringLiteral("write it again: ") + setIt);
    // The passing line shows the string with its password masked.
    return passed(QStringLiteral("%1: %2").arg(path, maskedConnectionString(*connectionString)));
}


} // namespace

CheckResult checkOdbcDriver(const QString &connectionString, const QStringList &registeredDrivers)
{
    const db::ConnectionString cs = db::ConnectionString::parse(connectionString);
    // A string for the embedded engine needs no driver at all.
    if (!cs.embeddedFolder().isNull())
        return passed(QStringLiteral("none needed: the embedded engine"));
    const QString named = cs.value({"Driver"});
    if (!named.isEmpty()) {
        // Braces are stripped before comparing, so Driver={FreeTDS} is looked up as FreeTDS,
        // ignoring case. It is also accepted when it names a library file that exists.
        const QString bare = QString(named).remove(u'{').remove(u'}');
        if (registeredDrivers.contains(bare, Qt::CaseInsensitive) || QFileInfo(bare).isFile())
            return passed(QStringLiteral("%1 (named by the connection string)").arg(bare));
        return failed(QStringLiteral("the driver %1 that the connection string names is not installed").arg(bare),
                      QStringLiteral("install it, or leave Driver= out to use FreeTDS (apt-get install tdsodbc)"));
    }
    try {
        const db::odbc::OdbcPlatform platform = db::odbc::currentPlatform(registeredDrivers);
        // The result is not kept: the call is made so that a string that cannot be translated for
        // this platform throws into the catch below.
        db::odbc::translateConnectionString(cs, platform, CheckTimeoutSeconds);
        if (platform.windows || registeredDrivers.contains(QStringLiteral("FreeTDS"), Qt::CaseInsensitive))
            return passed(QStringLiteral("registered SQL Server driver"));
        return passed(QStringLiteral("FreeTDS %1 (%2)").arg(platform.freeTdsVersion, platform.freeTdsLibrary));
    } catch (const std::exception &e) {
        return failed(db::errorDescription(e), QStringLiteral("install the FreeTDS ODBC driver: apt-get install tdsodbc unixodbc"));
    }
}

bool runConnectionChecks(const QString &programFolder, const CheckSink &sink)
{
    // A single failing line keeps allHold false, while the run still sends every line to the sink.
    bool allHold = true;
    const auto report = [&](const CheckResult &r) {
        allHold = allHold && r.holds();
        sink(r);
    };
    using FolderCheck = NamedCheck<>;
    // These two run nothing here; they only label the results computed below and the skipped
    // lines.
    const FolderCheck fileCheck{"connection-file", "connection file", nullptr};
    const FolderCheck driverCheck{"odbc-driver", "ODBC driver", nullptr};
    const QList<DatabaseCheck> &later = databaseChecks();
    // Reports the given folder checks, and the database checks from the given index on, as
    // skipped, so each check still appears once.
    const auto skipRest = [&](const QList<FolderCheck> &folderChecks, qsizetype fromDatabaseCheck, const QString &because) {
        for (const FolderCheck &c : folderChecks)
            report(c.skipped(because));
        for (qsizetype i = fromDatabaseCheck; i < later.size(); ++i)
            report(later.at(i).skipped(because));
    };

    QString connectionString;
    const CheckResult file = fileCheck.named(checkConnectionFile(programFolder, &connectionString));
    report(file);
    if (!file.holds()) {
        skipRest({driverCheck}, 0, QStringLiteral("needs the connection file"));
        return false;
    }
    const CheckResult driver = driverCheck.named(checkOdbcDriver(connectionString, db::OdbcDriver::registeredDrivers()));
    report(driver);
    if (!driver.holds()) {
        skipRest({}, 0, QStringLiteral("needs the ODBC driver"));
        return false;
    }

    db::Connection c;
    c.setCommandTimeout(CheckTimeoutSeconds);
    try {
        c.open(connectionString);
    } catch (const std::exception &e) {
        // A failed open is reported under the first database check's name, and only the checks
        // after it are skipped. For example, with four database checks every run reports six
        // lines, whichever step fails.
        report(later.first().named(failed(db::connectionFailure(connectionString, db::errorDescription(e)),
                                          QStringLiteral("check Server=, uid= and pwd= (connection --show), that the server "
                                                         "accepts TCP connections (port 1433) and the login is enabled"))));
        skipRest({}, 1, QStringLiteral("needs a connection to the server"));
        return false;
    }
    for (const DatabaseCheck &check : later)
        report(check(c));
    return allHold;
}

} // namespace site
