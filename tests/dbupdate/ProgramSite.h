#pragma once

// The program's own pieces pointed at a fixture's site, for tests of the windows and the
// headless commands: the shared connection through DBServer.txt in the program folder, the
// update-server setting, the dialogs that answer questions, automatic mode off.

#include "DbUpdateFixture.h"

#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "platform/ProgramFolder.h"

#include <QWidget>

inline void installProgramSite(DbUpdateFixture &fx)
{
    shared::resetSharedStateForTests();
    platform::setProgramFolder(fx.siteFolder());
    platform::setDialogs(&fx.dialogs);
    SaveDBServer(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=Build_File").arg(fx.siteFolder()));
    settings::write(settings::UpdateServer, fx.serverHost());
    settings::write(settings::AutoUpdate, QStringLiteral("0"));
}

inline void uninstallProgramSite()
{
    UpdateServerConn().close();
    shared::resetSharedStateForTests();
    platform::setDialogs(nullptr);
    platform::setProgramFolder(QString());
}

// A window's control by its name; a missing one ends the test run, as a wiring fault.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
