/*
 * Applies a fixed set of schema changes to the patient and build-file databases through
 * SchemaStatements. First it widens listed columns, only where they exist. Then it adds missing
 * columns to the master, guarantor, informant and out-patient tables, and creates tbCoOccupation
 * when it is absent. It also rewrites civil-status rows 6 and 7 and adds IdNum to two history
 * tables. Each statement goes through SchemaStatements, which counts failures. The closing message
 * depends only on failures made since this job began.
 */
#include "dbupdate/SchemaJobs.h"

#include "dbupdate/SchemaStatements.h"
#include "db/Connection.h"
#include "platform/Dialogs.h"

#include <QStringList>

namespace {

// One target type for several columns of one table, each altered by its own statement.
struct Widen {
    const char *table;
    QStringList columns;
    const char *type;
};

struct Column {
    const char *table;
    const char *column;
    const char *type;
};

// Columns that grew over the years; widening them again is harmless.
const Widen kWiden[] = {
    {"patient_data.dbo.tbPatient", {"ReferredFrom"}, "varchar(500)"},
    {"patient_data.dbo.tbmaster", {"Occupation"}, "varchar(500)"},
    {"build_file.dbo.tbcooccupation", {"description"}, "varchar(500)"},
    {"patient_data.dbo.tbmaster2",
     {"SpouseAddress", "FatherAddress", "MotherAddress", "EmployerAddress", "ContactAddress", "SpouseEmpAddress"},
     "varchar(500)"},
    {"patient_data.dbo.tbmaster2", {"Education"}, "varchar(250)"},
    {"patient_data.dbo.tbmaster2", {"SpouseEmail"}, "varchar(50)"},
    {"patient_data.dbo.tbmaster2", {"MotherEmpAddress", "FatherEmpAddress"}, "varchar(500)"},
};

// Always makes the column nullable. For example, ("patient_data.dbo.tbmaster", "Occupation",
// "varchar(500)") gives "alter table patient_data.dbo.tbmaster  alter column Occupation
// varchar(500) null ".
QString alterColumn(const QString &table, const QString &column, const QString &type)
{
    return QStringLiteral("alter table ") + table + QStringLiteral("  alter column ") + column + u' ' + type
           + QStringLiteral(" null ");
}

// Added by AddColumnIfMissing, before the guarantor columns that are widened right after.
const Column kAdded[] = {
    {"tbPatient", "FormDate", "datetime"},
    {"tbOutPatient", "FormDate", "datetime"},
    {"tbpatientinformant", "InformantCelNum", "varchar(15)"},
    {"tbpatientGuarantor", "GuarantorCellNum", "varchar(15)"},
};

// Columns of tbmaster2 added at varchar(500) when missing.
const char *const kMaster2Wide[] = {"MotherEmpName",    "MotherEmpAddress", "FatherEmpName",    "FatherEmpAddress",
                                    "MotherOccupation", "FatherOccupation", "ContactOccupation"};
// Cell-number columns of tbmaster2 added at varchar(15) when missing.
const char *const kMaster2Cell[] = {"ContactCellNum", "FatherCellNum", "MotherCellNum"};

// Added when CheckColumnName finds them missing, each by its own statement.
const Column kChecked[] = {
    {"tbmaster", "VerifiedBy", "varchar(30)"},
    {"tbmaster", "VerifiedByDate", "datetime"},
    {"tbmaster2", "DateMarried", "datetime"},
    {"tbmaster2", "Education", "smallint NULL"},
    {"tbmaster", "CellNum3", "[varchar](20) NULL"},
    {"tbmaster", "CellNum2", "[varchar](20) NULL"},
    {"tbmaster", "CityMunicipalityPSGC", "[varchar](10) NULL"},
    {"tbmaster", "Country", "[varchar](50) NULL"},
    {"tbmaster", "CountryTemp", "[varchar](50) NULL"},
    {"tbmaster", "CityMunicipalityPSGCTemp", "[varchar](10) NULL"},
    {"tbmaster", "BarangayCaptainTemp", "[varchar](50) NULL"},
    {"tbmaster", "HouseStreetTemp", "[varchar](100) NULL"},
    {"tbmaster", "BarangayTemp", "[varchar](50) NULL"},
    {"tbmaster", "ZipCodeTemp", "[varchar](4) NULL"},
    {"tbmaster", "TelNumTemp", "[varchar](50) NULL"},
};

// Columns of tbmaster2 added at varchar(50) through addChecked.
const char *const kMaster2Links[] = {
    "ReferredBy",   "SpouseNorvixHealthRecID", "MotherNorvixHealthRecID",   "FatherNorvixHealthRecID",
    "ReferredByNorvixHealthRecID", "GuarantorNorvixHealthRecID", "ContactNorvixHealthRecID",
    "KinNorvixHealthRecID", "SpouseHospNum", "MotherHospNum", "FatherHospNum", "ReferredByHospNum",
    "GuarantorHospNum", "ContactHospNum"};

// Whether `column` of the table named "db.dbo.table" is there, asked without changing the
// connection's current database. A question that fails answers yes, so that the statement
// that follows says what is wrong.
bool hasColumn(SchemaStatements &s, const QString &qualifiedTable, const QString &column)
{
    // The first dot-separated part names the database and the last the table.
    // "patient_data.dbo.tbmaster2" asks patient_data.INFORMATION_SCHEMA.COLUMNS for TABLE_NAME
    // tbmaster2, with both names bound as parameters.
    const QStringList parts = qualifiedTable.split(u'.');
    try {
        const QString sql = QStringLiteral("select count(*) from ") + parts.first()
            + QStringLiteral(".INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = ? and COLUMN_NAME = ?");
        return s.connection().scalar(sql, {parts.last(), column}).toLongLong() > 0;
    } catch (const std::exception &) {
        return true;
    }
}

// The table is always taken from patient_data.dbo, and the type text is appended as given. For
// example, tbmaster, VerifiedBy, varchar(30) gives "alter table patient_data.dbo.tbmaster add
// VerifiedBy varchar(30) ", while types such as "[varchar](20) NULL" carry their own NULL.
void addChecked(SchemaStatements &s, const QString &table, const QString &column, const QString &type)
{
    s.AddColumnBy(table, column, QStringLiteral("alter table patient_data.dbo.") + table + QStringLiteral(" add ") + column + u' ' + type + u' ');
}

} // namespace

void Demographics(SchemaStatements &s)
{
    // Failures before this point belong to earlier jobs and must not decide this job's closing
    // message.
    const int failuresBefore = s.failures();
    // A column that is not there has nothing to widen: the ones this job adds below (and the
    // occupation table it creates) come at their full width, and widening them first would
    // only fail.
    for (const Widen &w : kWiden)
        for (const QString &column : w.columns) {
            if (hasColumn(s, QLatin1String(w.table), column))
                s.RunSchemaStatement(alterColumn(QLatin1String(w.table), column, QLatin1String(w.type)));
            else
                s.report(QStringLiteral("Not widened, not there: ") + QLatin1String(w.table) + u'.' + column);
        }

    for (const Column &c : kAdded)
        s.AddColumnIfMissing(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.type));
    // GuarantorOccupation is altered to varchar(500) whether it was just added or already there,
    // so an older, narrower column is widened too.
    s.AddColumnIfMissing(QStringLiteral("tbpatientGuarantor"), QStringLiteral("GuarantorOccupation"), QStringLiteral("varchar(500)"));
    s.RunSchemaStatement(alterColumn(QStringLiteral("patient_data.dbo.tbpatientGuarantor"), QStringLiteral("GuarantorOccupation"),
                                     QStringLiteral("varchar(500)")));
    s.AddColumnIfMissing(QStringLiteral("tbpatientGuarantor"), QStringLiteral("PatientRelationship"), QStringLiteral("varchar(30)"));
    // GuarantorName is widened without the presence check that kWiden's columns get.
    s.RunSchemaStatement(alterColumn(QStringLiteral("patient_data.dbo.tbpatientGuarantor"), QStringLiteral("GuarantorName"),
                                     QStringLiteral("varchar(100)")));
    for (const char *column : kMaster2Wide)
        s.AddColumnIfMissing(QStringLiteral("tbmaster2"), QLatin1String(column), QStringLiteral("varchar(500)"));
    for (const char *column : kMaster2Cell)
        s.AddColumnIfMissing(QStringLiteral("tbmaster2"), QLatin1String(column), QStringLiteral("varchar(15)"));

    for (const Column &c : kChecked)
        addChecked(s, QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.type));
    for (const char *column : kMaster2Links)
        addChecked(s, QStringLiteral("tbmaster2"), QLatin1String(column), QStringLiteral("varchar(50)"));

    // An empty answer leads to creating the table, with the full-width Description.
    if (s.CheckTableName(QStringLiteral("tbCoOccupation"), QStringLiteral("Build_file")).isEmpty())
        s.RunSchemaStatement(QStringLiteral("create table Build_File.dbo.tbCoOccupation (ID bigint IDENTITY (1, 1) NOT NULL, "
                                            "[Code] [varchar](10) NULL,[Description] [varchar](500)  NULL,[Status] [varchar](1)  NULL)"));

    // Deleting both ids before inserting them keeps a rerun from adding them twice. The inserts
    // give values by position: id, then name.
    for (const char *id : {"6", "7"})
        s.RunSchemaStatement(QStringLiteral("delete from build_file.dbo.tbcocivilstatus where civilstatusID = '%1'").arg(QLatin1String(id)));
    s.RunSchemaStatement(QStringLiteral("INSERT INTO build_file.dbo.tbcocivilstatus VALUES (6, 'Common Law');"));
    s.RunSchemaStatement(QStringLiteral("INSERT INTO build_file.dbo.tbcocivilstatus VALUES (7, 'Annulled');"));

    // Added once: a second run finds the column instead of failing on it.
    for (const char *table : {"tbHisMaster", "tbHisMaster2"})
        s.AddColumnBy(QLatin1String(table), QStringLiteral("IdNum"),
                      QStringLiteral("ALTER TABLE  PATIENT_DATA..%1  ADD  IdNum  VARCHAR(20) NULL").arg(QLatin1String(table)));

    // The dialogs show either "Done." or the failure text, chosen by doneOrFailed from the
    // failures counted since failuresBefore.
    s.env().ask().message(s.doneOrFailed(failuresBefore, QStringLiteral("Done."), QStringLiteral("the result box")));
}
