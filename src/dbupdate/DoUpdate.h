#pragma once

#include "dbupdate/DbUpdateEnv.h"
#include "dbupdate/ScriptFiles.h"

#include <QString>
#include <functional>

namespace db { class Recordset; }

// The fields of the script window: one DBUpdates row.
struct UpdateFields {
    QString id;            // txtUpdateID
    QString version;       // txtVer
    QString date;          // lblDate
    QString type = QStringLiteral("SCRIPT");   // cboUpdatType
    QString module;        // txtModule
    QString description;   // txtDesc
    QString script;        // txtScript, as stored (grave accents for single quotes)
    QString by;            // txtBy
};

// The script window's work without its controls: load one row, run it batch by batch, or
// store it. The database-update window drives one shared instance row by row through Mode;
// the script window shows an instance and turns its buttons into these calls.
class DoUpdate {
public:
    explicit DoUpdate(DbUpdateEnv env);

    UpdateFields fields;
    // 0 an operator works the window; 1 LoadUpdate runs the row with cmdRunUpdate(0); 2 with
    // cmdRunUpdate(2); 3 LoadUpdate stores the row with cmdSaveUpdate(1).
    int Mode = 0;
    int SourceIDX = 0;     // the store RefreshME reloads from
    QString info;          // lblINFO
    QString notFound;      // why the last LoadUpdate found no row; empty after a row was loaded

    // The window showing this instance, which set the two hooks below.
    const void *shownBy = nullptr;
    // The window closes itself (cmdRunUpdate(0), a save).
    std::function<void()> onUnload;
    // A row was loaded into the fields.
    std::function<void()> onLoaded;
    // `info` (lblINFO) changed during a run.
    std::function<void()> onInfo;
    // A batch failed in an automatic run: open a new script window on the update server's
    // store, titled `title`, reloaded from server number `serverNumber`.
    std::function<void(const QString &title, const QString &serverNumber)> openFixWindow;

    // Where cmdSaveUpdate(2) and (3) write; nullptr: the program folder.
    ScriptFiles *files = nullptr;

    // Loads the row whose `idField` equals fields.id from store `serverIdx`, then acts on Mode.
    // A row that is not there clears the fields (all but the number asked for), says so in
    // `notFound` and the log, and returns false without acting: nothing of the previous script
    // may be run or stored under the new number.
    bool LoadUpdate(const QString &idField, int serverIdx);
    bool RefreshME() { return LoadUpdate(QStringLiteral("ID"), SourceIDX); }

    // Runs the loaded script: 0 on the shared connection marking RunStatus first and closing
    // after, 1 on the shared connection only, 2 on the update server. Returns false when the
    // download failed or a batch raised an error.
    bool cmdRunUpdate(int index);

    // 0 stores the script in the server store, 1 copies it into the local store (a server
    // script under its number, a new or opened local script under fields.version, which no
    // other local script may have), 2 writes its
    // insert statement to updatescripts\<id>.txt and ALLScriptsInsert.txt, 3 adds it to
    // ALLScripts.txt and ALLScriptsInsert.txt. Returns false when the save failed (the error
    // went to the log and the window stays open).
    bool cmdSaveUpdate(int index);

    // SetViewMode(0)'s number for a new script: the update server's newest Build_File ID plus 1.
    void proposeVersion();

    const DbUpdateEnv &env() const { return m_env; }
    DbUpdateEnv &env() { return m_env; }

    // Runs that ended with an error since this instance was made (the headless exit status).
    int failedRuns() const { return m_failedRuns; }

private:
    db::Connection &storeConnection(int index) const;
    void unload() { if (onUnload) onUnload(); }
    void setStoredFields(db::Recordset &rs, const QString &script) const;
    void saveToServer(const QString &script);
    void saveToLocal(const QString &script);
    void saveToFiles(int index, const QString &script);

    DbUpdateEnv m_env;
    int m_failedRuns = 0;
    QString m_loadedLocalId;   // ID of the local-store row last loaded or saved, empty otherwise
    ScriptFiles m_programFolderFiles;
};

// The runner's text preparation: script & CR LF, "''''" -> "''", grave accents -> quotes.
QString prepareScriptText(const QString &stored);

// A harmless batch error: the object is already there.
bool isHarmlessError(const QString &description);
