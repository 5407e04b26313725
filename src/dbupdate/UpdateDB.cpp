/*
 * Does the database-update window's work without widgets: ListUpdates rebuilds grid 0 from the
 * local store and grid 1 from the update server and records the newest local Version and server ID
 * in lastVer. FetchUpdates copies each listed server row into the local store through the shared
 * DoUpdate worker, and RunPendingUpdates runs each local row and raises dbversion. AutoUpdateCycle
 * repeats list, fetch and run under one update lock, kept in m_cycleLock so the two inner steps
 * reuse it instead of taking their own. The loops yield through letEventsRun and check
 * StopRequested and the lock before each script. Failures set flags that the headless command
 * reads afterwards.
 */
#include "dbupdate/UpdateDB.h"

#include "config/Val.h"
#include "db/Connection.h"
#include "dbupdate/UpdateLock.h"
#include "dbupdate/UpdateServerConn.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QVariant>

#include <functional>

namespace {

// A status column read as a number: '1' counts as 1; NULL and words do not.
bool isOne(const QVariant &v)
{
    if (v.isNull())
        return false;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && d == 1.0;
}

} // namespace

// Members initialise in declaration order, so m_env copies env before it is moved into
// m_ownWorker.
UpdateDB::UpdateDB(DbUpdateEnv env) : m_env(env), m_ownWorker(std::move(env)), m_worker(&m_ownWorker) {}

// The shared worker's failure count is taken now, so scriptsFailed counts only failures after this
// object was made.
UpdateDB::UpdateDB(DbUpdateEnv env, DoUpdate &sharedWorker)
    : m_env(env), m_ownWorker(std::move(env)), m_worker(&sharedWorker), m_failedBefore(sharedWorker.failedRuns())
{
}

bool UpdateDB::cmdConnectDB()
{
    const bool ok = connectUpdateServer(*m_env.server, updateServer, m_env.log);
    // Never cleared here: one failed connect stays reported even if a later one succeeds.
    if (!ok)
        m_connectFailed = true;
    return ok;
}

bool UpdateDB::ListUpdates(int index)
{
    // A pending Stop reports success and leaves the grid as it was.
    if (StopRequested)
        return true;
    if (view)
        view->gridShown(index, false);
    // The server grid connects on demand; if that fails, the query below throws and the catch
    // reports it.
    if (index == 1 && !m_env.server->isOpen())
        cmdConnectDB();

    // listQuery may change the filters (a numeric search sets executed or showAll), so a copy
    // tells whether the view must refresh its boxes.
    const ListFilters before = filters;
    const QString sql = listQuery(index, filters, lastVer[0]);
    if (view && (before.executed != filters.executed || before.showAll != filters.showAll))
        view->filtersChanged();

    UpdateGrid &g = grid[index];
    g.clear();
    try {
        db::Connection &conn = index == 0 ? *m_env.local : *m_env.server;
        if (index == 1)
            m_env.write(sql);
        db::Recordset rs = conn.openRecordset(sql, db::CursorType::Dynamic);

        if (index == 0) {
            // Cast to int so version 10 beats 9; an empty store gives NULL and an empty
            // lastVer[0].
            const QVariant maxVersion = m_env.local->scalar(QStringLiteral("Select  max(cast(Version as int)) as maxVersion  from ")
                                                            + UpdatesDBName(0) + QStringLiteral(".dbo.DBUpdates where 1=1 "));
            lastVer[0] = maxVersion.isNull() ? QString() : maxVersion.toString();
        } else {
            if (rs.eof())
                m_env.write(QStringLiteral("no new updates."));
            const QVariant maxID = m_env.server->scalar(QStringLiteral("Select  max(ID) as maxID  from ") + UpdatesDBName(1)
                                                        + QStringLiteral(".dbo.DBUpdates where 1=1 "));
            lastVer[1] = maxID.isNull() ? QString() : maxID.toString();
        }

        const int fields = rs.fieldCount();
        for (int i = 0; i < fields; ++i)
            g.columns.append(rs.fieldName(i));
        const int runStatus = rs.fieldIndex(QStringLiteral("RunStatus"));
        const int success = rs.fieldIndex(QStringLiteral("Success"));
        const int id = rs.fieldIndex(QStringLiteral("ID"));
        g.rows.reserve(rs.recordCount());
        // Stop ends the reading early, leaving the rows read so far in the grid.
        for (; !rs.eof() && !StopRequested; rs.moveNext()) {
            // With the missing filter, a server row whose ID already exists as a local version is
            // skipped, at one local query per row.
            if (index == 1 && filters.missing) {
                const db::Recordset local = m_env.local->openRecordset(
                    QStringLiteral("Select script from Build_FILE.dbo.DBUpdates where version='") + gridCellText(rs.field(id)) + u'\'');
                if (!local.eof())
                    continue;
            }
            QStringList cells;
            cells.reserve(fields);
            for (int i = 0; i < fields; ++i)
                cells.append(gridCellText(rs.field(i)));
            g.rows.append(std::move(cells));
            // Marks are only appended for the local grid, one per row, so they stay parallel to
            // its rows. Success is checked last and wins: RunStatus 1 and Success 1 give
            // Succeeded; an absent column gives index -1 and no mark.
            if (index == 0) {
                RowMark mark = RowMark::None;
                if (runStatus >= 0 && isOne(rs.field(runStatus)))
                    mark = RowMark::Started;
                if (success >= 0 && isOne(rs.field(success)))
                    mark = RowMark::Succeeded;
                g.marks.append(mark);
            }
        }
        rs.close();
    } catch (const std::exception &e) {
        // The grid keeps the rows read before the error; the local connection is reopened and the
        // server reconnected so the next listing can work.
        m_incomplete = true;
        m_env.write(errorDescription(e) + sql);
        if (m_env.reopenLocal)
            m_env.reopenLocal();
        cmdConnectDB();
        if (view)
            view->gridChanged(index);
        return false;
    }
    if (view) {
        view->gridChanged(index);
        view->gridShown(index, true);
    }
    return true;
}

bool UpdateDB::underUpdateLock(const QString &work, QString *why, const std::function<void(const QString &)> &body)
{
    // Inside the cycle the lock is already held; body runs under it, and a loss is reported as
    // stopping the cycle.
    if (m_cycleLock) {
        body(QStringLiteral("the cycle"));
        return true;
    }
    std::unique_ptr<DatabaseUpdateLock> own;
    // Without a local database this succeeds with own empty, m_cycleLock stays null and
    // lockStillHeld then always passes.
    if (!takeUpdateLock(own, why))
        return false;
    m_cycleLock = own.get();
    // Declared after own, the guard is destroyed first: m_cycleLock is cleared before the lock is
    // released, also when body throws.
    const auto lockGoes = qScopeGuard([this] { m_cycleLock = nullptr; });
    body(work);
    return true;
}

void UpdateDB::FetchUpdates()
{
    // Two copies of one script made at once would both be added: the copy takes the lock too.
    underUpdateLock(QStringLiteral("Get Updates"), nullptr, [this](const QString &work) { fetchUpdates(work); });
}

void UpdateDB::fetchUpdates(const QString &work)
{
    m_lockLost = false;
    m_worker->Mode = 3;
    // A copy of the IDs: the listings at the end, or code run during letEventsRun, may rebuild
    // grid[1] without changing this loop.
    const QStringList ids = grid[1].firstCells();
    m_env.write(QStringLiteral("updates: ") + QString::number(ids.size()));
    for (int r = 0; r < ids.size(); ++r) {
        setCurrentRow(1, r);
        m_env.letEventsRun();
        // Checked before each script, since another workstation may take the lock while this one
        // yields.
        if (!lockStillHeld(m_cycleLock, work, ids.at(r))) {
            m_lockLost = true;
            break;
        }
        m_worker->SourceIDX = 1;
        m_worker->fields.id = ids.at(r);
        // SourceIDX 1 with the ID selects the server row; the result of the load is not checked
        // here.
        m_worker->LoadUpdate(QStringLiteral("ID"), 1);
        if (StopRequested)
            break;
    }
    m_worker->Mode = 0;
    if (!m_lockLost)
        m_env.write(QStringLiteral("Fetch complete."));
    // Both grids are listed again, also after a lost lock, so the local grid shows what was
    // copied.
    ListUpdates(0);
    ListUpdates(1);
}

bool UpdateDB::RunPendingUpdates(QString *error)
{
    // Started by hand ("Execute Listed"), the run takes the update lock itself, as the cycle
    // does: another workstation's nightly cycle may be running these very scripts.
    bool ran = false;
    // True only when the lock was had and the loop did not fail; within the cycle underUpdateLock
    // itself always succeeds.
    return underUpdateLock(QStringLiteral("Execute Listed"), error,
                           [&](const QString &work) { ran = runPendingUpdates(work, error); })
        && ran;
}

bool UpdateDB::runPendingUpdates(const QString &work, QString *error)
{
    if (view)
        view->listsEnabled(false);
    m_lockLost = false;
    m_worker->Mode = 1;
    // Iterates a copy for the same reason as fetchUpdates; ListUpdates(0) at the end rebuilds
    // grid[0].
    const UpdateGrid rows = grid[0];
    // Opened afresh for each script: while the loop yields, another window may reopen the
    // shared connection (ReconnectDB after a failed billing pass), and a result kept across
    // that would write through the connection that was closed.
    const auto openVersion = [this] {
        return m_env.local->openRecordset(QStringLiteral("select dbversion from [PATIENT_DATA].[dbo].[tbHospitalInfo] "),
                                          db::CursorType::Dynamic, db::LockType::Optimistic);
    };
    try {
        // Opened once before the loop so a missing table or dropped connection fails before any
        // script runs.
        openVersion().close();
        for (int r = 0; r < rows.rowCount() && !StopRequested; ++r) {
            setCurrentRow(0, r);
            m_env.letEventsRun();
            const QString id = rows.cell(r, 0);
            // Column 0 is the ID; column 6 is cut to 50 characters with line breaks flattened, so
            // "ALTER X\r\nGO" logs as "ALTER X GO".
            const QString head = rows.cell(r, 6).left(50).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            m_env.write(QStringLiteral("Running ") + id + u' ' + head);
            m_env.letEventsRun();
            if (!lockStillHeld(m_cycleLock, work, id)) {
                m_lockLost = true;
                break;
            }
            m_worker->SourceIDX = 0;
            m_worker->fields.id = id;
            // A script that is no longer there did not run: the version stays.
            if (!m_worker->LoadUpdate(QStringLiteral("ID"), 0))
                continue;
            // A NULL dbversion compares as unknown, never as smaller, and stays NULL.
            db::Recordset version = openVersion();
            const QVariant current = version.field(QStringLiteral("dbversion"));
            // Compared as numbers: dbversion 120 with script 125 becomes 125, while script 118
            // leaves 120, so dbversion never goes down.
            if (!current.isNull() && Val(current.toString()) < Val(id)) {
                version.setField(QStringLiteral("dbversion"), qlonglong(Val(id)));
                version.update();
            }
            version.close();
            m_env.letEventsRun();
            if (StopRequested)
                break;
        }
    } catch (const std::exception &e) {
        // Mode is reset and the lists re-enabled, but nothing is relisted; the caller gets the
        // description through error.
        m_incomplete = true;
        m_worker->Mode = 0;
        if (error)
            *error = errorDescription(e);
        if (view)
            view->listsEnabled(true);
        return false;
    }
    m_worker->Mode = 0;
    // Only a complete run logs completion and relists; a stop or lost lock leaves the grid as it
    // was.
    if (!StopRequested && !m_lockLost) {
        m_env.write(QStringLiteral("Update complete."));
        ListUpdates(0);
    }
    if (view)
        view->listsEnabled(true);
    return true;
}

bool UpdateDB::takeUpdateLock(std::unique_ptr<DatabaseUpdateLock> &lock, QString *why)
{
    // Reset on every attempt so lockedOut describes only the latest Run All, cycle or Execute
    // Listed.
    m_lockedOut = false;
    // Without a local database there is nothing to lock; the work reports that itself.
    if (!m_env.local || !m_env.local->isOpen())
        return true;
    QString error;
    try {
        std::unique_ptr<db::Connection> own;
        // The lock gets a connection of its own, so it belongs to that session and not to
        // m_env.local, which reopenLocal may replace.
        if (m_env.openLockConnection) {
            own = m_env.openLockConnection();
        } else {
            own = std::make_unique<db::Connection>();
            own->open(m_env.local->connectionString());
        }
        lock = std::make_unique<DatabaseUpdateLock>(std::move(own));
        switch (lock->acquire(&error)) {
        case DatabaseUpdateLock::Outcome::Acquired:
            return true;
        // Another workstation holds it: a fixed text is logged and lockedOut is set, but the work
        // is not marked incomplete.
        case DatabaseUpdateLock::Outcome::HeldElsewhere:
            m_lockedOut = true;
            error = DatabaseUpdateLock::HeldElsewhereText;
            break;
        case DatabaseUpdateLock::Outcome::Failed:
            m_incomplete = true;
            break;
        }
    } catch (const std::exception &e) {
        m_incomplete = true;
        error = errorDescription(e);
    }
    // Releases any half-made lock before reporting.
    lock.reset();
    m_env.write(error);
    if (why)
        *why = error;
    return false;
}

bool UpdateDB::lockStillHeld(DatabaseUpdateLock *lock, const QString &work, const QString &id)
{
    if (!lock)
        return true;
    QString error;
    if (lock->stillHeld(&error))
        return true;
    // An error text is only set when stillHeld failed to ask; a plain loss logs just LostText.
    if (!error.isEmpty())
        m_env.write(error);
    m_env.write(DatabaseUpdateLock::LostText.arg(work, id));
    m_incomplete = true;
    return false;
}

void UpdateDB::RunAll()
{
    // Local to RunAll, released when this function returns by any path, and never published in
    // m_cycleLock.
    std::unique_ptr<DatabaseUpdateLock> lock;
    if (!takeUpdateLock(lock))
        return;
    m_worker->Mode = 2;
    const QStringList ids = grid[1].firstCells();
    try {
        for (int r = 0; r < ids.size(); ++r) {
            setCurrentRow(1, r);
            m_env.letEventsRun();
            // Another workstation may have taken the lock while this one yielded.
            if (!lockStillHeld(lock.get(), QStringLiteral("Run All"), ids.at(r))) {
                m_worker->Mode = 0;
                // Unlike the cycle, a lost lock is also shown in a dialog.
                m_env.ask().message(DatabaseUpdateLock::LostText.arg(QStringLiteral("Run All"), ids.at(r)));
                return;
            }
            m_worker->fields.id = ids.at(r);
            m_worker->LoadUpdate(QStringLiteral("ID"), 1);
            // Written for every row without comparing, so after rows 501 and 502 dbversion is
            // '502' even if it was higher before.
            m_env.local->execute(QStringLiteral("UPDATE [PATIENT_DATA].[dbo].[tbHospitalInfo] SET dbversion='") + ids.at(r) + u'\'');
        }
    } catch (const std::exception &e) {
        m_worker->Mode = 0;
        m_env.ask().message(errorDescription(e));
        return;
    }
    m_worker->Mode = 0;
    m_env.write(QStringLiteral("Update complete."));
}

void UpdateDB::AutoUpdateCycle()
{
    // A cycle started while one yields returns at once.
    if (m_cycleRunning)
        return;
    std::unique_ptr<DatabaseUpdateLock> lock;
    if (!takeUpdateLock(lock))
        return;
    // Other windows run while the cycle yields; each script first makes sure the lock is
    // still this cycle's.
    m_cycleLock = lock.get();
    m_lockLost = false;
    m_cycleRunning = true;
    // Clears an earlier Stop so it does not end the new cycle immediately.
    StopRequested = false;
    filters.resetForCycle();
    if (view)
        view->filtersChanged();
    for (;;) {
        if (StopRequested)
            break;
        ListUpdates(0);
        m_env.letEventsRun();
        // Snapshot of the server rows and the newest local version before fetching, compared after
        // the relisting below.
        const QStringList fetched = grid[1].firstCells();
        const QString newestBefore = lastVer[0];
        FetchUpdates();
        if (m_lockLost)
            break;
        m_env.letEventsRun();
        QString error;
        // A failed run is logged and the cycle still relists the server to decide whether to go
        // on.
        if (!RunPendingUpdates(&error))
            m_env.write(error);
        if (m_lockLost)
            break;
        m_env.letEventsRun();
        ListUpdates(1);
        // Nothing new on the server ends the cycle normally.
        if (grid[1].rowCount() == 0 || StopRequested)
            break;
        // The server lists what is newer than the newest local version; when copying did not
        // raise it and the server offers the very rows just copied, the next pass would copy
        // them again, all night. Rows left in the grid from an earlier listing (Show All, a
        // search) may well be old ones: the fresh listing after them still gets its pass.
        if (!fetched.isEmpty() && Val(lastVer[0]) <= Val(newestBefore) && grid[1].firstCells() == fetched) {
            m_env.write(QStringLiteral("Automatic update stopped: %1 scripts were fetched but the newest local version "
                                       "stayed at %2, so the update server would offer the same scripts again.")
                            .arg(fetched.size())
                            .arg(newestBefore.isEmpty() ? QStringLiteral("0") : newestBefore));
            m_incomplete = true;
            break;
        }
    }
    // The lock itself is released when lock goes out of scope right after.
    m_cycleLock = nullptr;
    m_cycleRunning = false;
}

void UpdateDB::tmrAutoUpdateTick()
{
    // A tick while the cycle yields finds AutoUpdateDone still False; it must not start a
    // second cycle inside the running one.
    if (m_cycleRunning)
        return;
    const int hour = platform::clock().now().time().hour();
    // Example: the cycle runs at the first tick in 02:xx; ticks until 02:59 return; the first tick
    // from 03:00 re-arms, and the next run is the following night at 02:00.
    if (AutoUpdateDone) {
        if (hour >= 3)
            AutoUpdateDone = false;
        return;
    }
    if (hour == 2) {
        AutoUpdateCycle();
        // Set even when the cycle was locked out or stopped early, so it is not retried that
        // night.
        AutoUpdateDone = true;
    }
}

void UpdateDB::createUpdatesDB(int index)
{
    // Index 0 is the local store; any other index means the update server.
    createUpdatesTables(index == 0 ? *m_env.local : *m_env.server, index);
}

// The global-scope qualifier calls the free updateLogDB; unqualified, the name would resolve to
// this member.
void UpdateDB::updateLogDB()
{
    ::updateLogDB(*m_env.local, m_env.log);
}
