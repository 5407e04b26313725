#pragma once

#include <QList>
#include <QString>
#include <QTextStream>
#include <QVariant>

namespace db { class Connection; }

// What an administrator asks of a site before and after a night, read without changing
// anything: the site's database version, the local store's newest script, the scripts not
// yet run, those that ran and did not succeed, and what the update server offers beyond.
struct UpdateStatus {
    struct Script {
        QString version;
        QString state;          // "pending", "failed", or "interrupted" (started, never finished)
        QString description;
    };

    QVariant dbversion;         // NULL when the site record has none
    QString newestLocal;        // empty when the local store is empty
    QList<Script> pending;
    QList<Script> failed;       // ran and ended with an error (Success '0' or another value)
    QList<Script> interrupted;  // started and never finished (Success NULL)
    int serverNewer = -1;       // scripts on the update server newer than newestLocal; -1 not read
    QString serverProblem;      // why the server was not read

    // 1 when scripts failed or were interrupted, else 2 when scripts are pending here or newer
    // ones wait on the update server, else 0.
    int exitCode() const
    {
        if (!failed.isEmpty() || !interrupted.isEmpty())
            return 1;
        return !pending.isEmpty() || serverNewer > 0 ? 2 : 0;
    }
};

// Throws db::DbError when the local store or the site record cannot be read. `server` may
// be null or closed: the server count is then left unread with the reason.
UpdateStatus readUpdateStatus(db::Connection &local, db::Connection *server, const QString &serverProblem = {});

// A short report for people, or with `tsv` one "key<TAB>value..." line per fact, for
// monitoring scripts.
void printUpdateStatus(const UpdateStatus &status, QTextStream &out, bool tsv);
