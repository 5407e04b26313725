/*
 * Carries out the numbered entries of the other-updates list: rate and fee columns on ten
 * build_file code tables, added columns on each radiology request and result table, and the exam
 * lookup columns of RADIOLOGY..tbRadiologyRevenues. The radiology work needs a login component.
 * LoginComponent creates it once, keeps it in a function-local static and points it at the
 * caller's connection on each call until forgetLoginComponent drops it. Progress and errors go to
 * the environment's write.
 */
#include "dbupdate/OtherUpdates.h"

#include "config/CurrentUser.h"
#include "config/NorvixClasses.h"
#include "db/Connection.h"
#include "dbupdate/SchemaStatements.h"
#include "platform/ProgramFolder.h"

#include <QStringList>

namespace {

// Lives as long as the program; empty until a login succeeds, and empty again after
// forgetLoginComponent.
std::shared_ptr<clsCurrentUser> &signedIn()
{
    static std::shared_ptr<clsCurrentUser> user;
    return user;
}

const char *const kCodeTables[] = {"tbcoaudexam", "tbcoctexam",  "tbcohsexam",    "tbcolabexam",   "tbconucexam",
                                   "tbcoptexam",  "tbcortsexam", "tbcoultraexam", "tbcoxrayexam", "tbcootherrevenue"};

// Builds 34 column definitions: HMORateA to HMORateJ, six rate and discount columns, ProfFeeA to
// ProfFeeJ, then eight flag and turnaround columns.
QStringList rateColumns()
{
    QStringList columns;
    for (char c = 'A'; c <= 'J'; ++c)
        columns << QStringLiteral(" HMORate%1 float null").arg(QLatin1Char(c));
    columns << QStringLiteral(" HMOICURate float null") << QStringLiteral(" isSpecialDiscount bit not null default(0)")
            << QStringLiteral(" SpecialDiscountRate float null") << QStringLiteral(" IcuRate float null")
            << QStringLiteral(" RateSP float null") << QStringLiteral(" isPWDDiscount bit not null default(1)");
    for (char c = 'A'; c <= 'J'; ++c)
        columns << QStringLiteral(" [ProfFee%1] [float] NULL").arg(QLatin1Char(c));
    columns << QStringLiteral(" [WithLoyaltyDr] [varchar](1) NULL ") << QStringLiteral(" [isSupply] [bit] NULL")
            << QStringLiteral(" [isVATExempt] [bit] NULL") << QStringLiteral(" Consignment [bit] not null default(0) ")
            << QStringLiteral(" MaxDiscount DECIMAL null") << QStringLiteral(" TATRoutine  DECIMAL null")
            << QStringLiteral(" TATStat     DECIMAL null") << QStringLiteral(" CreditLimitExempt  bit not null default(0)");
    return columns;
}

void AddRateColumns(SchemaStatements &s, const QString &table)
{
    // Built on the first call and reused for each of the ten tables.
    static const QStringList columns = rateColumns();
    for (const QString &column : columns)
        s.ExecuteIfNotEmpty(QStringLiteral("alter table build_file..") + table + QStringLiteral(" add ") + column);
}

void alterRadiology(SchemaStatements &s, const QString &table, std::initializer_list<const char *> additions)
{
    for (const char *add : additions)
        s.ExecuteIfNotEmpty(QStringLiteral("alter table RADIOLOGY..") + bracketed(table) + QLatin1String(add));
}

// The table names come from the revenue table itself, so they reach SQL bracketed.
void UpdateRadiologyTables(SchemaStatements &s)
{
    const auto user = LoginComponent(s.connection());
    // Without a connected login component, nothing is altered and nothing is written.
    if (!user)
        return;
    try {
        const auto classes = user->NORVIXClasses();
        classes->LoadRevenues();
        for (int i = 0; i <= classes->tbRadiologyrevenuesSize(); ++i) {
            // Column 2 of the revenue entry names the request table and column 1 names the result
            // table; each name is written before its table is altered.
            const QString request = classes->GetRadiologyRevenue(i, 2);
            s.env().write(request);
            alterRadiology(s, request,
                           {" ADD SWFIN varchar(1) NULL", " ADD [EmailStatus] [varchar](1) NULL", " ADD [isImageAvailable] [bit] NULL",
                            " ADD [QueueNum] [varchar](5) NULL", " ADD [isResultOngoing] [bit] NULL"});
            const QString result = classes->GetRadiologyRevenue(i, 1);
            s.env().write(result);
            alterRadiology(s, result, {" ADD [StartTime] datetime ", " ADD [NumCase] varchar(15) NULL "});
            // The request table gets a second group of columns after the result table's.
            alterRadiology(s, request,
                           {" ADD [StatusHl7] [varchar](1) NULL", " ADD [Stat] [varchar](1) NULL",
                            " ADD [StatVal] [varchar] (20) NULL", " ADD [ProfID] [varchar](10) NULL"});
        }
    } catch (const std::exception &e) {
        // Any exception ends the loop for all remaining revenues; only its description is written.
        s.env().write(errorDescription(e));
    }
}

bool probe(SchemaStatements &s, const QString &sql)
{
    // Tells whether the query's columns exist: any exception, not only a missing column, gives
    // false.
    try {
        s.connection().query(sql);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

struct ExamFields {
    const char *revenueId;
    const char *table, *idField, *descField, *sectionField;
};

// Maps a revenue ID to the exam table and field names stored for it; "XR", for example, sets
// ExamTableName to tbCoXrayExam and ExamIDFieldName to XrayExamID.
const ExamFields kExamFields[] = {
    {"XR", "tbCoXrayExam", "XrayExamID", "XrayExam", "XRaySectionID"},
    {"US", "tbCoUltraExam", "UltraExamID", "UltraExam", "UltraSectionID"},
    {"CT", "tbCoCTExam", "CTExamID", "CTExam", "CTSectionID"},
    {"NU", "tbCoNucExam", "NucExamID", "NucExam", "NucSectionID"},
};
// Used for every revenue ID not in kExamFields.
const ExamFields kOtherExamFields = {"", "tbCoOtherRevenue", "OtherRevenueID", "OtherRevenue", "SectionID"};

void FillRevenueExamFields(SchemaStatements &s)
{
    db::ResultSet rows;
    try {
        rows = s.connection().query(QStringLiteral("Select RevenueID from RADIOLOGY..tbRadiologyRevenues  "));
    } catch (const std::exception &e) {
        // Without the revenue list there is nothing to fill; the error is written and the pass
        // ends.
        s.env().write(errorDescription(e));
        return;
    }
    for (const db::Row &row : rows.rows) {
        const QString revenue = row.value(0).toString();
        const ExamFields *f = &kOtherExamFields;
        // The match ignores surrounding blanks and letter case, so " xr" takes the XR entry, while
        // the update below still selects the row by the ID as stored.
        for (const ExamFields &known : kExamFields)
            if (revenue.trimmed().compare(QLatin1String(known.revenueId), Qt::CaseInsensitive) == 0)
                f = &known;
        try {
            s.connection().execute(QStringLiteral("update RADIOLOGY..tbRadiologyRevenues set ExamTableName = ?, ExamIDFieldName = ?, "
                                                  "ExamDescFieldName = ?, ExamSectionIDFieldName = ? where RevenueID = ?"),
                                   {QLatin1String(f->table), QLatin1String(f->idField), QLatin1String(f->descField),
                                    QLatin1String(f->sectionField), revenue});
        } catch (const std::exception &e) {
            // A failing row is written with its ID, and the pass goes on to the next row.
            s.env().write(errorDescription(e) + QStringLiteral(" RevenueID ") + revenue);
        }
    }
}

void addRevenueColumns(SchemaStatements &s, std::initializer_list<const char *> columns)
{
    for (const char *column : columns)
        s.ExecuteIfNotEmpty(QStringLiteral("alter table RADIOLOGY..tbRadiologyRevenues ADD %1 varchar(50) NULL").arg(QLatin1String(column)));
}

void UpdateRadiologyRevenues(SchemaStatements &s)
{
    try {
        s.connection().execute(QStringLiteral("alter table RADIOLOGY..tbRadiologyRevenues ADD StatusSWFinField varchar(50) NULL"));
    } catch (const std::exception &) {
        // Already there on every site upgraded before.
    }
    // IncludeRevenue and ExcludeRevenue are added together, and the fill runs only in that pass: a
    // RevenueID of XR gets an IncludeRevenue of 'XR', quotes included.
    if (!probe(s, QStringLiteral("select IncludeRevenue FROM RADIOLOGY..tbRadiologyRevenues "))) {
        s.ExecuteIfNotEmpty(QStringLiteral("alter table RADIOLOGY..tbRadiologyRevenues ADD IncludeRevenue varchar(250) NULL"));
        s.ExecuteIfNotEmpty(QStringLiteral("alter table RADIOLOGY..tbRadiologyRevenues ADD ExcludeRevenue varchar(250) NULL"));
        s.ExecuteIfNotEmpty(QStringLiteral("update  RADIOLOGY..[tbRadiologyRevenues] set includerevenue= '''' + RevenueID + ''''"));
    }
    if (!probe(s, QStringLiteral("select ExamTableName FROM RADIOLOGY..tbRadiologyRevenues ")))
        addRevenueColumns(s, {"ExamTableName", "ExamIDFieldName"});
    const bool descFields = probe(s, QStringLiteral("select ExamDescFieldName,ExamSectionIDFieldName FROM RADIOLOGY..tbRadiologyRevenues "));
    if (!descFields) {
        // The revenues are loaded through the login component before the two columns are added;
        // with no component this is skipped, and a load failure is only written.
        if (const auto user = LoginComponent(s.connection())) {
            try {
                user->NORVIXClasses()->LoadRevenues();
            } catch (const std::exception &e) {
                s.env().write(errorDescription(e));
            }
        }
        addRevenueColumns(s, {"ExamDescFieldName", "ExamSectionIDFieldName"});
    }
    // Every field is filled in one pass once all four columns exist.
    FillRevenueExamFields(s);
}

} // namespace

std::shared_ptr<clsCurrentUser> LoginComponent(db::Connection &connection)
{
    std::shared_ptr<clsCurrentUser> &kept = signedIn();
    // Creation is tried only while nothing is kept. A failed creation or a login that does not
    // connect returns nullptr and keeps nothing, so the next call tries again with a new instance.
    if (!kept) {
        std::shared_ptr<clsCurrentUser> user;
        try {
            user = createObjectAs<clsCurrentUser>(clsCurrentUser::ProgId);
        } catch (const std::exception &) {
            return nullptr;
        }
        user->setPasswordDeptCode(QStringLiteral("18"));
        user->setexepath(platform::programFolder());
        user->setSQLConnection(&connection);
        user->ShowMain();
        if (!user->Connected())
            return nullptr;
        kept = user;
    }
    // A kept instance is pointed at the caller's connection on every call, not left on the one it
    // was created with.
    kept->setSQLConnection(&connection);
    return kept;
}

void forgetLoginComponent()
{
    // The next LoginComponent call then creates and signs in a new instance.
    signedIn().reset();
}

void OtherUpdates(SchemaStatements &s, int index)
{
    switch (index) {
    // Entries 0 and 1 do the same work.
    case 0:
    case 1:
        for (const char *table : kCodeTables)
            AddRateColumns(s, QLatin1String(table));
        break;
    case 2:
        UpdateRadiologyTables(s);
        // Entry 2 ends without writing "Update complete."
        return;
    case 3:
        UpdateRadiologyRevenues(s);
        break;
    default:
        // Any other index does nothing and writes nothing.
        return;
    }
    s.env().write(QStringLiteral("Update complete."));
}
