#include "app/Console.h"

#include "app/WidgetDialogs.h"
#include "app/frmLauncherBig.h"
#include "app/frmLog.h"
#include "app/frmPlsWait.h"
#include "app/modWin.h"

#include <QApplication>

int runConsole()
{
    static WidgetDialogs dialogs;
    platform::setDialogs(&dialogs);
    installLogWindow();
    installWaitWindow();
    installLauncher();
    SubMain();
    return QApplication::exec();
}
