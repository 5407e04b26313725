#include "billing/BillingWindows.h"

#include "app/WindowRegistry.h"

void installBillingWindows()
{
}
