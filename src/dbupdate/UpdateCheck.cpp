/*
 * Predicts what the nightly update run would do to a site without changing it. The pending local
 * scripts and the server's newer ones are gathered in run order, then each is run batch by batch.
 * For an embedded site this happens for real on a throwaway snapshot; any other site is only
 * compiled under SET NOEXEC ON on the live connection. checkSite picks the way from the connection
 * string, check records per script the first failing batch and its error, and UpdateCheckReport
 * turns that into an exit code and printable lines.
 */
#include "dbupdate/UpdateCheck.h"

#include "config/NextToken.h"
#include "config/TextFile.h"
#include "config/Val.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "db/embedded/SiteSnapshot.h"
#include "dbupdate/DoUpdate.h"
#include "dbupdate/UpdateStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

int UpdateCheckReport::exitCode() const
{
    // A problem outranks script errors: 2 when the check could not be completed, 1 when any script
    // would fail, 0 otherwise. A problem set while scripts were still checked, such as an
    // unreachable server, still gives 2.
    if (!problem.isEmpty())
        return 2;
    for (const Script &s : scripts)
        if (!s.error.isEmpty())
            return 1;
    return 0;
}

QStringList UpdateCheckReport::lines() const
{
    QStringList out;
    for (const Script &s : scripts) {
        const QString head = (s.fromServer ? QStringLiteral("server script ") : QStringLiteral("script ")) + s.number + QStringLiteral(": ");
        if (s.error.isEmpty()) {
            out.append(head + (compileOnly ? QStringLiteral("compiles") : QStringLiteral("would run")));
            continue;
        }
        // The error is collapsed to one line, and the failing batch follows with each line
        // indented four blanks.
        out.append(head + QStringLiteral("would fail: ") + s.error.simplified());
        for (const QString &line : s.batch.trimmed().split(QLatin1Char('\n')))
            out.append(QStringLiteral("    ") + line.trimmed());
    }
    // With a problem, an empty list prints only that problem, so "No scripts to run." never stands
    // in for a failed read.
    if (scripts.isEmpty() && problem.isEmpty())
        out.append(QStringLiteral("No scripts to run."));
    if (!problem.isEmpty())
        out.append(QStringLiteral("Cannot check: ") + problem);
    if (compileOnly && !scripts.isEmpty())
        out.append(QStringLiteral("Compiled only (SET NOEXEC ON): a script that compiles can still fail when it runs, "
                                  "on its data, on objects an earlier batch or script would make, or on a USE."));
    return out;
}

namespace {

const QString BatchSeparator = QStringLiteral("GO\r\n");

struct Pending {
    QString number;
    QString script;   // as stored, grave accents for quotes
    bool fromServer = false;
};

// The scripts the nightly run would take, in its order: the local store's pending ones, then
// the server's newer ones as the fetch would list them (no "top 20": every pass of the night).
QList<Pending> scriptsOf(const db::ResultSet &rows, const QString &numberColumn, bool fromServer)
{
    QList<Pending> out;
    // Column positions are looked up by name once, so the query's column order does not matter.
    const int number = int(rows.columns.indexOf(numberColumn));
    const int script = int(rows.columns.indexOf(QStringLiteral("Script")));
    for (const db::Row &r : rows.rows)
        out.append({db::fieldText(r.value(number)), db::fieldText(r.value(script)), fromServer});
    return out;
}

ListFilters everyPass(const QString &startDate)
{
    ListFilters f;
    f.top50 = false;
    f.startDate = startDate;
    return f;
}

QList<Pending> pendingLocal(db::Connection &local)
{
    ListFilters f = everyPass(QString());
    return scriptsOf(local.query(listQuery(0, f, QString())), QStringLiteral("Version"), false);
}

QList<Pending> newerOnServer(db::Connection &local, db::Connection &server, const QString &startDate)
{
    // The newest version in the local store is passed to listQuery as its bound. An empty store
    // gives null, which is passed as an empty string.
    const QVariant newest = local.scalar(QStringLiteral("Select max(cast(Version as bigint)) from ") + UpdatesDBName(0)
                                         + QStringLiteral(".dbo.DBUpdates"));
    ListFilters f = everyPass(startDate);
    return scriptsOf(server.query(listQuery(1, f, newest.isNull() ? QString() : newest.toString())), QStringLiteral("ID"), true);
}

// Runs (or compiles) one script batch by batch as the runner cuts it; the first failing
// batch is the report's.
void tryScript(db::Connection &conn, const Pending &p, UpdateCheckReport::Script &result,
               const std::function<void(const QString &batch)> &execute)
{
    // The stored text goes through prepareScriptText first and is then cut at the same GO
    // separator the runner uses.
    TokenWalker walker(prepareScriptText(p.script), BatchSeparator);
    while (walker.hasMore()) {
        const QString batch = walker.next().toString();
        if (isBlankPiece(batch))
            continue;
        try {
            // Example: "USE [Patient_DATA]\r\n" gives mid(3) " [Patient_DATA]\r\n", which becomes
            // Patient_DATA once blanks, brackets and the line break are gone. That name becomes
            // the connection's default database, and the general execute below runs the batch as
            // well.
            if (batch.startsWith(QLatin1String("USE "))) {
                QString name = textfile::trimBlanks(batch.mid(3));
                name.remove(u'[').remove(u']').remove(QStringLiteral("\r\n"));
                execute(batch);
                conn.setDefaultDatabase(name);
            }
            execute(batch);
        } catch (const std::exception &e) {
            result.error = db::errorDescription(e);
            result.batch = batch;
            return;
        }
    }
}

UpdateCheckReport check(db::Connection &conn, db::Connection *server, const QString &serverProblem, const QString &startDate,
                        bool compileOnly)
{
    UpdateCheckReport report;
    report.compileOnly = compileOnly;
    // A server that is absent or closed counts as unreadable, so only the local scripts are tried.
    db::Connection *readable = server && server->isOpen() ? server : nullptr;
    QList<Pending> pending;
    try {
        pending = pendingLocal(conn);
    } catch (const std::exception &e) {
        // Without the local list nothing can be checked, so the report ends here with no scripts.
        report.problem = QStringLiteral("the site's script store: ") + db::errorDescription(e);
        return report;
    }
    if (readable) {
        try {
            pending += newerOnServer(conn, *readable, startDate);
        } catch (const std::exception &e) {
            // A server failure is recorded but the local scripts are still tried; exitCode then
            // gives 2.
            report.problem = QStringLiteral("the update server: ") + db::errorDescription(e);
        }
    } else {
        report.problem = QStringLiteral("the update server: ")
            + (serverProblem.isEmpty() ? QStringLiteral("not connected") : serverProblem);
    }
    // The default database is remembered so that one set by a compiled USE can be put back after
    // each script.
    const QString home = conn.defaultDatabase();
    for (const Pending &p : std::as_const(pending)) {
        UpdateCheckReport::Script result{p.number, p.fromServer, {}, {}};
        if (compileOnly) {
            tryScript(conn, p, result, [&conn](const QString &batch) {
                // NOEXEC is set and cleared around every batch, and cleared before rethrowing, so
                // a failing batch does not leave it on for the next.
                conn.execute(QStringLiteral("SET NOEXEC ON"));
                try {
                    conn.execute(batch);
                } catch (...) {
                    conn.execute(QStringLiteral("SET NOEXEC OFF"));
                    throw;
                }
                conn.execute(QStringLiteral("SET NOEXEC OFF"));
            });
            // A USE is not run under NOEXEC: the next script starts where this one did.
            if (conn.defaultDatabase() != home)
                conn.setDefaultDatabase(home);
        } else {
            tryScript(conn, p, result, [&conn](const QString &batch) { conn.execute(batch); });
            // As the run loop does after each script: the copy's version follows.
            try {
                // Does what the run loop does to the copy: dbversion is raised to the script's
                // number only when it is lower by Val. For example, 120 with script 125 becomes
                // 125, while 130 stays. A later script therefore sees the version the run would
                // leave.
                db::Recordset rs = conn.openRecordset(QStringLiteral("select dbversion from [PATIENT_DATA].[dbo].[tbHospitalInfo] "),
                                                      db::CursorType::Dynamic, db::LockType::Optimistic);
                if (!rs.eof() && Val(db::fieldText(rs.field(0))) < Val(p.number)) {
                    rs.setField(0, p.number);
                    rs.update();
                }
            } catch (const std::exception &) {
                // The run loop would have stopped here too; the script's own outcome stands.
            }
        }
        report.scripts.append(result);
    }
    return report;
}

} // namespace

UpdateCheckReport checkOnCopy(const QString &siteFolder, db::Connection *server, const QString &serverProblem,
                              const QString &startDate)
{
    UpdateCheckReport report;
    // The snapshot lives in a temporary folder that is removed when scratch goes out of scope
    // after check returns, so the copy's changes are discarded.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/norvix-check-XXXXXX"));
    if (!scratch.isValid()) {
        report.problem = QStringLiteral("no room for a copy of the site: ") + scratch.errorString();
        return report;
    }
    db::Connection copy;
    try {
        // The copy opens as an embedded database defaulting to PATIENT_DATA, and its scripts then
        // run for real, with compileOnly false.
        db::embedded::snapshotSite(siteFolder, scratch.path());
        copy.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;database=PATIENT_DATA").arg(scratch.path()));
    } catch (const std::exception &e) {
        report.problem = QStringLiteral("the site: ") + db::errorDescription(e);
        return report;
    }
    return check(copy, server, serverProblem, startDate, false);
}

UpdateCheckReport checkByCompiling(db::Connection &site, db::Connection *server, const QString &serverProblem,
                                   const QString &startDate)
{
    return check(site, server, serverProblem, startDate, true);
}

UpdateCheckReport checkSite(const QString &siteConnectionString, db::Connection *site, db::Connection *server,
                            const QString &serverProblem, const QString &startDate)
{
    // A string naming an embedded folder selects the copy. A null folder means the live site
    // connection is only compiled against.
    const QString folder = db::ConnectionString::parse(siteConnectionString).embeddedFolder();
    if (!folder.isNull())
        return checkOnCopy(folder, server, serverProblem, startDate);
    // Without an open site connection there is nothing to compile on, so the report carries only
    // the problem.
    if (!site || !site->isOpen()) {
        UpdateCheckReport report;
        report.problem = QStringLiteral("the site: cannot open the local database");
        return report;
    }
    return checkByCompiling(*site, server, serverProblem, startDate);
}
