#pragma once

#include <QStringList>
#include <QTextStream>

// Registers the headless commands of this folder (program-update) with the command line.
void registerUpdateCommands();

// program-update [--server HOST[:PORT]] [--folder NAME] [--scripts-only] [--apply-all]:
// fetches the update list as "Check for Updates" does and prints the new lines; with
// --apply-all applies them as "Update All" does, answering No to every question. Returns 1
// when a download or an update failed, 2 on a usage error.
int runProgramUpdate(const QStringList &args, QTextStream &out, QTextStream &err);
