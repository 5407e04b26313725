#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db { class Connection; }

// What tonight's update would do with the scripts it would run: the local store's pending
// scripts, then the update server's newer ones (read, not stored), in the nightly run's order.
struct UpdateCheckReport {
    struct Script {
        QString number;        // the local Version, or the server ID
        bool fromServer = false;
        QString error;         // empty: would run (or compiles)
        QString batch;         // the batch that failed
    };

    // On SQL Server the batches are only compiled (SET NOEXEC ON): nothing runs.
    bool compileOnly = false;
    QList<Script> scripts;
    // The site or the update server could not be read; the scripts up to there are listed.
    QString problem;

    // 2 when the site or the server could not be read, else 1 when a script would fail, else 0.
    int exitCode() const;
    // One line per script ("would run", "compiles", "would fail: <error>" and the batch on
    // the lines below it), then the closing remarks.
    QStringList lines() const;
};

// The embedded engine: copies the site's databases into a throwaway folder (the site's own
// files are only read), then runs there the pending local scripts and, when `server` is
// open, the server's scripts newer than the newest local one, each in turn as the nightly
// run would, raising the copy's dbversion. `serverProblem` says why `server` is not open.
UpdateCheckReport checkOnCopy(const QString &siteFolder, db::Connection *server, const QString &serverProblem,
                              const QString &startDate);

// SQL Server: compiles every batch of the same scripts on the site's connection with SET
// NOEXEC ON, which parses and compiles without running anything.
UpdateCheckReport checkByCompiling(db::Connection &site, db::Connection *server, const QString &serverProblem,
                                   const QString &startDate);

// Either of the two for the site of `siteConnectionString`: a copy of an embedded site, or
// compiling on `site` (the open SQL Server connection; null or closed: the site is unreadable).
UpdateCheckReport checkSite(const QString &siteConnectionString, db::Connection *site, db::Connection *server,
                            const QString &serverProblem, const QString &startDate);
