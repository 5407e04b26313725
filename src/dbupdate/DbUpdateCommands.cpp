/*
 * Runs the headless console commands of the update-script tools and ties each command name and
 * usage text to its function. db-update parses its options and then does one of three things. With
 * --status it prints the scripts' state. With --check it reports which pending scripts would fail.
 * With neither it runs one automatic cycle through an UpdateDB job and turns the job's flags into
 * an exit code. export-scripts lists one store through the same job type and writes the two script
 * files. Both commands that use a job first build a console environment with headlessEnv and open
 * the shared local database with openLocal.
 */
#include "dbupdate/DbUpdateCommands.h"

#include "app/CommandLine.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "dbupdate/FixRefNumsCommand.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ConnectionString.h"
#include "dbupdate/UpdateCheck.h"
#include "dbupdate/UpdateDB.h"
#include "dbupdate/UpdateServerConn.h"
#include "dbupdate/UpdateStatus.h"
#include "dbupdate/ScriptFiles.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
const QString Usage = QStringLiteral("db-update [--update-server HOST] [--status [--tsv] | --check]   run one automatic database update cycle, "
                                     "report the scripts' state (exit 0 all run, 1 failed or interrupted, 2 pending or newer on the server), "
                                     "or tell which pending scripts would fail (exit 0 none, 1 some, 2 site or server unreadable)");

// Exit codes: 3 when the local database cannot be opened or reading the status throws; otherwise
// the status's own code.
int reportStatus(const QString &host, bool tsv, QTextStream &out, QTextStream &err)
{
    OpenDB();
    if (!shared::isConnected()) {
        err << "db-update: cannot open the local database\n";
        return 3;
    }
    db::Connection &server = UpdateServerConn();
    QString problem;
    // A failed server connection does not stop the report: the callback keeps the problem text,
    // and readUpdateStatus receives it along with the server.
    connectUpdateServer(server, host, [&problem](const QString &text) { problem = text; });
    try {
        const UpdateStatus status = readUpdateStatus(shared::connection(), &server, problem);
        printUpdateStatus(status, out, tsv);
        return status.exitCode();
    } catch (const std::exception &e) {
        err << "db-update: " << db::errorDescription(e) << "\n";
        return 3;
    }
}

// Tonight's scripts tried before the night: on a copy of an embedded site, compiled on SQL Server.
int reportCheck(const QString &host, QTextStream &out, QTextStream &err)
{
    QString site;
    try {
        // The connection string is read from the program folder, and failing to read it gives exit
        // 2, the code the usage text gives for an unreadable site.
        site = StoredConnectionString(platform::programFolder());
    } catch (const std::exception &e) {
        err << "db-update: cannot read the site's connection: " << db::errorDescription(e) << "\n";
        return 2;
    }
    db::Connection &server = UpdateServerConn();
    QString problem;
    connectUpdateServer(server, host, [&problem](const QString &text) { problem = text; });
    // Scripts are considered from thirty days back, in MM/dd/yyyy form; db-update's cycle uses the
    // same window.
    const QString startDate = platform::clock().now().date().addDays(-30).toString(QStringLiteral("MM/dd/yyyy"));
    // An embedded site is never opened: opening it may clear what a killed run left there.
    if (db::ConnectionString::parse(site).embeddedFolder().isNull())
        OpenDB();
    // The local connection is passed only when the shared connection is open, and is otherwise
    // null.
    const UpdateCheckReport report = checkSite(site, shared::isConnected() ? &shared::connection() : nullptr, &server, problem, startDate);
    for (const QString &line : report.lines())
        out << line << "\n";
    return report.exitCode();
}

const QString ExportUsage = QStringLiteral(
    "export-scripts --store local|server [--dir DIR] [--update-server HOST]   write ALLScripts.txt and ALLScriptsInsert.txt");

// Nobody is there to answer: boxes are printed and answered the safe way; the log goes to `out`.
DbUpdateEnv headlessEnv(platform::Dialogs &console, QTextStream &out)
{
    // The environment's log lambda captures `out` by reference, so the returned env must not
    // outlive the stream. The flush after each line makes progress show while a long cycle runs.
    DbUpdateEnv env = DbUpdateEnv::standard();
    env.dialogs = &console;
    env.log = [&out](const QString &text) {
        out << text << "\n";
        out.flush();
    };
    return env;
}

// On success it logs through env's log, which headlessEnv points at `out`. Callers turn a false
// into exit 3.
bool openLocal(const DbUpdateEnv &env, const char *command, QTextStream &err)
{
    OpenDB();
    if (!shared::isConnected()) {
        err << command << ": cannot open the local database\n";
        return false;
    }
    env.write(QStringLiteral("Done connect local db."));
    return true;
}
} // namespace

int runDbUpdateCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString host;
    bool status = false;
    bool tsv = false;
    bool check = false;
    // Any unknown argument gives the usage error with exit 2. So does "--update-server" given as
    // the last argument: it has no value, and without "=" it misses the prefix branch.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--status") {
            status = true;
        } else if (a == u"--check") {
            check = true;
        } else if (a == u"--tsv") {
            tsv = true;
        } else if (a == u"--update-server" && i + 1 < args.size()) {
            host = args.at(++i);
        } else if (a.startsWith(QLatin1String("--update-server="))) {
            // The prefix "--update-server=" is 16 characters, so "--update-server=db1" yields
            // "db1".
            host = a.mid(16);
        } else {
            err << "usage: norvix-studio [--app-dir DIR] " << Usage << "\n";
            return 2;
        }
    }
    // An empty host, including one given as "--update-server=", falls back to the configured
    // update server.
    if (host.isEmpty())
        host = settings::updateServer();
    if (tsv && !status) {
        err << "db-update: --tsv goes with --status\n";
        return 2;
    }
    if (check && status) {
        err << "db-update: --check and --status go alone\n";
        return 2;
    }
    if (status)
        return reportStatus(host, tsv, out, err);
    if (check)
        return reportCheck(host, out, err);

    platform::ConsoleDialogs console;
    const DbUpdateEnv env = headlessEnv(console, out);
    if (!openLocal(env, "db-update", err))
        return 3;

    // The job runs on the shared connections that env points to, and only considers scripts from
    // thirty days back.
    UpdateDB job(env);
    job.updateServer = host;
    job.filters.startDate = platform::clock().now().date().addDays(-30).toString(QStringLiteral("MM/dd/yyyy"));
    job.AutoUpdateCycle();

    // The flags are checked in this order, so a locked-out cycle gives 4 before any other outcome
    // is looked at.
    if (job.lockedOut())
        return 4;   // not a failure: the other workstation's cycle does the work
    if (job.serverConnectFailed()) {
        err << "db-update: cannot connect to update server " << host << "\n";
        return 3;
    }
    if (job.scriptsFailed() > 0) {
        err << "db-update: " << job.scriptsFailed() << " script(s) failed\n";
        return 1;
    }
    if (job.workIncomplete()) {
        err << "db-update: the update did not finish, see the log above\n";
        return 1;
    }
    return 0;
}

// Every script of one store, in the order its grid lists them, as the Export button writes
// them: a site keeps the two files under version control and replays ALLScriptsInsert.txt.
int runExportScriptsCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString store;
    QString dir;
    QString host;
    // Any unrecognised argument, or an option with no value after it, sets store to "?". The check
    // below then fails with exit 2 even when a valid --store came earlier.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == u"--store" && hasValue)
            store = args.at(++i);
        else if (a == u"--dir" && hasValue)
            dir = args.at(++i);
        else if (a == u"--update-server" && hasValue)
            host = args.at(++i);
        else
            store = QStringLiteral("?");
    }
    if (store != u"local" && store != u"server") {
        err << "usage: norvix-studio [--app-dir DIR] " << ExportUsage << "\n";
        return 2;
    }
    // Index 0 is the local store and 1 the server store; ListUpdates and exportGrid both take it.
    const int index = store == u"local" ? 0 : 1;
    if (dir.isEmpty())
        dir = platform::programFolder();
    // A relative DIR is resolved against the current working directory.
    dir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // A missing folder is created with its parents. If a file already has that name, mkpath fails
    // and the command exits 1.
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir)) {
        err << "export-scripts: cannot create the folder " << QDir::toNativeSeparators(dir) << "\n";
        return 1;
    }

    platform::ConsoleDialogs console;
    const DbUpdateEnv env = headlessEnv(console, out);
    if (!openLocal(env, "export-scripts", err))
        return 3;

    UpdateDB job(env);
    job.updateServer = host.isEmpty() ? settings::updateServer() : host;
    // Everything the store holds: run and pending, every number, no date limit.
    job.filters.top50 = false;
    job.filters.executed = true;
    job.filters.showPending = true;
    job.filters.showAll = true;
    // Only the server store needs cmdConnectDB; the local store reads through the shared
    // connection that openLocal opened.
    if (index == 1 && !job.cmdConnectDB()) {
        err << "export-scripts: cannot connect to update server " << job.updateServer << "\n";
        return 3;
    }
    if (!job.ListUpdates(index)) {
        err << "export-scripts: the store could not be listed, see the log above\n";
        return 1;
    }
    const ExportResult result = job.exportGrid(index, dir);
    if (!result.ok) {
        err << "export-scripts: the export failed, see above\n";
        return 1;
    }
    out << result.exported << " scripts written to " << QDir::toNativeSeparators(dir + u'/' + ScriptFiles::AllScripts) << " and "
        << QDir::toNativeSeparators(dir + u'/' + ScriptFiles::AllScriptsInsert) << "\n";
    return 0;
}

void registerDbUpdateCommands()
{
    // fix-refnums's usage text comes from FixRefNumsUsage, converted from Latin-1.
    commands::add(QStringLiteral("db-update"), Usage, &runDbUpdateCommand);
    commands::add(QStringLiteral("fix-refnums"), QString::fromLatin1(FixRefNumsUsage), &runFixRefNumsCommand);
    commands::add(QStringLiteral("export-scripts"), ExportUsage, &runExportScriptsCommand);
}
