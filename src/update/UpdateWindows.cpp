#include "update/UpdateWindows.h"

#include "app/WindowRegistry.h"
#include "update/WaitWindowProgress.h"
#include "update/frmUpdate.h"

void installUpdateWindows()
{
    static update::WaitWindowProgress progress;
    update::setDownloadProgress(&progress);
    windows::registerWindow(QStringLiteral("frmUpdate"), [] { return new frmUpdate; });
}
