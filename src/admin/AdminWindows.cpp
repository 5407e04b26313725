/*
 * Makes the frmAdminTools window creatable by name through the window registry.
 */
#include "admin/AdminWindows.h"

#include "admin/frmAdminTools.h"
#include "app/WindowRegistry.h"

void installAdminWindows()
{
    windows::registerWindow(QStringLiteral("frmAdminTools"), [] { return new frmAdminTools; });
}
