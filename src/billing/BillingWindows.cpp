/*
 * Registers the two billing windows with the window registry under their class names; each factory
 * creates a new window per call.
 */
#include "billing/BillingWindows.h"

#include "app/WindowRegistry.h"
#include "billing/frmBillRoomAccomodation.h"
#include "billing/frmBillUpdater.h"

void installBillingWindows()
{
    windows::registerWindow(QStringLiteral("frmBillUpdater"), [] { return new frmBillUpdater; });
    windows::registerWindow(QStringLiteral("frmBillRoomAccomodation"), [] { return new frmBillRoomAccomodation; });
}
