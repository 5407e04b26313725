/*
 * Reads and writes the site's row of Patient_DATA..tbHospitalInfo through db::Connection. The read
 * and the payroll write share one query ordered by hospitalid, so both act on the same first row.
 * The company and password write updates the whole table inside one transaction.
 */
#include "admin/HospitalRecord.h"

#include "db/Connection.h"
#include "db/DbError.h"

namespace {

const QString HospitalRecordQuery =
    QStringLiteral("select Company,OPDPassword,PayrollDB from Patient_DATA..tbHospitalInfo order by hospitalid asc ");

} // namespace

namespace admin {

HospitalRecord readHospitalRecord(db::Connection &c)
{
    db::Recordset rs = c.openRecordset(HospitalRecordQuery);
    HospitalRecord record;
    // Only the first row is read. With no row, the record keeps its default empty strings.
    if (!rs.eof()) {
        record.company = rs.field(QStringLiteral("Company")).toString();
        record.opdPassword = rs.field(QStringLiteral("OPDPassword")).toString();
        record.payrollDB = rs.field(QStringLiteral("PayrollDB")).toString();
    }
    rs.close();
    return record;
}

void saveHospitalInfo(db::Connection &c, const QString &company, const QString &accessRightsPW)
{
    // Committed only after both updates succeed; an exception from either one skips the commit.
    db::Transaction t(c);
    c.execute(QStringLiteral("update Patient_DATA..tbHospitalInfo set Company=? "), {company});
    c.execute(QStringLiteral("update Patient_DATA..tbHospitalInfo set OPDPassword=?"), {accessRightsPW});
    t.commit();
}

void savePayrollDB(db::Connection &c, const QString &payrollDB)
{
    // A dynamic, optimistically locked cursor lets the first row be edited in place and written
    // back by update().
    db::Recordset rs = c.openRecordset(HospitalRecordQuery, db::CursorType::Dynamic, db::LockType::Optimistic);
    if (rs.eof())
        throw db::DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    rs.setField(QStringLiteral("PayrollDB"), payrollDB);
    rs.update();
    rs.close();
}

} // namespace admin
