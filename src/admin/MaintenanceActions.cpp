/*
 * Carries out the admin window's one-click repairs: rebuilding the nurse log book's indexes,
 * rewriting the built-in administrator account, adding the payroll employee list view on the
 * update server, and handing updates to the current-user component. The database steps run inside
 * reported, which turns any std::exception into a message and a false result. The first two also
 * wrap their statements in a transaction that is committed only at the end. Each success message
 * comes only after its work returned without throwing, so a failure shows its description and
 * never a success text.
 */
#include "admin/MaintenanceActions.h"

#include "config/CurrentUser.h"
#include "config/ObjectFactory.h"
#include "dbupdate/UpdateServerConn.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "dbupdate/SchemaStatements.h"
#include "platform/Dialogs.h"

#include <QStringList>

namespace admin {

namespace {

// Runs `work`; a failure is shown with its description and returns false.
template<typename Work>
bool reported(platform::Dialogs &dialogs, Work work)
{
    try {
        // The caller's own follow-up message, if any, appears after the error description shown
        // here.
        work();
        return true;
    } catch (const std::exception &e) {
        dialogs.message(db::errorDescription(e));
        return false;
    }
}

// The four indexes the rebuild leaves on Station..tbNurseLogBook, in creation order.
const QStringList NurseLogBookIndexes = {
    QStringLiteral("tbNurseLogBook_byIDNum"), QStringLiteral("tbNurseLogBook_byHospNum"),
    QStringLiteral("tbNurseLogBook_byPatientType"), QStringLiteral("tbNurseLogBook_byRefNumItemID")};

} // namespace

bool rebuildNurseLogBookIndexes(db::Connection &c, platform::Dialogs &dialogs)
{
    QStringList dropped;
    const bool done = reported(dialogs, [&c, &dropped] {
        // Set before the query so that OBJECT_ID and the unqualified statements resolve in
        // STATION. It stays set after the call, whether the rebuild succeeded or failed.
        c.setDefaultDatabase(QStringLiteral("STATION"));
        // Indexes that enforce a PRIMARY KEY or UNIQUE constraint cannot be dropped with DROP
        // INDEX and stay; OBJECT_ID names the one table even when two schemas hold its name.
        const db::ResultSet existing = c.query(QStringLiteral(
            "SELECT name FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.tbNurseLogBook') "
            "AND name IS NOT NULL AND is_primary_key = 0 AND is_unique_constraint = 0"));
        // All or nothing: a failure half-way must not leave the table without its indexes.
        db::Transaction t(c);
        for (const db::Row &index : existing.rows) {
            // The name goes through bracketed before it is put into the statement, because an
            // identifier cannot be a statement parameter.
            c.execute(QStringLiteral("DROP INDEX ") + bracketed(index.at(0).toString()) + QStringLiteral(" ON [dbo].[tbNurseLogBook]"));
            // A name is recorded only once its DROP has succeeded. After a later failure the list
            // is not shown; IndexesUnchangedText is shown instead.
            dropped << index.at(0).toString();
        }
        // The clustered index is created first, so the nonclustered indexes are built once on top
        // of it instead of being rebuilt when it appears.
        c.execute(QStringLiteral(" CREATE CLUSTERED INDEX [tbNurseLogBook_byIDNum] ON [dbo].[tbNurseLogBook](")
                  + QStringLiteral(" [IDnum] Asc ) "));
        c.execute(QStringLiteral(" CREATE NONCLUSTERED INDEX [tbNurseLogBook_byHospNum] ON [dbo].[tbNurseLogBook]( ")
                  + QStringLiteral("[Hospnum] ASC,    [IDnum] ASC,     [RevenueID] ASC,    [RecordStatus] Asc )"));
        c.execute(QStringLiteral(" CREATE NONCLUSTERED INDEX [tbNurseLogBook_byPatientType] ON [dbo].[tbNurseLogBook]( ")
                  + QStringLiteral(" [PatientType] Asc )"));
        c.execute(QStringLiteral(" CREATE NONCLUSTERED INDEX [tbNurseLogBook_byRefNumItemID] ON [dbo].[tbNurseLogBook]( ")
                  + QStringLiteral(" [ReferenceNum] ASC,     [ItemID] Asc  )"));
        t.commit();
    });
    if (!done) {
        dialogs.message(IndexesUnchangedText);
        return false;
    }
    // Example: after dropping A and B, %1 is "A, B"; with nothing dropped it is "none". %2 always
    // lists the four created names.
    dialogs.message(IndexesRebuiltText.arg(dropped.isEmpty() ? QStringLiteral("none") : dropped.join(QStringLiteral(", ")),
                                           NurseLogBookIndexes.join(QStringLiteral(", "))));
    return true;
}

bool recreateAdminUser(db::Connection &c, platform::Dialogs &dialogs)
{
    const bool done = reported(dialogs, [&c] {
        db::Transaction t(c);
        // The old rows of employee 8 are cleared first, so the account is rebuilt from nothing.
        c.execute(QStringLiteral("delete from password..tbpasswordmaster where employeeid='8'"));
        c.execute(QStringLiteral("delete from password..tbpasswordmain where employeeid='8'"));
        // Every argument is a fixed literal, so no input reaches this call.
        c.execute(QStringLiteral("password..sp_Pass_SaveUser '8', 'ADMIN', 'ADMIN', 'ADMIN', 'AAA', '1/1', '7DA2', '00', '', '', 'A', 'A' "));
        c.execute(QStringLiteral("  ") + QStringLiteral(" INSERT INTO password..tbPasswordMain (EmployeeID,DepartmentID,OriginalDepartment) ")
                  + QStringLiteral(" Values ") + QStringLiteral(" ('8', '20','20')"));
        // Sets the position and both right codes on the row just inserted, matched on all three of
        // its key columns.
        c.execute(QStringLiteral("  Update password..tbPasswordMain SET ") + QStringLiteral(" Position=''")
                  + QStringLiteral(",Right_Code1='A'") + QStringLiteral(",Right_Code2='A'")
                  + QStringLiteral(" WHERE EmployeeID  = '8' and DepartmentID = '20' and OriginalDepartment = '20' "));
        c.execute(QStringLiteral("  ") + QStringLiteral(" INSERT INTO password..tbPasswordMaster (EmployeeID,LastName,Password) ")
                  + QStringLiteral(" Values ") + QStringLiteral(" ('8', 'test','7DA2')"));
        // Reached only when all six statements succeeded.
        t.commit();
    });
    if (done)
        dialogs.message(AdminUserRecreatedText);
    return done;
}

bool addDefaultListView(db::Connection &updateServer, const QString &host, const QString &payrollDB,
                        const QString &payrollTable, platform::Dialogs &dialogs)
{
    // The connection is the database-update window's; nothing has opened it when that window
    // was never connected in this run.
    static const QString connection = QStringLiteral("the update server's database connection (UpdateServerConn)");
    // Only a closed connection is opened. An open one is used as it is, whatever host it points
    // at.
    if (!updateServer.isOpen()) {
        QString why;
        if (!connectUpdateServer(updateServer, host, [&why](const QString &text) { why = text; })) {
            // connectUpdateServer gives its reason through the callback. A full stop is added when
            // missing so that the next sentence of the message reads on.
            if (!why.endsWith(u'.'))
                why += u'.';
            dialogs.message(QStringLiteral("Default List Views could not use %1: it was not open, and opening it failed. %2 "
                                           "Connect it in Admin Tools, Windows, DB Update (\"Update server\", "
                                           "\"1. Connect Update Server\") and try again.")
                                .arg(connection, why));
            return false;
        }
    }
    // The server name is taken before the write, for the failure message.
    const QString server = db::ConnectionString::parse(updateServer.connectionString()).server();
    bool done = true;
    try {
        // A dynamic, optimistic cursor over the table lets addNew and update append a row. Each
        // successful call appends one more row.
        db::Recordset rs = updateServer.openRecordset(QStringLiteral("select * from NRVX..ListView"),
                                                      db::CursorType::Dynamic, db::LockType::Optimistic);
        rs.addNew();
        // The table is named in three parts. Example: payroll database PAY and table tbEmp give
        // PAY..tbEmp.
        rs.setField(QStringLiteral("TableName"), payrollDB + QStringLiteral("..") + payrollTable);
        rs.setField(QStringLiteral("ModuleTPX"), QStringLiteral("General"));
        rs.setField(QStringLiteral("ViewName"), QStringLiteral("EmployeeList"));
        rs.setField(QStringLiteral("FieldList"), QStringLiteral(" EmpNum,LastName,FirstName,MiddleName,DepartmentCode"));
        rs.setField(QStringLiteral("FieldSizes"), QStringLiteral("1000,1500,1500,2000"));
        rs.update();
        rs.close();
    } catch (const std::exception &e) {
        done = false;
        dialogs.message(QStringLiteral("Default List Views could not add the row to NRVX..ListView on %1 to %2: %3")
                            .arg(connection, server, db::errorDescription(e)));
    }
    if (done)
        dialogs.message(QStringLiteral("Done default list."));
    return done;
}

void updateModule(const QString &programFolder, platform::Dialogs &dialogs)
{
    try {
        // The component is made by its ProgId on every call. A failure to create it and a failure
        // inside GetUpdates both reach the catch.
        const auto user = createObjectAs<clsCurrentUser>(clsCurrentUser::ProgId);
        user->GetUpdates(programFolder, QStringLiteral("1Rodedaduro Studio"),
                         QStringLiteral("NORVIX Management Studio.exe"), true);
    } catch (const std::exception &) {
        // The exception's own text is not shown, only this instruction.
        dialogs.message(QStringLiteral("Update CurrentUser.dll first."));
    }
}

} // namespace admin
