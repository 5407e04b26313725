#pragma once

#include <QString>
#include <functional>

#include <QtGlobal>

struct AuditTable;

// What an audit build reports on its way and how it lets the window breathe: `log` receives
// each log entry (the window passes WriteLog), `yield` runs after each row (the window lets
// pending events run), `rowDone` receives the table after each finished row (an export that
// streams writes and removes the rows). Any may be empty.
struct AuditRun {
    std::function<void(const QString &)> log;
    std::function<void()> yield;
    std::function<void(AuditTable &)> rowDone;
};

// How a build ended. The rows added before an error stay in the table.
struct AuditBuildResult {
    int rows = 0;
    qint64 matched = -1;   // when a cap cut the list: how many rows matched; -1 when it did not
    QString error;      // the database's description; empty when the build finished
    bool ok() const { return error.isEmpty(); }
};
