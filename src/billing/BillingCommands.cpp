#include "billing/BillingCommands.h"

#include "app/CommandLine.h"

void registerBillingCommands()
{
}
