/*
 * Reads a site's update state and prints it, changing nothing. readUpdateStatus asks the local
 * connection for the site version, the newest stored script and every unfinished script. It then
 * asks the update server, when one is open, how many of its rows lie beyond that newest script.
 * Local query errors escape as they are, while a server DbError is kept in serverProblem and
 * serverNewer stays -1. printUpdateStatus writes that one result as a report for people or as
 * tab-separated lines.
 */
#include "dbupdate/UpdateStatus.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "dbupdate/UpdateStore.h"

UpdateStatus readUpdateStatus(db::Connection &local, db::Connection *server, const QString &serverProblem)
{
    UpdateStatus s;
    // The site record with the lowest HospitalID is the one read.
    s.dbversion = local.scalar(QStringLiteral("SELECT TOP 1 dbversion FROM [PATIENT_DATA].[dbo].[tbHospitalInfo] ORDER BY HospitalID"));
    // Version is cast to bigint so that "10" ranks above "9" rather than below it; an empty store
    // gives NULL, kept as an empty string.
    const QVariant newest = local.scalar(QStringLiteral("SELECT max(cast(Version as bigint)) FROM ") + UpdatesDBName(0)
                                         + QStringLiteral(".dbo.DBUpdates"));
    s.newestLocal = newest.isNull() ? QString() : newest.toString();

    // Pending and unsuccessful scripts, in the order the runner takes them.
    const db::ResultSet rows = local.query(
        QStringLiteral("SELECT Version, RunStatus, Success, Description FROM ") + UpdatesDBName(0)
        + QStringLiteral(".dbo.DBUpdates WHERE RunStatus IS NULL OR RunStatus = 0 OR Success IS NULL OR Success <> 1 "
                         "ORDER BY cast(Version as bigint)"));
    for (const db::Row &r : rows.rows) {
        // Only a RunStatus of 1 counts as started; NULL, "0" or any other value leaves the script
        // pending.
        const bool started = !r.value(1).isNull() && r.value(1).toInt() == 1;
        UpdateStatus::Script script{db::fieldText(r.value(0)), QString(), db::fieldText(r.value(3))};
        // Not started means pending whatever Success holds; started with NULL Success means
        // interrupted; started with any other Success means failed. The WHERE clause has already
        // dropped rows with RunStatus 1 and Success 1. Example: RunStatus "1" with Success "0"
        // gives failed.
        if (!started) {
            script.state = QStringLiteral("pending");
            s.pending.append(script);
        } else if (r.value(2).isNull()) {
            script.state = QStringLiteral("interrupted");
            s.interrupted.append(script);
        } else {
            script.state = QStringLiteral("failed");
            s.failed.append(script);
        }
    }

    if (server && server->isOpen()) {
        try {
            // An empty local store compares against 0, so every server row is counted.
            s.serverNewer = server->scalar(QStringLiteral("SELECT count(*) FROM ") + UpdatesDBName(1)
                                               + QStringLiteral(".dbo.DBUpdates WHERE ID > ?"),
                                           {s.newestLocal.isEmpty() ? qlonglong(0) : s.newestLocal.toLongLong()})
                                .toInt();
        } catch (const db::DbError &e) {
            // Only db::DbError is caught here; any other exception leaves the function.
            s.serverProblem = e.description();
        }
    } else {
        // The caller's reason is kept when given, else "not connected".
        s.serverProblem = serverProblem.isEmpty() ? QStringLiteral("not connected") : serverProblem;
    }
    return s;
}

namespace {
// Tabs and line breaks are white space to simplified(): one line, single blanks.
QString oneLine(const QString &text) { return text.simplified(); }
} // namespace

void printUpdateStatus(const UpdateStatus &s, QTextStream &out, bool tsv)
{
    // A NULL version becomes empty: the report shows "(none)", the TSV line an empty value.
    const QString dbversion = s.dbversion.isNull() ? QString() : s.dbversion.toString();
    if (tsv) {
        out << "dbversion\t" << dbversion << "\n";
        out << "newest_local\t" << s.newestLocal << "\n";
        out << "pending\t" << s.pending.size() << "\n";
        out << "failed\t" << s.failed.size() << "\n";
        out << "interrupted\t" << s.interrupted.size() << "\n";
        // The unread value -1 is written as an empty field, so a script can tell "not read" from
        // 0.
        out << "server_newer\t" << (s.serverNewer >= 0 ? QString::number(s.serverNewer) : QString()) << "\n";
        // Script lines come failed first, then interrupted, then pending, each in version order
        // from the query.
        for (const auto *list : {&s.failed, &s.interrupted, &s.pending})
            for (const UpdateStatus::Script &script : *list)
                out << "script\t" << script.version << "\t" << script.state << "\t" << oneLine(script.description) << "\n";
        return;
    }
    out << "Database version: " << (dbversion.isEmpty() ? QStringLiteral("(none)") : dbversion) << "\n";
    out << "Newest local script: " << (s.newestLocal.isEmpty() ? QStringLiteral("(none)") : s.newestLocal) << "\n";
    // Writes the heading with its count, then one indented line per script with its state.
    const auto list = [&out](const char *heading, const QList<UpdateStatus::Script> &scripts) {
        out << heading << scripts.size() << "\n";
        for (const UpdateStatus::Script &script : scripts)
            out << "  " << script.version << " (" << script.state << ") " << oneLine(script.description) << "\n";
    };
    list("Failed scripts (ran, ended with an error): ", s.failed);
    list("Interrupted scripts (started, never finished): ", s.interrupted);
    // Pending scripts are listed without a state, since the heading already names it.
    out << "Pending scripts: " << s.pending.size() << "\n";
    for (const UpdateStatus::Script &script : s.pending)
        out << "  " << script.version << " " << oneLine(script.description) << "\n";
    if (s.serverNewer >= 0)
        out << "Newer scripts on the update server: " << s.serverNewer << "\n";
    else
        out << "Update server: not read (" << s.serverProblem << ")\n";
}
