#include "dbupdate/DbUpdateWindows.h"

#include "app/WindowRegistry.h"

void installDbUpdateWindows()
{
}
