/*
 * Registers the five update-script windows by name, each with a factory that builds a new window
 * when asked; frmDoUpdate's factory hands it frmDoUpdate::sharedWorker() rather than a worker of
 * its own.
 */
#include "dbupdate/DbUpdateWindows.h"

#include "app/WindowRegistry.h"
#include "dbupdate/frmAddScriptsFromTextFile.h"
#include "dbupdate/frmDoUpdate.h"
#include "dbupdate/frmFixDB.h"
#include "dbupdate/frmSQL.h"
#include "dbupdate/frmUpdateDB.h"

void installDbUpdateWindows()
{
    windows::registerWindow(QStringLiteral("frmUpdateDB"), [] { return new frmUpdateDB; });
    windows::registerWindow(QStringLiteral("frmDoUpdate"), [] { return new frmDoUpdate(frmDoUpdate::sharedWorker()); });
    windows::registerWindow(QStringLiteral("frmSQL"), [] { return new frmSQL; });
    windows::registerWindow(QStringLiteral("frmAddScriptsFromTextFile"), [] { return new frmAddScriptsFromTextFile; });
    windows::registerWindow(QStringLiteral("frmFixDB"), [] { return new frmFixDB; });
}
