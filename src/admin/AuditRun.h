#pragma once

#include <QString>
#include <functional>

// What an audit build reports on its way and how it lets the window breathe: `log` receives
// each log entry (the window passes WriteLog), `yield` runs after each row (the window lets
// pending events run). Either may be empty.
struct AuditRun {
    std::function<void(const QString &)> log;
    std::function<void()> yield;
};

// How a build ended. The rows added before an error stay in the table.
struct AuditBuildResult {
    int rows = 0;
    QString error;      // the database's description; empty when the build finished
    bool ok() const { return error.isEmpty(); }
};
