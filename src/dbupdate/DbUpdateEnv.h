#pragma once

#include "db/DbError.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace db { class Connection; }
namespace platform { class Dialogs; }

// What the update-script jobs reach outside themselves. The windows and the headless command
// fill it from the program's shared pieces (standard()); tests and benchmarks point it at
// their own connections and capture the log.
struct DbUpdateEnv {
    db::Connection *local = nullptr;     // the shared connection (local store, dbversion)
    db::Connection *server = nullptr;    // UpdateServerConn (server store)
    std::function<void(const QString &)> log;
    platform::Dialogs *dialogs = nullptr;   // nullptr: the program's dialogs at the moment of asking
    // Lets pending window events run (Stop buttons, timers) inside long loops.
    std::function<void()> yield;
    // OpenDB: reopen the shared connection after a failed listing.
    std::function<void()> reopenLocal;
    // HttpGetFile(file, True): fetches a file from the update web server into the program's
    // folders. Returns false when the request failed (the request-failed flag).
    std::function<bool(const QString &file)> download;
    // Opens the connection that the nightly cycle holds the update lock on, one that nothing
    // else closes or reopens. Empty: a new connection with the local connection's string.
    std::function<std::unique_ptr<db::Connection>()> openLockConnection;

    // The shared connection, UpdateServerConn, WriteLog, the platform dialogs, the event loop,
    // OpenDB and the program's HTTP download.
    static DbUpdateEnv standard();

    void write(const QString &text) const { if (log) log(text); }
    void letEventsRun() const { if (yield) yield(); }
    platform::Dialogs &ask() const;
};

using db::errorDescription;

// The download that standard() uses for "EXE" and "DLLOCX" rows: the program's HTTP client
// unless another is installed; with none (nullptr) every download fails with "Request Fail".
void setUpdateFileDownloader(std::function<bool(const QString &file)> download);
