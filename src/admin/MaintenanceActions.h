#pragma once

#include <QString>

namespace db { class Connection; }
namespace platform { class Dialogs; }

// The one-click repairs of the admin window. Each shows a failing statement's description
// and stops; none reports success after a failure.
namespace admin {

// Drops the indexes of Station..tbNurseLogBook that back no constraint and creates its four
// indexes again, all in one transaction: the first failure is shown, everything is rolled
// back and IndexesUnchangedText follows. Leaves the connection's default database at
// STATION. Success shows IndexesRebuiltText.
bool rebuildNurseLogBookIndexes(db::Connection &c, platform::Dialogs &dialogs);
// %1: the indexes dropped ("none"), %2: the indexes created.
inline const QString IndexesRebuiltText =
    QStringLiteral("Indexes rebuilt on Station..tbNurseLogBook. Dropped: %1. Created: %2.");
// Asked once before the rebuild: the table is locked while its indexes are rebuilt.
inline const QString RebuildIndexesQuestion =
    QStringLiteral("Drop and re-create the indexes of Station..tbNurseLogBook? The nurse log book is locked while "
                   "they are rebuilt.");
inline const QString IndexesUnchangedText =
    QStringLiteral("Nothing was changed: the indexes of Station..tbNurseLogBook are as they were.");

// Writes the built-in administrator (employee 8, department 20) again: its old rows are
// deleted and written anew in one transaction, so an account whose procedure call fails
// stays as it was. Shows AdminUserRecreatedText when every statement succeeded.
bool recreateAdminUser(db::Connection &c, platform::Dialogs &dialogs);
inline const QString AdminUserRecreatedText =
    QStringLiteral("Administrator user re-created: employee 8, department 20, with its built-in password and rights.");
// Asked once before: whatever was changed on the account since is lost.
inline const QString RecreateAdminUserQuestion =
    QStringLiteral("Delete the administrator user (employee 8) and create it again with its built-in password and "
                   "rights?");

// Adds the employee list view of the payroll table to NRVX..ListView on the update server's
// connection; shows "Done default list." once the row is saved. A connection that is not open
// is opened for `host` (the database-update window's update server) first. A failure names
// the connection and says why it could not be used.
bool addDefaultListView(db::Connection &updateServer, const QString &host, const QString &payrollDB,
                        const QString &payrollTable, platform::Dialogs &dialogs);

// Hands this program's folder, installation subfolder and file name to the current-user
// component's GetUpdates. Any failure there shows "Update CurrentUser.dll first.".
void updateModule(const QString &programFolder, platform::Dialogs &dialogs);

} // namespace admin
