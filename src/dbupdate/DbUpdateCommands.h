#pragma once

#include <QStringList>
#include <QTextStream>

// Registers the headless commands of this folder (db-update, fix-refnums, export-scripts) with the command line.
void registerDbUpdateCommands();

// norvix-studio db-update [--app-dir DIR] [--update-server HOST]: one nightly cycle without
// windows. Prints the log; exit 0 when done, 1 when a script failed or the cycle could not
// finish (a listing or the run loop failed), 2 for a usage error,
// 3 when the local database or the update server could not be reached.
int runDbUpdateCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// norvix-studio export-scripts --store local|server [--dir DIR] [--update-server HOST]: every
// script of one store into DIR's ALLScripts.txt and ALLScriptsInsert.txt (DIR: the program
// folder). Exit 0 when written, 1 when the listing or the export failed, 2 for a usage error,
// 3 when the local database or the update server could not be reached.
int runExportScriptsCommand(const QStringList &args, QTextStream &out, QTextStream &err);
