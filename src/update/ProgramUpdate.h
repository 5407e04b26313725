#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "update/UpdateListTrust.h"

// The work of the program-update window without its widgets: the manifest of updates
// published by the update server (launcher\updates.txt, one "ID|x|module|KIND|path|..."
// line per update), the ledger of what this workstation applied or disregarded
// (InstalledUpdates.txt, newest first), and applying FILE and SCRIPT updates.
namespace update {

// What the window shows while updates are processed. Every member has a do-nothing default,
// so the command line shows only what it wants.
class UpdateView {
public:
    virtual ~UpdateView() = default;
    virtual void enableUpdateButtons(bool enable) { Q_UNUSED(enable); }
    virtual void showPlsWait(bool visible) { Q_UNUSED(visible); }
    virtual void busyPointer(bool on) { Q_UNUSED(on); }
    // The window's own log: new text goes in front of the old.
    virtual void logFront(const QString &text) { Q_UNUSED(text); }
    // "View Script": the script text replaces the program-wide log window's text.
    virtual void showScript(const QString &text) { Q_UNUSED(text); }
    // List1, List2, the installed-ID texts or the notices changed.
    virtual void listsChanged() {}
    // The launcher was replaced and the new one started: end the program at once.
    virtual void endProgram() {}
};

enum class UpdateList { New, Installed };   // List2, List1

enum class UpdateOutcome {
    Recorded,         // applied and in the ledger
    Viewed,           // a script shown, nothing run or recorded
    Stopped,          // a batch failed and the operator stopped the update: not recorded
    NotRecorded,      // the script ran with errors and the operator chose not to record it
    DownloadFailed,   // the file or script did not arrive whole: nothing installed, run or recorded
    Failed,           // a file or ledger error: the manifest was fetched again
    Refused,          // the path leaves the installation root, or a signed list gives no sha256=:
                      // nothing fetched, run or recorded
    Ignored,          // a kind other than FILE and SCRIPT, or no line at that position
    Restarting,       // the launcher was replaced and restarted; the program ends
    Interrupted,      // the script was cut short in an earlier run: not run again until decided
};

class ProgramUpdate {
public:
    explicit ProgramUpdate(UpdateView *view = nullptr);

    // Ledger and manifest.
    void LoadInstalledUpdates();
    void LoadManifest();
    void MarkInstalled(UpdateList list, int Index, const QString &Note);
    bool isInstalled(const QString &id) const { return m_installed.contains(id); }

    // "Check for Updates": fetch the manifest (keeping backups) and list what is new.
    void GetUpdates();
    UpdateOutcome ProcessUpdate(int Index, UpdateList list, bool Apply);
    // Every new update, from the last entry to the first, so removed entries never shift
    // the positions still to come. Stops when the program is ending for a restart.
    void ApplyAllUpdates();

    // Puts `entry` (a manifest line, one space, a note) on top of the ledger.
    static void prependToLedger(const QString &entry);

    static QString ledgerPath();     // program folder & "/InstalledUpdates.txt"
    static QString manifestPath();   // program folder & "/updates.txt"
    // The launcher's own executable, relative to the root folder.
    static bool isLauncherPath(const QString &path);

    // Window state, in the names of its controls.
    QStringList List1;               // ledger lines, newest first
    QStringList List2;               // new updates, in manifest order
    QString txtInstalledIDs;         // "|" then each ledger ID followed by "|"
    QString txtInstalledVer;         // ID of the newest ledger line
    bool chkScriptsOnly = false;
    bool fraInfoVisible = false;
    QString lblINFO;
    bool lblUpdatesAvailVisible = false;
    // Whether the last check's list is signed, and what the window says about it.
    ListTrust trust;

    // What went wrong during the last ProcessUpdate calls (downloads that failed, updates
    // left unrecorded), for the command line's report and exit status.
    QStringList failures;

    // Unattended, a script that cannot run for want of a database is a failure, left
    // unrecorded; the window lists such a script and records it.
    bool scriptsMustRun = false;

private:
    UpdateOutcome finish(UpdateOutcome outcome);
    // "Download failed: " with the line being processed and why.
    QString downloadFailed() const;
    // Lists every script cut short in an earlier run among the failures.
    void reportInterrupted();
    UpdateOutcome runScript(int Index, UpdateList list, bool Apply, const QString &path, const QString &target,
                            const QByteArray &sha256);
    QStringList &listOf(UpdateList list) { return list == UpdateList::New ? List2 : List1; }

    UpdateView m_noView;
    UpdateView *m_view;
    QSet<QString> m_installed;
    QString m_line;                  // the line being processed and its ID
    QString m_id;
};

} // namespace update
