#include "update/UpdateWindows.h"

#include "app/WindowRegistry.h"

void installUpdateWindows()
{
}
