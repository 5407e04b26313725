#include "admin/MaintenanceActions.h"

#include "config/CurrentUser.h"
#include "config/ObjectFactory.h"
#include "dbupdate/UpdateServerConn.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"

#include <QStringList>

namespace admin {

namespace {

// Runs `work`; a failure is shown with its description and returns false.
template<typename Work>
bool reported(platform::Dialogs &dialogs, Work work)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        dialogs.message(db::errorDescription(e));
        return false;
    }
}

} // namespace

bool rebuildNurseLogBookIndexes(db::Connection &c, platform::Dialogs &dialogs)
{
    return reported(dialogs, [&c] {
        c.setDefaultDatabase(QStringLiteral("STATION"));
        QStringList existing;
        db::Recordset rs = c.openRecordset(QStringLiteral(
            "select * from sys.indexes where object_id = (select object_id from sys.objects where name = 'tbnurselogbook')"));
        for (; !rs.eof(); rs.moveNext()) {
            // The table's heap entry has no name and is no index to drop.
            const QVariant name = rs.field(QStringLiteral("name"));
            if (!name.isNull() && !name.toString().isEmpty())
                existing << name.toString();
        }
        rs.close();
        for (const QString &name : existing)
            c.execute(QStringLiteral("drop index ") + name + QStringLiteral(" on tbnurselogbook "));
        c.execute(QStringLiteral(" CREATE CLUSTERED INDEX [tbNurseLogBook_byIDNum] ON [dbo].[tbNurseLogBook](")
                  + QStringLiteral(" [IDnum] Asc ) "));
        c.execute(QStringLiteral(" CREATE NONCLUSTERED INDEX [tbNurseLogBook_byHospNum] ON [dbo].[tbNurseLogBook]( ")
                  + QStringLiteral("[Hospnum] ASC,    [IDnum] ASC,     [RevenueID] ASC,    [RecordStatus] Asc )"));
        c.execute(QStringLiteral(" CREATE NONCLUSTERED INDEX [tbNurseLogBook_byPatientType] ON [dbo].[tbNurseLogBook]( ")
                  + QStringLiteral(" [PatientType] Asc )"));
        c.execute(QStringLiteral(" CREATE NONCLUSTERED INDEX [tbNurseLogBook_byRefNumItemID] ON [dbo].[tbNurseLogBook]( ")
                  + QStringLiteral(" [ReferenceNum] ASC,     [ItemID] Asc  )"));
    });
}

bool recreateAdminUser(db::Connection &c, platform::Dialogs &dialogs)
{
    const bool done = reported(dialogs, [&c] {
        db::Transaction t(c);
        c.execute(QStringLiteral("delete from password..tbpasswordmaster where employeeid='8'"));
        c.execute(QStringLiteral("delete from password..tbpasswordmain where employeeid='8'"));
        c.execute(QStringLiteral("password..sp_Pass_SaveUser '8', 'ADMIN', 'ADMIN', 'ADMIN', 'AAA', '1/1', '7DA2', '00', '', '', 'A', 'A' "));
        c.execute(QStringLiteral("  ") + QStringLiteral(" INSERT INTO password..tbPasswordMain (EmployeeID,DepartmentID,OriginalDepartment) ")
                  + QStringLiteral(" Values ") + QStringLiteral(" ('8', '20','20')"));
        c.execute(QStringLiteral("  Update password..tbPasswordMain SET ") + QStringLiteral(" Position=''")
                  + QStringLiteral(",Right_Code1='A'") + QStringLiteral(",Right_Code2='A'")
                  + QStringLiteral(" WHERE EmployeeID  = '8' and DepartmentID = '20' and OriginalDepartment = '20' "));
        c.execute(QStringLiteral("  ") + QStringLiteral(" INSERT INTO password..tbPasswordMaster (EmployeeID,LastName,Password) ")
                  + QStringLiteral(" Values ") + QStringLiteral(" ('8', 'test','7DA2')"));
        t.commit();
    });
    if (done)
        dialogs.message(QStringLiteral("Done."));
    return done;
}

bool addDefaultListView(db::Connection &updateServer, const QString &host, const QString &payrollDB,
                        const QString &payrollTable, platform::Dialogs &dialogs)
{
    // The connection is the database-update window's; nothing has opened it when that window
    // was never connected in this run.
    static const QString connection = QStringLiteral("the update server's database connection (UpdateServerConn)");
    if (!updateServer.isOpen()) {
        QString why;
        if (!connectUpdateServer(updateServer, host, [&why](const QString &text) { why = text; })) {
            if (!why.endsWith(u'.'))
                why += u'.';
            dialogs.message(QStringLiteral("Default List Views could not use %1: it was not open, and opening it failed. %2 "
                                           "Connect it in Admin Tools, Windows, DB Update (\"Update server\", "
                                           "\"1. Connect Update Server\") and try again.")
                                .arg(connection, why));
            return false;
        }
    }
    const QString server = db::ConnectionString::parse(updateServer.connectionString()).server();
    bool done = true;
    try {
        db::Recordset rs = updateServer.openRecordset(QStringLiteral("select * from NRVX..ListView"),
                                                      db::CursorType::Dynamic, db::LockType::Optimistic);
        rs.addNew();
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
        const auto user = createObjectAs<clsCurrentUser>(clsCurrentUser::ProgId);
        user->GetUpdates(programFolder, QStringLiteral("1Rodedaduro Studio"),
                         QStringLiteral("NORVIX Management Studio.exe"), true);
    } catch (const std::exception &) {
        dialogs.message(QStringLiteral("Update CurrentUser.dll first."));
    }
}

} // namespace admin
