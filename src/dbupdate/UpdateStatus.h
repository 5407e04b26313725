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
    QList<Script> failed;       // failed and interrupted runs
    int serverNewer = -1;       // scripts on the update server newer than newestLocal; -1 not read
    QString serverProblem;      // why the server was not read

    // 1 when scripts failed, else 2 when scripts are pending, else 0.
    int exitCode() const { return !failed.isEmpty() ? 1 : !pending.isEmpty() ? 2 : 0; }
};

// Throws db::DbError when the local store or the site record cannot be read. `server` may
// be null or closed: the server count is then left unread with the reason.
UpdateStatus readUpdateStatus(db::Connection &local, db::Connection *server, const QString &serverProblem = {});

// A short report for people, or with `tsv` one "key<TAB>value..." line per fact, for
// monitoring scripts.
void printUpdateStatus(const UpdateStatus &status, QTextStream &out, bool tsv);
