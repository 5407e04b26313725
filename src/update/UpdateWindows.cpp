/*
 * Sets up the update code at start: downloads report through the wait window, frmUpdate and
 * frmManualUpdate become creatable by name, and per-user updates end the program with exit code 0.
 */
#include "update/UpdateWindows.h"

#include "app/WindowRegistry.h"
#include "update/CurrentUserUpdates.h"
#include "update/WaitWindowProgress.h"
#include "update/frmManualUpdate.h"
#include "update/frmUpdate.h"

#include <QCoreApplication>

void installUpdateWindows()
{
    // Static, so the progress object outlives every download that reports to it.
    static update::WaitWindowProgress progress;
    update::setDownloadProgress(&progress);
    windows::registerWindow(QStringLiteral("frmUpdate"), [] { return new frmUpdate; });
    windows::registerWindow(QStringLiteral("frmManualUpdate"), [] { return new frmManualUpdate; });
    update::installCurrentUserUpdates([] { QCoreApplication::exit(0); });
}
