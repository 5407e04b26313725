#pragma once

#include "dbupdate/DbUpdateEnv.h"

#include <QString>
#include <QStringList>

// cmdExport: the scripts `ids` of store `index` (0 local, 1 update server), in that order,
// into ALLScripts.txt (each script and its GO line) and ALLScriptsInsert.txt (one insert
// statement each) in `folder`, the way the script window's "Save Text File" writes them.
// The two files are replaced together at the end; a stop keeps what was exported so far.
// A row that is gone by now is skipped (the log says so). Returns false when an error ended
// the export: its description was shown in a message box and the previous files stay.
struct ExportResult {
    int exported = 0;
    bool stopped = false;
    bool ok = true;
};
ExportResult exportScripts(const DbUpdateEnv &env, int index, const QStringList &ids, const QString &folder,
                           const bool &stopRequested);
