#pragma once

#include <QString>

namespace db { class Connection; }
namespace platform { class Dialogs; }

// The one-click repairs of the admin window. Each shows a failing statement's description
// and stops; none reports success after a failure.
namespace admin {

// Drops every index of Station..tbNurseLogBook and creates its four indexes again. Leaves
// the connection's default database at STATION. Nothing is shown on success.
bool rebuildNurseLogBookIndexes(db::Connection &c, platform::Dialogs &dialogs);

// Writes the built-in administrator (employee 8, department 20) again: its old rows are
// deleted and written anew in one transaction, so an account whose procedure call fails
// stays as it was. Shows "Done." when every statement succeeded.
bool recreateAdminUser(db::Connection &c, platform::Dialogs &dialogs);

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
