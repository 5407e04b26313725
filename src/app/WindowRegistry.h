#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// The program's windows by name ("frmLauncherBig", "frmUpdateDB", ...). Each is created on
// first use and lives until it is closed; a window whose code is not part of the build is
// simply not registered, and asking for it opens nothing.
namespace windows {

using Factory = std::function<QWidget *()>;

void registerWindow(const QString &name, Factory factory);
bool isRegistered(const QString &name);
// The live instance, or nullptr when none is open.
QWidget *existing(const QString &name);
// The live instance, created (not shown) when needed; nullptr when the window is not registered.
QWidget *get(const QString &name);
// get() and show modeless, raised; returns nullptr when not registered.
QWidget *show(const QString &name);

} // namespace windows
