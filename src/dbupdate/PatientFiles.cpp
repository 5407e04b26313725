#include "dbupdate/PatientFiles.h"

#include "db/Connection.h"
#include "dbupdate/ScriptAuthoring.h"
#include "dbupdate/SchemaStatements.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kIndexOptions = QStringLiteral(
    "WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, SORT_IN_TEMPDB = OFF, IGNORE_DUP_KEY = OFF, DROP_EXISTING = OFF, "
    "ONLINE = OFF, ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]");

struct ImageIndex {
    const char *name, *table, *columns;
};

const ImageIndex kIndexes[] = {
    {"byPatientID", "tbPatientImage", "[IDNum] ASC"},
    {"byPatientHospNum", "tbPatientImage", "[HospNum] ASC"},
    {"by_ID", "tbPatientDocs", "[ID] ASC"},
    {"byIDKey", "tbDBImage", "[IDKEY] ASC"},
    {"byTableFieldID", "tbDBImage", "[TableName] ASC, [FieldName] ASC, [IDKEY] ASC"},
};

} // namespace

const char *const PatientFilesCopy::Tables[TableCount] = {"tbPatientImage", "tbPatientDocs", "tbDBImage"};

bool CreatePatientFiles(SchemaStatements &s, const QString &folder)
{
    // The folder is typed by the operator: it becomes part of a file name only once it is
    // known to be a folder, and then only inside a quoted literal.
    const QFileInfo where(folder.trimmed());
    if (folder.trimmed().isEmpty() || !where.exists() || !where.isDir()) {
        s.env().ask().message(QStringLiteral("The folder \"%1\" for the Patient_Files database does not exist or is not a folder. "
                                             "Type an existing folder and try again.")
                                  .arg(folder));
        return false;
    }
    const int failuresBefore = s.failures();
    const QString file = QDir::toNativeSeparators(QDir(where.absoluteFilePath()).filePath(QStringLiteral("Patient_Files.mdf")));
    s.ExecuteIfNotEmpty(QStringLiteral("Create Database Patient_Files ON (Name = Patient_Files, FILENAME = ") + authoring::sqlLiteral(file)
                        + QStringLiteral(", SIZE = 4)"));
    for (const char *table : PatientFilesCopy::Tables)
        s.ExecuteIfNotEmpty(QStringLiteral("select * into Patient_Files..%1 FROM [Patient_Data].[dbo].%1 where 1=2").arg(QLatin1String(table)));
    for (const ImageIndex &i : kIndexes)
        s.ExecuteIfNotEmpty(QStringLiteral("CREATE NONCLUSTERED INDEX [%1] ON [Patient_Files].[dbo].[%2] (%3) ")
                                .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns))
                            + kIndexOptions);
    s.env().ask().message(s.doneOrFailed(failuresBefore, QStringLiteral("Done. Copy the records next. "), QStringLiteral("the log")));
    return true;
}

bool PatientFilesCopy::allComplete() const
{
    for (bool done : m_complete)
        if (!done)
            return false;
    return true;
}

bool PatientFilesCopy::step()
{
    m_s.env().write(QStringLiteral("Processing"));
    m_s.env().letEventsRun();
    for (int i = 0; i < TableCount; ++i)
        if (!m_complete[i])
            m_complete[i] = copyBatch(QStringLiteral("Patient_Data"), QLatin1String(Tables[i]));
    return allComplete();
}

qint64 PatientFilesCopy::count(const QString &database, const QString &table)
{
    return m_s.connection()
        .scalar(QStringLiteral("  SELECT  count ([ID])  as CNT  From [%1].[dbo].").arg(database) + table)
        .toLongLong();
}

bool PatientFilesCopy::copyBatch(const QString &dbName, const QString &table)
{
    const DbUpdateEnv &env = m_s.env();
    env.write(QStringLiteral("------") + table + QStringLiteral("------"));
    try {
        const qint64 source = count(QStringLiteral("Patient_data"), table);
        env.write(QStringLiteral("Patient_data ") + table + u':' + QString::number(source));
        const qint64 target = count(QStringLiteral("Patient_Files"), table);
        env.write(QStringLiteral("Patient_Files ") + table + u':' + QString::number(target));
        if (source == target) {
            env.write(table + QStringLiteral(" Complete"));
            return true;
        }
        env.write(table + QStringLiteral(" processing "));
        // The source table's own columns, whatever the connection's current database is.
        const QString list = m_s.connection()
                                 .query(QStringLiteral("SELECT * FROM ") + dbName + QStringLiteral("..") + table
                                        + QStringLiteral(" WHERE 1=0"))
                                 .columns.join(u',');
        // Rows go over in ID order, so the rows still to copy are those above the highest ID
        // copied: reading from there costs a step its own rows, where "ID NOT IN (the copied
        // IDs)" reads every copied row again at every step, which grows with the square of
        // the table. Rows missing below that highest ID (copied out of order by other means)
        // are found by the full comparison, once nothing is left above it.
        const QString insert = QStringLiteral(" INSERT INTO Patient_Files..") + table + QStringLiteral(" (") + list
            + QStringLiteral(")SELECT  top %1 ").arg(RowsPerStep) + list + QStringLiteral("   FROM ") + dbName + QStringLiteral("..")
            + table;
        m_s.ExecuteIfNotEmpty(QStringLiteral("SET IDENTITY_INSERT Patient_Files..") + table + QStringLiteral(" ON"));
        m_s.ExecuteIfNotEmpty(insert + QStringLiteral(" WHERE ID > ISNULL((SELECT MAX(ID) FROM Patient_Files..") + table
                              + QStringLiteral("), -2147483648) order by id asc"));
        qint64 after = count(QStringLiteral("Patient_Files"), table);
        if (after == target) {
            m_s.ExecuteIfNotEmpty(insert + QStringLiteral(" WHERE ID NOT IN (SELECT ID FROM Patient_Files..") + table
                                  + QStringLiteral(") order by id asc"));
            after = count(QStringLiteral("Patient_Files"), table);
        }
        m_s.ExecuteIfNotEmpty(QStringLiteral("SET IDENTITY_INSERT Patient_Files..") + table + QStringLiteral(" OFF"));
        env.write(QStringLiteral("After Patient_Files ") + table + u':' + QString::number(after) + QStringLiteral("    ")
                  + formatPercent(source > 0 ? 100.0 * double(after) / double(source) : 0.0) + u'%');
    } catch (const std::exception &e) {
        env.write(errorDescription(e) + QStringLiteral(" in ") + table);
    }
    return false;
}

QString formatPercent(double percent)
{
    QString text = QString::number(percent, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(1);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return text;
}
