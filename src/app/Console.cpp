/*
 * Starts the windowed program. runConsole installs the widget dialogs, the sign-in prompt and
 * every family of windows, optionally arms a filter that quits after the launcher's first paint,
 * runs SubMain and enters the event loop.
 */
#include "app/Console.h"

#include "admin/AdminWindows.h"
#include "app/SignInDialog.h"
#include "app/WidgetDialogs.h"
#include "app/WindowRegistry.h"
#include "app/frmLauncherBig.h"
#include "app/frmLog.h"
#include "app/frmPlsWait.h"
#include "app/modWin.h"
#include "billing/BillingWindows.h"
#include "dbupdate/DbUpdateWindows.h"
#include "update/UpdateWindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Quits the event loop after the first paint of the watched window.
class QuitAfterPaint : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }
};

} // namespace

int runConsole(bool exitAfterFirstPaint)
{
    // Static so the installed dialogs and sign-in prompt outlive this call.
    static WidgetDialogs dialogs;
    platform::setDialogs(&dialogs);
    static WidgetSignInPrompt signIn;
    setSignInPrompt(&signIn);
    installLogWindow();
    installWaitWindow();
    installLauncher();
    installUpdateWindows();
    installDbUpdateWindows();
    installBillingWindows();
    installAdminWindows();
    QuitAfterPaint quitter;
    if (exitAfterFirstPaint)
        if (QWidget *main = windows::get(QStringLiteral("frmLauncherBig")))
            main->installEventFilter(&quitter);
    SubMain();
    return QApplication::exec();
}
