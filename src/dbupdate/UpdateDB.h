#pragma once

#include "dbupdate/DbUpdateEnv.h"
#include "dbupdate/DoUpdate.h"
#include "dbupdate/ScriptExport.h"
#include "dbupdate/UpdateStore.h"

#include <QString>
#include <functional>
#include <memory>

class DatabaseUpdateLock;

// What the database-update window shows of the work below; the window implements it, the
// headless command leaves it out.
class UpdateDBView {
public:
    virtual ~UpdateDBView() = default;
    virtual void gridChanged(int /*index*/) {}            // rows, lblCount, lbllastVer
    virtual void gridShown(int /*index*/, bool /*shown*/) {}
    virtual void currentRow(int /*index*/, int /*row*/) {}
    virtual void filtersChanged() {}                      // a numeric search or the cycle set boxes
    virtual void listsEnabled(bool /*enabled*/) {}        // EnableLists
};

// The database-update window's work without widgets: list both stores, fetch the server's new
// scripts into the local store, run the pending ones, and the nightly cycle that does all
// three. The window keeps its controls and this state in step.
class UpdateDB {
public:
    explicit UpdateDB(DbUpdateEnv env);
    // With the script window instance that the program shares between its windows.
    UpdateDB(DbUpdateEnv env, DoUpdate &sharedWorker);

    // Window state.
    QString updateServer;            // txtUpdateServer
    ListFilters filters;
    UpdateGrid grid[2];              // lstUpdateView(0), lstUpdateView(1)
    QString lastVer[2];              // lbllastVer(0), lbllastVer(1)
    bool StopRequested = false;
    bool AutoUpdateDone = false;
    UpdateDBView *view = nullptr;

    // The shared script window that the loops drive.
    DoUpdate &worker() { return *m_worker; }
    const DbUpdateEnv &env() const { return m_env; }

    // cmdConnectDB.
    bool cmdConnectDB();
    // Rebuilds grid `index` from its store; false when the listing failed.
    bool ListUpdates(int index);
    // Copies every row of the server grid into the local store, under the update lock (nothing
    // is copied, and the log says why, while another workstation holds it).
    void FetchUpdates();
    // Runs every script of the local grid; false with the description when the loop itself
    // failed or, started outside the cycle, the update lock could not be taken.
    bool RunPendingUpdates(QString *error = nullptr);
    // cmdRunAll: runs every script of the server grid on the update server, setting dbversion.
    void RunAll();
    // List, fetch and run until the update server lists nothing new.
    void AutoUpdateCycle();
    bool cycleRunning() const { return m_cycleRunning; }
    // tmrAutoUpdate: the cycle once in the 02:00 hour, armed again from 03:00.
    void tmrAutoUpdateTick();
    // cmdCreateUpdatesDB(index) and cmdUpdateLogDB.
    void createUpdatesDB(int index);
    void updateLogDB();

    // The store-maintenance buttons (UpdateDBScripts.cpp).
    // cmdDelete(index): asks once about the current row of grid `index` and deletes that one
    // row unless the answer is No, then lists the grid again. False when nothing was deleted.
    bool deleteRow(int index, int row);
    // cmdExport(index): the scripts of grid `index` into ALLScripts.txt and
    // ALLScriptsInsert.txt in `folder` (empty: the program folder). Stop ends it.
    ExportResult exportGrid(int index, const QString &folder = QString());
    // cmdDeleteDuplicates on the update server's Build_File; "DONE" at the end.
    void deleteDuplicates(const std::function<void(const QString &script)> &showScript = {});

    // For the headless command: a connect that failed and scripts whose run failed.
    bool serverConnectFailed() const { return m_connectFailed; }
    int scriptsFailed() const { return m_worker->failedRuns() - m_failedBefore; }
    // Work left undone: a listing or the run loop failed, or a cycle stopped because its
    // copies did not advance the newest local version.
    bool workIncomplete() const { return m_incomplete; }
    // The last cycle, Run All or Execute Listed found another workstation updating this
    // database and ran nothing.
    bool lockedOut() const { return m_lockedOut; }

private:
    void setCurrentRow(int index, int row) { if (view) view->currentRow(index, row); }
    // Takes the database's update lock on a connection of its own, held for `lock`'s
    // lifetime; false (logged, the reason in `why`) when the work must not start. Without a
    // local database there is nothing to lock and `lock` stays empty.
    bool takeUpdateLock(std::unique_ptr<class DatabaseUpdateLock> &lock, QString *why = nullptr);
    // Runs `body` under the update lock: the cycle's own when the cycle runs it, else one taken
    // for this work alone (false, with the reason in `why`, when it cannot be had). `body` gets
    // the name of what stops if the lock is lost: "the cycle", or `work`.
    bool underUpdateLock(const QString &work, QString *why, const std::function<void(const QString &)> &body);
    void fetchUpdates(const QString &work);
    bool runPendingUpdates(const QString &work, QString *error);
    // False (logged, the work marked incomplete) when `lock` was lost before script `id`;
    // `work` names what stops. True without a lock (no local database).
    bool lockStillHeld(DatabaseUpdateLock *lock, const QString &work, const QString &id);

    DbUpdateEnv m_env;
    DoUpdate m_ownWorker;
    DoUpdate *m_worker;
    int m_failedBefore = 0;
    bool m_cycleRunning = false;
    bool m_connectFailed = false;
    bool m_incomplete = false;
    bool m_lockedOut = false;
    DatabaseUpdateLock *m_cycleLock = nullptr;   // while the nightly cycle runs
    bool m_lockLost = false;
};
