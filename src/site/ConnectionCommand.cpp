/*
 * Implements the connection command. --set reads a connection string from standard input, checks
 * its form, optionally connects with it, and stores it in DBServer.txt. --show prints the stored
 * string with its password masked. --test connects and prints what the server says about itself.
 * Each handler returns 0 on success or 1 with the reason written to err, and bad flags give the
 * usage and 2.
 */
#include "site/SiteCommands.h"

#include "site/ConnectionForm.h"
#include "site/DoctorCheck.h"
#include "site/SecretInput.h"
#include "site/ServerIdentity.h"

#include "app/CommandLine.h"
#include "config/DBServerFile.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>

namespace {

const QString Usage = QStringLiteral(
    "usage: norvix-studio [--app-dir DIR] connection (--set [--no-test] | --show | --test)\n"
    "  --set    read the connection string from standard input and store it in DBServer.txt\n"
    "  --show   print the stored connection string, its password masked\n"
    "  --test   connect with it and print the server's name, version and database\n");

QString dbServerPath() { return platform::programFolder() + QStringLiteral("/DBServer.txt"); }

// Opens `connectionString` with the doctor's time-outs; the failure's text names where it went.
bool tryOpen(db::Connection &c, const QString &connectionString, QString *why)
{
    // Uses the same command time-out as the doctor's checks.
    c.setCommandTimeout(site::CheckTimeoutSeconds);
    try {
        c.open(connectionString);
        return true;
    } catch (const std::exception &e) {
        *why = db::connectionFailure(connectionString, db::errorDescription(e));
        return false;
    }
}

// The string from standard input; on a terminal the password is asked without echo when the
// string was typed without one.
bool readConnectionString(QString *text, QTextStream &err)
{
    QString why;
    // Read before the prompt, because whether a password is asked next depends on input coming
    // from a terminal.
    const bool terminal = site::stdinIsTerminal();
    if (!site::readInputLine(QStringLiteral("Connection string (PROVIDER=SQLOLEDB;Server=...;uid=...;database=...; "
                                            "the password is asked next): "),
                             true, site::MaxConnectionStringLength, text, &why)) {
        err << "connection --set: " << why << "\n";
        return false;
    }
    *text = text->trimmed();
    // Piped input is stored as given. A password is asked only interactively, and only when the
    // string carries none.
    if (terminal && db::ConnectionString::parse(*text).password().isNull()) {
        QString password;
        if (!site::readInputLine(QStringLiteral("Password: "), false, site::MaxConnectionStringLength, &password, &why)) {
            err << "connection --set: " << why << "\n";
            return false;
        }
        *text = site::withPassword(*text, password);
    }
    return true;
}

QString permissionsText(const QString &path)
{
    const QFileInfo info(path);
    // Read from the saved file's own permission bits, so the message states what the disk holds.
    const bool groupReads = info.permissions().testFlag(QFileDevice::ReadGroup);
    return groupReads ? QStringLiteral("readable by its owner and the group %1").arg(info.group())
                      : QStringLiteral("readable by its owner alone");
}

int setConnection(bool test, QTextStream &out, QTextStream &err)
{
    QString text;
    if (!readConnectionString(&text, err))
        return 1;
    // The form is checked first, so a malformed string reaches neither the server nor the file.
    const QString problem = site::connectionFormProblem(text);
    if (!problem.isEmpty()) {
        err << "connection --set: not stored: " << problem << "\n";
        return 1;
    }
    // The test comes before saving, so a string that cannot connect leaves DBServer.txt as it was.
    // --no-test skips this step.
    if (test) {
        db::Connection c;
        QString why;
        if (!tryOpen(c, text, &why)) {
            err << "connection --set: not stored: " << why << "\n"
                << "(--no-test stores it anyway, for a server that is not up yet)\n";
            return 1;
        }
    }
    try {
        // A failure to store is caught here, and the command ends with 1 and nothing printed to
        // out.
        SaveDBServer(platform::programFolder(), text);
    } catch (const std::exception &e) {
        err << "connection --set: not stored: " << db::errorDescription(e) << "\n";
        return 1;
    }
    // The path and permissions are read after saving, and the string is printed masked.
    out << "Saved. " << dbServerPath() << " (" << permissionsText(dbServerPath()) << ")\n"
        << site::maskedConnectionString(text) << "\n";
    if (!test)
        out << "Not tested: run connection --test once the server is up.\n";
    return 0;
}

// option names the subcommand in the error line, as in "connection --show: <reason>
// /dir/DBServer.txt".
bool storedString(QString *text, const char *option, QTextStream &err)
{
    try {
        *text = StoredConnectionString(platform::programFolder());
        return true;
    } catch (const std::exception &e) {
        err << "connection " << option << ": " << db::errorDescription(e) << " " << dbServerPath() << "\n";
        return false;
    }
}

int showConnection(QTextStream &out, QTextStream &err)
{
    QString text;
    if (!storedString(&text, "--show", err))
        return 1;
    out << site::maskedConnectionString(text) << "\n";
    return 0;
}

int testConnection(QTextStream &out, QTextStream &err)
{
    QString text;
    if (!storedString(&text, "--test", err))
        return 1;
    db::Connection c;
    QString why;
    if (!tryOpen(c, text, &why)) {
        err << "connection --test: " << why << "\n";
        return 1;
    }
    // Connecting and identifying fail with separate messages, so the user learns whether the
    // server was reached at all.
    try {
        const site::ServerIdentity who = site::identify(c);
        out << "Server: " << who.name << "\n" << "Version: " << who.version << "\n" << "Database: " << who.database << "\n";
    } catch (const std::exception &e) {
        err << "connection --test: connected, but the server did not say who it is: " << db::errorDescription(e) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int runConnectionCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    commands::Options o;
    if (!commands::parseOptions(args, {QStringLiteral("--set"), QStringLiteral("--show"), QStringLiteral("--test"),
                                       QStringLiteral("--no-test")},
                                {}, &o, err)) {
        err << Usage;
        return 2;
    }
    const bool set = o.flags.contains(QStringLiteral("--set"));
    const bool show = o.flags.contains(QStringLiteral("--show"));
    const bool test = o.flags.contains(QStringLiteral("--test"));
    const bool noTest = o.flags.contains(QStringLiteral("--no-test"));
    // Exactly one of --set, --show and --test is allowed, and --no-test only goes with --set. For
    // example, "--show --test" and "--test --no-test" both print the usage and return 2.
    if (int(set) + int(show) + int(test) != 1 || (noTest && !set)) {
        err << Usage;
        return 2;
    }
    if (set)
        return setConnection(!noTest, out, err);
    // --no-test inverts into the test flag passed to setConnection.
    return show ? showConnection(out, err) : testConnection(out, err);
}
