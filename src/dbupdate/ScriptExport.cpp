/*
 * Exports scripts by loading each id into one reused DoUpdate worker and saving it with mode 3
 * into a CollectedScriptFiles. That object gathers the text, so both collection files are written
 * only by commit(), after the loop.
 */
#include "dbupdate/ScriptExport.h"

#include "dbupdate/DoUpdate.h"
#include "dbupdate/ScriptFiles.h"
#include "platform/Dialogs.h"

#include <QDir>

ExportResult exportScripts(const DbUpdateEnv &env, int index, const QStringList &ids, const QString &folder,
                           const bool &stopRequested)
{
    ExportResult result;
    CollectedScriptFiles files(folder);
    DoUpdate worker(env);
    worker.files = &files;
    QString failure;

    QDir().mkpath(files.scriptsFolder());
    env.write(QStringLiteral("Saving scripts to...") + QDir::toNativeSeparators(files.scriptsFolder() + u'/'));
    for (const QString &id : ids) {
        if (stopRequested) {
            result.stopped = true;
            break;
        }
        // Fields are reset for each id so nothing from the previous script carries over.
        worker.fields = UpdateFields();
        worker.fields.id = id;
        if (!worker.LoadUpdate(QStringLiteral("ID"), index))
            continue;
        env.write(worker.fields.script + QStringLiteral("\r\nGO\r\n"));
        env.write(QStringLiteral("\r\n"));
        if (!worker.cmdSaveUpdate(3)) {
            failure = QStringLiteral("ID ") + id + QStringLiteral(" could not be exported; see the log.");
            break;
        }
        ++result.exported;
        env.letEventsRun();
    }
    // A stop still reaches commit, so what was gathered before it is written. A failed save skips
    // commit entirely.
    if (failure.isEmpty()) {
        try {
            files.commit();
        } catch (const std::exception &e) {
            failure = errorDescription(e);
        }
    }
    if (!failure.isEmpty()) {
        env.ask().message(failure);
        result.ok = false;
    }
    return result;
}
