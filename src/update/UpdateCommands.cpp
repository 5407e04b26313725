#include "update/UpdateCommands.h"

#include "app/CommandLine.h"

void registerUpdateCommands()
{
}
