/*
 * Rebuilds the patient history tables and the master audit copies once the operator agrees.
 * ReCreateHistTables drops and re-creates each tbhis table from its live tb table through
 * RecreateHistTable, then adds the EditNum and action columns those empty copies lack. Last, it
 * makes sure tbMasterHist and tbMaster2Hist exist and carry their audit columns. Every statement
 * and the confirmation question go through the SchemaStatements passed in.
 */
#include "dbupdate/SchemaJobs.h"

#include "dbupdate/SchemaStatements.h"
#include "platform/Dialogs.h"

namespace {

// Suffixes of the live tables: each name gives the source patient_data.dbo.tb<name> and the
// history copy tbhis<name>, so "Master" pairs tbMaster with tbhisMaster.
const char *const kHistBases[] = {"Master",           "Master2",        "Patient",          "Patient2",
                                  "PatientDiagnosis", "PatientGuarantor", "PatientHistory", "OutPatient",
                                  "MasterAllergies",  "PatientInformant", "OutPatientHistory"};

// The same eleven history tables as kHistBases, named as AddColumnIfMissing receives them.
const char *const kEditNumTables[] = {"tbhismaster",          "tbhismaster2",          "tbhisPatient",
                                      "tbhisPatient2",        "tbhisPatientDiagnosis", "tbhisPatientGuarantor",
                                      "tbhisPatientHistory",  "tbhisOutPatient",       "tbhisMasterAllergies",
                                      "tbhisPatientInformant", "tbhisOutPatientHistory"};

// An empty copy of the live table's columns, re-created whatever the old copy held.
void RecreateHistTable(SchemaStatements &s, const QString &name)
{
    const QString hist = QStringLiteral("patient_data.dbo.tbhis") + name;
    // The drop is not conditional, so the check below normally finds nothing and the copy is taken
    // again.
    s.RunSchemaStatement(QStringLiteral("drop table ") + hist);
    // Select Into with WHERE 1=0 copies the live table's columns but none of its rows; it runs
    // only when CheckTableName returns an empty string.
    if (s.CheckTableName(QStringLiteral("tbhis") + name, QStringLiteral("Patient_Data")).isEmpty())
        s.RunSchemaStatement(QStringLiteral("Select * Into ") + hist + QStringLiteral(" From  patient_data.dbo.tb") + name
                             + QStringLiteral("  WHERE 1=0;"));
    s.RunSchemaStatement(QStringLiteral("CREATE NONCLUSTERED INDEX [by_HospNum] ON   ") + hist + QStringLiteral("  ([HospNum] ASC) "));
    s.RunSchemaStatement(QStringLiteral("CREATE NONCLUSTERED INDEX [by_OLDHospNum] ON   ") + hist
                         + QStringLiteral("  ([OLD_HOSPNUM] ASC) "));
}

// Unlike RecreateHistTable, nothing is dropped here: an audit copy that is already there keeps its
// rows and columns.
void addAuditCopy(SchemaStatements &s, const QString &copy, const QString &live)
{
    if (s.CheckTableName(copy, QStringLiteral("Patient_Data")).isEmpty())
        s.RunSchemaStatement(QStringLiteral("Select * Into patient_data.dbo.") + copy + QStringLiteral(" From  patient_data.dbo.")
                             + live + QStringLiteral("  WHERE 1=0;"));
}

void addAuditColumn(SchemaStatements &s, const QString &table, const QString &column, const QString &statement)
{
    s.AddColumnBy(table, column, statement);
}

} // namespace

bool ReCreateHistTables(SchemaStatements &s)
{
    if (!s.env().ask().yesNo(QStringLiteral(
            "Re-Create History Tables drops the eleven patient history tables (tbhisMaster to tbhisOutPatientHistory) "
            "and every row in them, and creates them again empty. Go on?")))
        return false;

    // All tables are rebuilt before any column is added, because dropping a table after
    // AddColumnIfMissing would lose that column again.
    for (const char *name : kHistBases)
        RecreateHistTable(s, QLatin1String(name));

    for (const char *table : kEditNumTables)
        s.AddColumnIfMissing(QLatin1String(table), QStringLiteral("EditNum"), QStringLiteral("int"));
    s.AddColumnIfMissing(QStringLiteral("tbhismaster"), QStringLiteral("ActionBy"), QStringLiteral("varchar(20)"));
    s.AddColumnIfMissing(QStringLiteral("tbhismaster"), QStringLiteral("ActionDate"), QStringLiteral("datetime"));

    addAuditCopy(s, QStringLiteral("tbMasterHist"), QStringLiteral("tbmaster"));
    addAuditCopy(s, QStringLiteral("tbMaster2Hist"), QStringLiteral("tbmaster2"));
    const QString master = QStringLiteral("tbMasterHist");
    addAuditColumn(s, master, QStringLiteral("ID"), QStringLiteral("alter table patient_data.dbo.tbMasterHist add ID bigint IDENTITY (1, 1) NOT NULL ;"));
    addAuditColumn(s, master, QStringLiteral("Ver"), QStringLiteral("alter table patient_data.dbo.tbMasterHist add Ver integer null  ;"));
    addAuditColumn(s, master, QStringLiteral("Action"), QStringLiteral("alter table patient_data.dbo.tbMasterHist add Action VarChar(10) null ;"));
    addAuditColumn(s, master, QStringLiteral("ActionBy"), QStringLiteral("alter table patient_data.dbo.tbMasterHist add ActionBy VarChar(30) null  ;"));
    addAuditColumn(s, master, QStringLiteral("ActionDate"), QStringLiteral("alter table patient_data.dbo.tbMasterHist add ActionDate DateTime null  ;"));
    // tbMaster2Hist gets only Ver, not the ID and action columns tbMasterHist gets.
    addAuditColumn(s, QStringLiteral("tbMaster2Hist"), QStringLiteral("Ver"), QStringLiteral(" alter table patient_data.dbo.tbMaster2Hist add Ver integer null  ;"));
    // Once confirmed, the result is true whatever the single statements did; only a declined
    // question gives false.
    return true;
}
