#include "dbupdate/DbUpdateCommands.h"

#include "app/CommandLine.h"

void registerDbUpdateCommands()
{
}
