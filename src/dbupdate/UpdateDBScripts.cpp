// The store-maintenance buttons of the database-update window: delete, export, duplicates.
#include "dbupdate/UpdateDB.h"

#include "db/Connection.h"
#include "dbupdate/DuplicateScripts.h"
#include "platform/Dialogs.h"

bool UpdateDB::deleteRow(int index, int row)
{
    // An index or row outside the grid returns false without asking.
    if (index < 0 || index > 1 || row < 0 || row >= grid[index].rowCount())
        return false;
    const QString id = grid[index].cell(row, 0);
    // Only No cancels; any other answer from the dialog deletes.
    if (m_env.ask().ask(QStringLiteral("delete?") + id, QString(), platform::Buttons::YesNo) == platform::Answer::No)
        return false;
    bool deleted = false;
    try {
        db::Connection &conn = index == 0 ? *m_env.local : *m_env.server;
        // The ID is bound as a parameter, and the query goes to the store the grid lists.
        conn.execute(QStringLiteral("delete from  ") + UpdatesDBName(index) + QStringLiteral(".dbo.DBUpdates where id=?"), {id});
        deleted = true;
    } catch (const std::exception &e) {
        m_env.ask().message(errorDescription(e));
    }
    // The grid is listed again even after a failed delete, so it shows the store's current state.
    ListUpdates(index);
    return deleted;
}

ExportResult UpdateDB::exportGrid(int index, const QString &folder)
{
    // Clears an earlier Stop; exportScripts watches the flag by reference, so Stop ends the
    // export.
    StopRequested = false;
    return exportScripts(m_env, index, grid[index].firstCells(), folder, StopRequested);
}

void UpdateDB::deleteDuplicates(const std::function<void(const QString &script)> &showScript)
{
    // The connect result is not checked; an unreachable server shows up as the error caught below.
    cmdConnectDB();
    try {
        deleteDuplicateScripts(*m_env.server, {m_env.log, showScript, m_env.yield});
    } catch (const std::exception &e) {
        m_env.ask().message(errorDescription(e));
        return;
    }
    m_env.ask().message(QStringLiteral("DONE"));
}
