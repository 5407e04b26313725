#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db { class Connection; }
namespace platform { class Dialogs; }

// SQL Server Agent jobs of the site: the built-in job scripts shipped in <data>/jobs, the
// job-script files of the program folder's "jobs" folder, and the statements that run,
// list and remove jobs in msdb.
namespace admin {

// %1: the maintenance plan.
inline const QString MissingPlanText =
    QStringLiteral("Create the maintenance plan %1 in the server's management tools first");
// %1: the job, %2: its maintenance plan.
inline const QString PlanJobText = QStringLiteral(
    "The job \"%1\" belongs to the maintenance plan \"%2\". Remove it with the plan, in the server's management tools.");

// lstJobs: the eleven names, then one empty entry (which has no script).
QStringList jobListEntries();
// The script of list position `position`; "" for the empty entry and positions past it.
// Throws ConfigError when a shipped script cannot be read.
QString builtInJobScript(int position);

// The files of the jobs folder by name; none when the folder is missing.
QStringList jobFiles();
// The whole text of one file of the jobs folder. A name that leads out of the folder is
// refused (ConfigError), as is a file that cannot be read.
QString readJobFile(const QString &name);

// Runs `script` batch by batch, cut at GO followed by CR LF in any letter case. The first
// failing batch is shown with its description and ends the run: returns false, after rolling
// back what the batch left open. A script whose job runs a maintenance plan's package
// (the daily backup) runs only when msdb holds that package; otherwise MissingPlanText is
// shown and nothing is sent.
bool RunJobScript(db::Connection &c, const QString &script, platform::Dialogs &dialogs);

// The names of msdb's jobs, each written to `log` in the order the server returns them,
// after an empty entry and before "done listing jobs.". A failure is shown and ends it.
bool listServerJobs(db::Connection &c, const std::function<void(const QString &)> &log, platform::Dialogs &dialogs);

// Deletes the Agent job named `name` when it exists; the name is a parameter. The job of a
// maintenance plan is not deleted: PlanJobText says where it is removed instead.
bool removeServerJob(db::Connection &c, const QString &name, platform::Dialogs &dialogs);

} // namespace admin
