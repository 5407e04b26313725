#pragma once

#include <QString>

namespace db { class Connection; }

// The site's own record in Patient_DATA..tbHospitalInfo as the admin window shows it: the
// first row in hospitalid order.
namespace admin {

struct HospitalRecord {
    QString company;        // Company
    QString opdPassword;    // OPDPassword, the access-rights password
    QString payrollDB;      // PayrollDB, the payroll database's name
};


// The first row; every field empty when the table has none or holds NULL.
HospitalRecord readHospitalRecord(db::Connection &c);

// Sets Company and OPDPassword on every row of the table, both or neither. The values are
// parameters, so a name with a quote is stored as typed.
void saveHospitalInfo(db::Connection &c, const QString &company, const QString &accessRightsPW);

// Sets PayrollDB on the first row only. Throws DbError when the table has no row.
void savePayrollDB(db::Connection &c, const QString &payrollDB);

} // namespace admin
