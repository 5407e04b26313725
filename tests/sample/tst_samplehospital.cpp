// The sample hospital: its scripts load into an empty folder on the embedded engine, and
// the site answers the statements that the billing, update-script, audit and maintenance
// windows send, with the rows a new user is meant to see.

#include "config/NextToken.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SampleHospital.h"
#include "db/SqlTool.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

using db::Connection;
using db::DbError;
using db::Recordset;

namespace {

// Marker for an expected NULL. partStatements checks for it before trying to read the expected
// value as a number, so a NULL column is never compared as 0 or as empty text.
const QString kNull = QStringLiteral("<NULL>");

// The column lists that the bill-totals updater builds.
const QString kBillColumns = QStringLiteral(
    "BILL_Hospital,BILL_Pharma,BILL_Doctor,BILL_Credit,BILL_DoctorPHIC,BILL_DoctorSeniorDisc,"
    "BILL_DoctorOther,BILL_DoctorPayment,BILL_Discount,CreditLine,withpromisorynote");
// Stock-card columns shared by the feed row and the one-patient listing row, so both send the same
// column list.
const QString kStockColumns = QStringLiteral("SequenceNumber,IDnum,SummaryCode,RevenueID,Quantity,Amount");
// Starts with a comma so it can be appended straight after another column list, as in the "patient
// totals and flags" and "stock patient record" rows.
const QString kOkeyColumns = QStringLiteral(
    ",OkeyLab,OkeyRTS,OkeyXray,OkeyUltra,OkeyCT,OkeyPT,OkeyNU,OkeyAU,OkeyHS,OkeyPH,OkeyCS,OkeyEndo,"
    "OkeyNursery,OkeyICU,OkeyDiet,OkeyER,OkeyDR,OkeyDI,OkeyNICU,OkeyOL,OkeyMammo,OkeyECG,OkeyChemo,"
    "OkeyLinac,OkeyBrachy,Okey3D,OkeyCVU,OkeyPICU,OkeyMRI,OkeyOR,OkeyMinorOR,OkeyRadiation,OkeyLR,"
    "OkeyNS,OkeyOB,CreditLimitReached");

// The engine may return a datetime column as a QDateTime or as text. Text is cut to its first 19
// characters ("yyyy-MM-dd HH:mm:ss"), which drops any fraction of a second. Text that does not fit
// that form gives an invalid QDateTime, which callers check with isValid().
QDateTime asDateTime(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().left(19);
    return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// QVERIFY2 inside a void helper returns only from the helper, not from the calling test. The file
// is closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text);
}

} // namespace

// The sample site is built once into m_root and shared by the read-only tests. Tests that change
// data run on a fresh copy made by copySite, so the shared site stays as it was built for every
// later test.
class TestSampleHospital : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_site;

    // Opens the shared site on the master database unless another database is named. Statements
    // therefore name their database in full, as in Billing..tbBillDailyBill.
    void open(Connection &c, const QString &database = QStringLiteral("master"))
    {
        c.open(db::embeddedConnectionString(m_site, database));
    }

    // A copy of the site for tests that change it.
    void copySite(const QTemporaryDir &to)
    {
        // Copies only the top-level files of the site folder, not subfolders. A failed check
        // returns from this helper only.
        QVERIFY(to.isValid());
        for (const QString &file : QDir(m_site).entryList(QDir::Files))
            QVERIFY(QFile::copy(QDir(m_site).filePath(file), to.filePath(file)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_site = m_root.filePath(QStringLiteral("site"));
        // The site folder must not exist yet, so the creation below starts from nothing.
        QVERIFY(!db::sampleHospitalExists(m_site));
        QElapsedTimer t;
        t.start();
        // A DbError is turned into a test failure carrying its description, so a broken shipped
        // script names itself. The creation time is only reported, not checked.
        try {
            db::createSampleHospital(m_site);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.description()));
        }
        qInfo("sample hospital created in %lld ms", static_cast<long long>(t.elapsed()));
        QVERIFY(db::sampleHospitalExists(m_site));
    }

    // Each row gives a script, the batch texts expected from it, and the line (counting from 1) on
    // which each batch starts.
    void batches_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QList<int>>("lines");

        // A batch keeps its own line endings, so CR LF survives in the CR LF row.
        QTest::newRow("LF") << "CREATE TABLE a (x int)\nGO\nSELECT 1\nGO\n"
                            << QStringList{"CREATE TABLE a (x int)\n", "SELECT 1\n"} << QList<int>{1, 3};
        QTest::newRow("CR LF") << "CREATE TABLE a (x int)\r\nGO\r\nSELECT 1\r\nGO\r\n"
                               << QStringList{"CREATE TABLE a (x int)\r\n", "SELECT 1\r\n"} << QList<int>{1, 3};
        QTest::newRow("lower case, blanks, no final GO")
            << "SELECT 1\n  go  \nSELECT 2" << QStringList{"SELECT 1\n", "SELECT 2"} << QList<int>{1, 3};
        QTest::newRow("GO inside a line or a word is text")
            << "SELECT 'GO' AS x -- ago\nSELECT 'tbBingo'\nGO\n"
            << QStringList{"SELECT 'GO' AS x -- ago\nSELECT 'tbBingo'\n"} << QList<int>{1};
        QTest::newRow("empty batches dropped")
            << "GO\n\nGO\nSELECT 1\nGO\nGO\n  \n" << QStringList{"SELECT 1\n"} << QList<int>{4};
        QTest::newRow("nothing") << "" << QStringList{} << QList<int>{};
    }

    void batches()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, sql);
        QFETCH(QList<int>, lines);
        // Whole lists are compared, so the count, the order and every start line are all checked.
        const QVector<db::SchemaBatch> got = db::schemaBatches(script);
        QStringList gotSql;
        QList<int> gotLines;
        for (const db::SchemaBatch &b : got) {
            gotSql << b.sql;
            gotLines << b.line;
        }
        QCOMPARE(gotSql, sql);
        QCOMPARE(gotLines, lines);
    }

    // The shipped scripts also run through the console's own tool (sql --file), which cuts
    // at GO and a line break wherever they occur: no line may end in those letters.
    void shippedScriptsCutAlikeByTheConsole()
    {
        const QDir dir(db::sampleSchemaDir());
        // Files are listed by name, so a failure names the same file on every run.
        const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            QStringList ours;
            // Both splitters' batches are trimmed before comparing, so only the cut points matter,
            // not the whitespace around them.
            for (const db::SchemaBatch &b : db::schemaBatches(text))
                ours << b.sql.trimmed();
            QStringList console;
            for (const QString &b : db::splitBatches(text))
                console << b.trimmed();
            QVERIFY2(ours == console, qPrintable(name));
        }
    }

    // The statements as the windows send them; expected row count, then the first row's
    // value of one column (<NULL> for NULL, empty to skip). Rows -1: the statement fails,
    // because the column is one that a maintenance action adds when it is missing.
    void partStatements_data()
    {
        // An empty use column means the statement runs on master. The statements name their
        // databases themselves.
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");

        // Bill-totals updater and its window.
        QTest::newRow("watermarks") << ""
            << "SELECT  Last_tbBillDailyBill_SequenceNum,Last_tbInvStockCard_SequenceNum FROM PATIENT_DATA..tbHospitalInfo   WHERE HOSPITALID='1'  "
            << 1 << "Last_tbInvStockCard_SequenceNum" << "0";
        // The watermark is 0 on the sample site, so the feed starts at SequenceNumber 1 and the
        // top 20 rows fill the page.
        QTest::newRow("daily-bill feed") << ""
            << "SELECT top 20 SequenceNumber,IDNum,DRCR,Amount,RevenueID FROM Billing..tbBillDailyBill  WITH (NOLOCK) WHERE 1=1   AND SequenceNumber > (SELECT TOP 1 Last_tbBillDailyBill_SequenceNum FROM PATIENT_DATA..tbHospitalInfo)   ORDER BY SequenceNumber ASC"
            << 20 << "SequenceNumber" << "1";
        QTest::newRow("stock-card feed") << ""
            << "SELECT top 20 " + kStockColumns + "   FROM INVENTORY..tbInvStockCard  WITH (NOLOCK)  WHERE 1=1   AND SequenceNumber > (SELECT TOP 1 Last_tbInvStockCard_SequenceNum FROM PATIENT_DATA..tbHospitalInfo)   ORDER BY SequenceNumber ASC"
            << 20 << "SequenceNumber" << "1";
        QTest::newRow("daily-bill listing of one patient") << ""
            << "SELECT SequenceNumber,IDNum,DRCR,Amount,RevenueID FROM Billing..tbBillDailyBill  WITH(INDEX(by_IdNum_RevenueID_TransDate)) WHERE 1=1   AND IDNum='2612006'   "
            << 10 << "" << "";
        QTest::newRow("stock-card listing of one patient") << ""
            << "select " + kStockColumns + " from INVENTORY..tbInvStockCard WITH (NOLOCK)  WHERE IDNum='2612001' "
            << 4 << "" << "";
        QTest::newRow("patient totals and flags") << ""
            << "SELECT " + kBillColumns + kOkeyColumns + " FROM PATIENT_DATA..tbPatient2 WHERE IDNum='2612001' "
            << 1 << "CreditLine" << "2500";
        QTest::newRow("stock patient record") << ""
            << "SELECT BILL_Hospital,BILL_Credit,BILL_Pharma,CreditLine,withpromisorynote" + kOkeyColumns + " FROM PATIENT_DATA..tbPatient2 WHERE IDNum='2612006' "
            << 1 << "withpromisorynote" << "1";
        QTest::newRow("Init: earliest admitted patient") << ""
            << "select admdate,idnum from Patient_Data..tbpatient where dcrdate is null order by admdate asc"
            << 6 << "idnum" << "2612006";
        // The date's first row is 56. The feed has 57 rows numbered in time order, so Init would
        // replay only rows 56 and 57.
        QTest::newRow("Init: first daily-bill row from a date") << ""
            << "SELECT top 1 SequenceNumber FROM Billing..tbBillDailyBill WHERE TransDate>= CONVERT(DATETIME,'12/12/2026')  order by SequenceNumber"
            << 1 << "SequenceNumber" << "56";
        // Room-charge processor.
        QTest::newRow("patients to charge") << ""
            << "SELECT IDNum, AdmDate, DcrDate, RoomID, [Room-In] AS RoomIN, RoomChargeDate, GETDATE() AS NowDate FROM PATIENT_DATA..tbPatient  WHERE DCRDate IS NULL AND BillingDate IS NULL "
            << 6 << "" << "";
        // The RoomInRate column is read under the alias RoomRate, so the room-in rate arrives
        // under the same field name as the normal rate.
        QTest::newRow("room-in rate") << ""
            << "SELECT RoomInRate AS RoomRate,RevenueID FROM Build_File..tbCoRoom R WITH (NOLOCK) WHERE R.RoomID = 'P202'"
            << 1 << "RoomRate" << "1800";
        // The revenue code is NULL here, so this row goes through the kNull branch.
        QTest::newRow("room without revenue code") << ""
            << "SELECT RoomRate AS RoomRate,RevenueID FROM Build_File..tbCoRoom R WITH (NOLOCK) WHERE R.RoomID = 'OBS1'"
            << 1 << "RevenueID" << kNull;
        QTest::newRow("pending discharge notice") << ""
            << "SELECT TOP 1 BilledDate FROM STATIOn..tbNurseDischargeNotice WITH (NOLOCK) WHERE IDNum='2612006'"
            << 1 << "BilledDate" << kNull;
        QTest::newRow("day already charged") << ""
            << "SELECT * FROM Billing..tbBillDailyBill  WHERE IDNum = '2612001' AND RefNum='12/09/2026'"
            << 1 << "Amount" << "1500";
        QTest::newRow("test-mode copy table is empty") << ""
            << "SELECT * FROM Billing..tbBillDailyBill_RA  WHERE IDNum = '2612001' AND RefNum='12/09/2026'"
            << 0 << "" << "";
        // Update-script stores.
        QTest::newRow("local pending scripts") << ""
            << "Select top 20 *  from Build_FILE.dbo.DBUpdates where 1=1 and (1=0  or runstatus=0 or runstatus is null )  order by cast(version as bigint) asc   "
            << 2 << "Version" << "5";
        // Run and pending scripts together give all six local scripts. In descending order the
        // first is version 6.
        QTest::newRow("local scripts, run and pending") << ""
            << "Select top 20 *  from Build_FILE.dbo.DBUpdates where 1=1 and (1=0  or runstatus=1 or runstatus=0 or runstatus is null )  order by cast(version as bigint) desc   "
            << 6 << "Version" << "6";
        QTest::newRow("newest local version") << ""
            << "Select  max(cast(Version as int)) as maxVersion  from Build_FILE.dbo.DBUpdates where 1=1 "
            << 1 << "maxVersion" << "6";
        // The cut-off date is computed from today, 30 days back, in MM/dd/yyyy. The sample server
        // scripts must therefore stay within that window whenever the test runs. With id>6 that
        // leaves IDs 7, 8 and 9, which is three rows, the first being 7.
        QTest::newRow("server scripts newer than the local ones") << ""
            << "Select top 20 *  from UPDATES.dbo.DBUpdates where 1=1  and id>6 and [datetime]  > convert(datetime,'"
                   + QDate::currentDate().addDays(-30).toString(QStringLiteral("MM/dd/yyyy"))
                   + "')   order by cast(id as bigint) asc  "
            << 3 << "ID" << "7";
        // The server's highest ID is 9, three above the local maximum of 6 in the row before.
        QTest::newRow("newest server script") << ""
            << "Select  max(ID) as maxID  from UPDATES.dbo.DBUpdates where 1=1 "
            << 1 << "maxID" << "9";
        QTest::newRow("site database version") << ""
            << "select dbversion from [PATIENT_DATA].[dbo].[tbHospitalInfo] " << 1 << "dbversion" << "4";
        // Admin window and audit reports.
        QTest::newRow("hospital record") << ""
            << "select Company,OPDPassword,PayrollDB from Patient_DATA..tbHospitalInfo order by hospitalid asc "
            << 1 << "Company" << "St. Aurelia General Hospital";
        QTest::newRow("payroll personnel master") << ""
            << "select EmpNum,LastName,FirstName,MiddleName,DepartmentCode from Payroll..tbPMaster order by EmpNum"
            << 5 << "EmpNum" << "E0101";
        QTest::newRow("regular employees' leave credits") << ""
            << "select VacLeave from Payroll..tbcMaster where EmployeeStatusCode = '1' order by EmpNum"
            << 4 << "VacLeave" << "15";
        QTest::newRow("list views") << ""
            << "select * from NRVX..ListView order by ID" << 2 << "ViewName" << "PatientList";
        // The expected value holds semicolons and is not a number, so it is compared as text.
        QTest::newRow("cancelled receipts") << ""
            << "select top 1000 idnum,CancelledBy,* from billing..tbCashORMaster WITH (NOLOCK) where CancelDate is not null and status ='C' order by CancelDate asc"
            << 68 << "PaymentFor" << "LB000600;PH000600;XR000600";
        QTest::newRow("laboratory requests of a receipt item") << ""
            << "SELECT [RequestNum],[RequestStatus] FROM [Laboratory].[dbo].[tbLABMaster]  WITH(NOLOCK) where REFNUM = 'LB000130' order by RequestNum"
            << 2 << "RequestStatus" << "W";
        QTest::newRow("assessment of an X-ray item") << ""
            << "SELECT [ORNumber] FROM [Billing].[dbo].[tbCashAssessment]  WITH(NOLOCK) where REFNUM = 'XR000132'"
            << 1 << "ORNumber" << "OR000701";
        QTest::newRow("X-ray request under the receipt") << ""
            << "  SELECT SWFIN,RequestNum FROM [Radiology].[dbo].[tbXRRequest]  WITH(NOLOCK) where REFNUM = 'OR000701'"
            << 1 << "SWFIN" << "Y";
        QTest::newRow("employee name") << ""
            << "select LastName + ', ' + firstname as EmpName from password..tbpasswordmaster WITH (NOLOCK) where employeeid='101'"
            << 1 << "EmpName" << "Villacorta, Ines";
        QTest::newRow("recent log-ins") << ""
            << "select top 100 loginDate,A.employeeid as EmpID, LastName + ', ' + FirstName as EmpName, DepartmentID  from [Password].[dbo].[tbUserLogIn] A  left outer join [Password].[dbo].[tbPasswordMaster] B on A.EmployeeID=B.EmployeeID  order by loginDate desc "
            << 8 << "EmpName" << kNull;
        // Reference repair, schema maintenance, image copy.
        QTest::newRow("reference numbers of OB ultrasound") << ""
            << "Select  refnum,idnum,idnum,transdate from [RADIOLOGY].[dbo].[tbOBULRequest] order by refnum,TRANSDATE asc"
            << 3 << "refnum" << "OB000014";
        QTest::newRow("reference numbers of the communication file") << ""
            << "Select  refnum,idnum,idnum,transdate from Station..tbnursecommunicationfile order by refnum,TRANSDATE asc"
            << 9 << "refnum" << "DC000006";
        // INFORMATION_SCHEMA describes only the current database, so "Use Patient_DATA" runs
        // first. Zero rows means the upgrade's column is not there yet.
        QTest::newRow("column the demographics upgrade adds") << "Patient_DATA"
            << "SELECT * FROM INFORMATION_SCHEMA.COLUMNS where COLUMN_NAME = 'FormDate' and TABLE_NAME = 'tbPatient'  "
            << 0 << "" << "";
        QTest::newRow("column the demographics upgrade widens") << "Patient_DATA"
            << "SELECT * FROM INFORMATION_SCHEMA.COLUMNS where COLUMN_NAME = 'ReferredFrom' and TABLE_NAME = 'tbPatient'  "
            << 1 << "" << "";
        QTest::newRow("occupation table") << "Build_file"
            << "SELECT * FROM INFORMATION_SCHEMA.TABLES where TABLE_NAME = 'tbCoOccupation'" << 1 << "" << "";
        // Rows -1: IncludeRevenue does not exist until the "radiology revenue columns added"
        // maintenance row adds it, so this probe must throw.
        QTest::newRow("radiology revenue probe") << ""
            << "select IncludeRevenue FROM RADIOLOGY..tbRadiologyRevenues " << -1 << "" << "";
        // All 4500 images are still in Patient_data and none are in Patient_Files yet.
        QTest::newRow("images still in Patient_DATA") << ""
            << "  SELECT  count ([ID])  as CNT  From [Patient_data].[dbo].tbPatientImage" << 1 << "CNT" << "4500";
        QTest::newRow("images not yet copied") << ""
            << "  SELECT  count ([ID])  as CNT  From [Patient_Files].[dbo].tbPatientImage" << 1 << "CNT" << "0";
    }

    // Runs one row: switch database if asked, expect an exception for rows -1, otherwise compare
    // the row count and the chosen column of the first row.
    void partStatements()
    {
        QFETCH(QString, use);
        QFETCH(QString, sql);
        QFETCH(int, rows);
        QFETCH(QString, column);
        QFETCH(QString, value);

        Connection c;
        open(c);
        // The USE runs on the same connection, so it changes the database the statement runs
        // against.
        if (!use.isEmpty())
            c.execute(QStringLiteral("Use ") + use);
        if (rows < 0) {
            QVERIFY_THROWS_EXCEPTION(DbError, c.openRecordset(sql));
            return;
        }
        Recordset rs;
        try {
            rs = c.openRecordset(sql);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.description()));
        }
        QCOMPARE(rs.recordCount(), rows);
        // An empty column name means only the row count is checked.
        if (column.isEmpty())
            return;
        const QVariant got = rs.field(column);
        if (value == kNull) {
            QVERIFY2(got.isNull(), qPrintable(got.toString()));
            return;
        }
        // An expected value that parses as a number is compared as a double, so "2500" matches a
        // money value of 2500.00 whatever its text form. Otherwise the values are compared as
        // text, as with "E0101".
        bool numeric = false;
        const double expected = value.toDouble(&numeric);
        if (numeric)
            QCOMPARE(got.toDouble(), expected);
        else
            QCOMPARE(got.toString(), value);
    }

    // The maintenance actions meet the sample site as they would meet a site in service:
    // what the billing windows' "Update DB" buttons create is already there (their statements
    // fail harmlessly), what the schema jobs add is not yet there (their statements succeed).
    // Each row runs its statements in order on a scratch copy; all but the last must succeed,
    // the last fails with `error` when one is given; then `query` must return `rows` rows.
    void maintenanceStatements_data()
    {
        // Each row gives the statements to run in order, the expected error fragment for the last
        // one (empty when all must succeed), an optional check query, and its row count.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rows");

        // Error messages are matched with contains(), so these fragments only need to appear
        // somewhere in the engine's description.
        const QString unique = QStringLiteral("Column names in each table must be unique");
        const QString exists = QStringLiteral("There is already an object named");
        QTest::newRow("bill totals: watermark column in place")
            << QStringList{"ALTER TABLE PATIENT_DATA..tbHospitalInfo ADD Last_tbBillDailyBill_SequenceNum BIGINT "} << unique << "" << 0;
        QTest::newRow("bill totals: total column in place")
            << QStringList{"ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_Discount         MONEY "} << unique << "" << 0;
        QTest::newRow("bill totals: credit flag in place")
            << QStringList{"ALTER TABLE PATIENT_DATA..tbPatient2 ADD CreditLimitReached    INTEGER "} << unique << "" << 0;
        // The index statement is matched on "already" alone, because its message differs from the
        // "There is already an object named" one used for tables.
        QTest::newRow("bill totals: sequence index in place")
            << QStringList{"CREATE NONCLUSTERED INDEX [by_SequenceNumber] ON [Billing].[dbo].[tbBillDailyBill]([SequenceNumber] Asc)"}
            << "already" << "" << 0;
        QTest::newRow("room charges: RoomChargeDate in place")
            << QStringList{"ALTER TABLE PATIENT_DATA..tbPatient ADD RoomChargeDate DATETIME "} << unique << "" << 0;
        QTest::newRow("room charges: copy table in place")
            << QStringList{"SELECT top 0 * INTO Billing..tbBillDailyBill_RA FROM Billing..tbBillDailyBill"} << exists << "" << 0;
        QTest::newRow("script stores: status columns in place")
            << QStringList{"alter table Build_File.dbo.DBUpdates add  [RunStatus] varchar(1)  NULL "} << unique << "" << 0;
        QTest::newRow("script stores: server tables in place")
            << QStringList{"create table UPDATES.dbo.DBUpdates (ID bigint IDENTITY (1, 1) NOT NULL,  Version  varchar(88),DateTime DateTime,TYPE     varchar(50),Module   varchar(88),Description  varchar(250),Script text,[BY] varchar(50),[RunStatus] varchar(1),[Success] varchar(1))"}
            << exists << "" << 0;
        // The watermark is stored as the text '50' but still compares as a number in the feed.
        // Rows 51 to 57 of the 57 daily-bill rows remain, which is 7 rows.
        QTest::newRow("watermark stored as text moves the feed")
            << QStringList{"UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum =  '50'  WHERE HOSPITALID='1'  "}
            << "" << "SELECT top 20 SequenceNumber,IDNum,DRCR,Amount,RevenueID FROM Billing..tbBillDailyBill  WITH (NOLOCK) WHERE 1=1   AND SequenceNumber > (SELECT TOP 1 Last_tbBillDailyBill_SequenceNum FROM PATIENT_DATA..tbHospitalInfo)   ORDER BY SequenceNumber ASC"
            << 7;
        // Six rows must have BILL_Hospital at 0 after the update.
        QTest::newRow("Init zeroes the admitted patients' totals")
            << QStringList{"UPDATE P2 set BILL_Hospital=0,BILL_Pharma=0,BILL_Doctor=0,BILL_Credit=0,BILL_DoctorPHIC=0,BILL_DoctorSeniorDisc=0,BILL_DoctorOther=0,BILL_DoctorPayment=0,BILL_Discount=0 FROM Patient_Data..tbpatient2       AS P2  INNER JOIN Patient_Data..tbpatient  AS P1  ON P1.IDNUM = P2.IDNUM  where dcrdate is null "}
            << "" << "select IDNum from Patient_Data..tbpatient2 where BILL_Hospital = 0" << 6;
        // FormDate must exist and be readable from every one of tbPatient's 10 rows once the three
        // ALTERs succeed.
        QTest::newRow("demographics adds its columns")
            << QStringList{"alter table patient_data.dbo.tbPatient add FormDate  datetime",
                           "ALTER TABLE  PATIENT_DATA..tbHisMaster  ADD  IdNum  VARCHAR(20) NULL",
                           "alter table patient_data.dbo.tbmaster2 add MotherEmpAddress  varchar(500)"}
            << "" << "SELECT FormDate FROM Patient_DATA..tbPatient" << 10;
        // Deleting and re-inserting civil status 6 must leave the table at 7 rows, so the delete
        // is needed for the insert to succeed.
        QTest::newRow("civil status codes entered again")
            << QStringList{"delete from build_file.dbo.tbcocivilstatus where civilstatusID = '6'",
                           "INSERT INTO build_file.dbo.tbcocivilstatus VALUES (6, 'Common Law');"}
            << "" << "select * from build_file..tbcocivilstatus" << 7;
        // SELECT INTO with WHERE 1=0 copies the columns of tbPatient but no rows, so the
        // re-created history table is empty.
        QTest::newRow("history table re-created")
            << QStringList{"drop table patient_data.dbo.tbhisPatient",
                           "Select * Into patient_data.dbo.tbhisPatient From  patient_data.dbo.tbPatient  WHERE 1=0;",
                           "CREATE NONCLUSTERED INDEX [by_HospNum] ON   patient_data.dbo.tbhisPatient  ([HospNum] ASC) ",
                           "CREATE NONCLUSTERED INDEX [by_OLDHospNum] ON   patient_data.dbo.tbhisPatient  ([OLD_HOSPNUM] ASC) "}
            << "" << "select * from patient_data..tbhisPatient" << 0;
        // The SQL literal '''' is a single quote, so a RevenueID of XR becomes 'XR' with its
        // quotes. Exactly one row must hold that value.
        QTest::newRow("radiology revenue columns added")
            << QStringList{"alter table RADIOLOGY..tbRadiologyRevenues ADD IncludeRevenue varchar(250) NULL",
                           "alter table RADIOLOGY..tbRadiologyRevenues ADD ExcludeRevenue varchar(250) NULL",
                           "update  RADIOLOGY..[tbRadiologyRevenues] set includerevenue= '''' + RevenueID + ''''"}
            << "" << "select IncludeRevenue FROM RADIOLOGY..tbRadiologyRevenues where IncludeRevenue = '''XR'''" << 1;
        QTest::newRow("administrator account re-created")
            << QStringList{"delete from password..tbpasswordmaster where employeeid='8'",
                           "delete from password..tbpasswordmain where employeeid='8'",
                           "   INSERT INTO password..tbPasswordMain (EmployeeID,DepartmentID,OriginalDepartment)  Values  ('8', '20','20')",
                           "  Update password..tbPasswordMain SET  Position='',Right_Code1='A',Right_Code2='A' WHERE EmployeeID  = '8' and DepartmentID = '20' and OriginalDepartment = '20' ",
                           "   INSERT INTO password..tbPasswordMaster (EmployeeID,LastName,Password)  Values  ('8', 'test','7DA2')"}
            << "" << "select * from password..tbpasswordmaster where employeeid='8'" << 1;
        // After renaming the reference of patient 2612005 in each table, two tbobulRequest rows
        // must start with OB000015.
        QTest::newRow("reference repair script")
            << QStringList{"UPDATE [RADIOLOGY].[dbo].[tbOBULRequest]  SET Refnum = 'OB000015XW' WHERE RefNum = 'OB000015' AND idnum = '2612005'",
                           "UPDATE Station..tbnursecommunicationfile  SET ReferenceNum = 'OB000015XW' WHERE ReferenceNum = 'OB000015' AND idnum = '2612005'",
                           "UPDATE Station..tbnurselogbook            SET ReferenceNum = 'OB000015XW' WHERE ReferenceNum = 'OB000015' AND idnum = '2612005'",
                           "UPDATE Billing..tbbillopdailyout          SET Refnum = 'OB000015XW' WHERE RefNum = 'OB000015' AND idnum = '2612005'",
                           "UPDATE Radiology..tbobulRequest           SET Refnum = 'OB000015XW' WHERE RefNum = 'OB000015' AND idnum = '2612005'"}
            << "" << "Select refnum from Radiology..tbobulRequest where refnum like 'OB000015%'" << 2;
        // Explicit IDs can only be inserted while IDENTITY_INSERT is on, so the insert is placed
        // between ON and OFF. The NOT IN filter makes a repeated batch take only the rows not yet
        // copied, and the top 2000 matches the panel's first batch.
        QTest::newRow("images copied to Patient_Files")
            << QStringList{"SET IDENTITY_INSERT Patient_Files..tbPatientImage ON",
                           " INSERT INTO Patient_Files..tbPatientImage (ID,IDNum,HospNum,ImageDate,Description,Picture)SELECT  top 2000 ID,IDNum,HospNum,ImageDate,Description,Picture   FROM Patient_Data..tbPatientImage WHERE ID NOT IN (SELECT ID FROM Patient_Files..tbPatientImage) order by id asc",
                           "SET IDENTITY_INSERT Patient_Files..tbPatientImage OFF"}
            << "" << "SELECT ID FROM Patient_Files..tbPatientImage WHERE ID IN (1, 2, 3)" << 3;
        // Marking version 5 as started leaves one of the two pending scripts.
        QTest::newRow("a pending script marked as started")
            << QStringList{"Update Build_File.dbo.DBUpdates set RunStatus ='1' where version = '5'"}
            << "" << "Select top 20 *  from Build_FILE.dbo.DBUpdates where 1=1 and (1=0  or runstatus=0 or runstatus is null )  order by cast(version as bigint) asc   "
            << 1;
    }

    // Every row gets its own copy of the site, so rows cannot see each other's changes.
    void maintenanceStatements()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        QFETCH(QString, query);
        QFETCH(int, rows);

        // The temporary folder, and with it the copy, is removed when the test returns.
        QTemporaryDir tmp;
        copySite(tmp);
        Connection c;
        c.open(db::embeddedConnectionString(tmp.path()));
        for (int i = 0; i < statements.size(); ++i) {
            // Only the last statement may fail, and only when the row names an error. Any earlier
            // failure, or a last statement that succeeds when it should fail, fails the row with
            // the statement text.
            const bool mustFail = i == statements.size() - 1 && !error.isEmpty();
            try {
                c.execute(statements[i]);
                // Reached only when execute() did not throw. That is a failure when the statement
                // was meant to fail.
                QVERIFY2(!mustFail, qPrintable(statements[i]));
            } catch (const DbError &e) {
                // The message carries both the engine's description and the statement, to show
                // which one failed.
                QVERIFY2(mustFail, qPrintable(e.description() + QStringLiteral(" -- ") + statements[i]));
                QVERIFY2(e.description().contains(error), qPrintable(e.description()));
            }
        }
        // Rows with no query only check that the statements succeed or fail as expected.
        if (!query.isEmpty())
            QCOMPARE(c.openRecordset(query).recordCount(), rows);
    }

    // Init replays the feeds from the first row of a date, so both feeds must be numbered in
    // the order of their transaction times.
    void feedsNumberedInTransactionOrder_data()
    {
        // Each row is a query over one feed ordered by SequenceNumber, and the number of rows it
        // must return.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        // The daily bill has 57 rows. The same figure underlies the 7 rows after watermark 50 and
        // the first-row-from-a-date value of 56.
        QTest::newRow("daily bill") << "SELECT SequenceNumber, TransDate FROM Billing..tbBillDailyBill ORDER BY SequenceNumber" << 57;
        QTest::newRow("stock card") << "SELECT SequenceNumber, TransDate FROM INVENTORY..tbInvStockCard ORDER BY SequenceNumber" << 22;
    }

    void feedsNumberedInTransactionOrder()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        Connection c;
        open(c);
        Recordset rs = c.openRecordset(sql);
        QCOMPARE(rs.recordCount(), rows);
        // Sequence numbers must run 1, 2, 3 and so on with no gap, so row n must carry n.
        qint64 expectedSeq = 1;
        QDateTime previous;
        for (; !rs.eof(); rs.moveNext(), ++expectedSeq) {
            QCOMPARE(rs.field(QStringLiteral("SequenceNumber")).toLongLong(), expectedSeq);
            const QDateTime t = asDateTime(rs.field(QStringLiteral("TransDate")));
            QVERIFY(t.isValid());
            // Transaction times may repeat but never go back. The first row has no predecessor to
            // compare with.
            QVERIFY2(!previous.isValid() || previous <= t, qPrintable(t.toString(Qt::ISODate)));
            previous = t;
        }
    }

    // Each charged admission has one room row per day from its admission day up to the day
    // before RoomChargeDate, at its room's rate, so the room charger carries on from there.
    void roomChargesAgreeWithRoomChargeDate()
    {
        Connection c;
        open(c);
        // Maps each RoomID to its pair of rates: first the normal rate, then the room-in rate.
        QHash<QString, QPair<double, double>> rates;
        for (Recordset r = c.openRecordset(QStringLiteral("SELECT RoomID, RoomRate, RoomInRate FROM Build_File..tbCoRoom")); !r.eof(); r.moveNext())
            rates.insert(r.field(QStringLiteral("RoomID")).toString(),
                         {r.field(QStringLiteral("RoomRate")).toDouble(), r.field(QStringLiteral("RoomInRate")).toDouble()});

        int charged = 0;
        Recordset p = c.openRecordset(QStringLiteral(
            "SELECT IDNum, AdmDate, RoomID, [Room-In] AS RoomIN, RoomChargeDate FROM PATIENT_DATA..tbPatient ORDER BY IDNum"));
        for (; !p.eof(); p.moveNext()) {
            const QString id = p.field(QStringLiteral("IDNum")).toString();
            const QDateTime adm = asDateTime(p.field(QStringLiteral("AdmDate")));
            const QVariant last = p.field(QStringLiteral("RoomChargeDate"));
            const auto rate = rates.value(p.field(QStringLiteral("RoomID")).toString());
            // A non-zero Room-In flag selects the room-in rate. An unknown RoomID gives the pair
            // (0, 0) from QHash::value.
            const double amount = p.field(QStringLiteral("RoomIN")).toInt() ? rate.second : rate.first;

            // Only rows with HostName 'SERVER' are counted as the room charger's rows, in sequence
            // order.
            Recordset rows = c.openRecordset(QStringLiteral(
                "SELECT RefNum, Amount, RevenueID FROM Billing..tbBillDailyBill WHERE IDNum='%1' AND HostName='SERVER' ORDER BY SequenceNumber").arg(id));
            // With no RoomChargeDate no room rows are expected. Otherwise, for example, admission
            // on day D and RoomChargeDate on D+3 give 3 rows.
            const qint64 days = last.isNull() ? 0 : adm.date().daysTo(asDateTime(last).date());
            // In that example the three RefNums are D, D+1 and D+2 in MM/dd/yyyy form, each at the
            // chosen rate with revenue code RA.
            QCOMPARE(rows.recordCount(), int(days));
            for (int d = 0; !rows.eof(); rows.moveNext(), ++d) {
                QCOMPARE(rows.field(QStringLiteral("RefNum")).toString(), adm.date().addDays(d).toString(QStringLiteral("MM/dd/yyyy")));
                QCOMPARE(rows.field(QStringLiteral("Amount")).toDouble(), amount);
                QCOMPARE(rows.field(QStringLiteral("RevenueID")).toString(), QStringLiteral("RA"));
                ++charged;
            }
        }
        // Twenty room rows in all across every charged admission. Adding one changes this total.
        QCOMPARE(charged, 20);
    }

    // The sample bill shows every branch of the totals classification.
    void dailyBillCoversClassification()
    {
        Connection c;
        open(c);
        QStringList codes;
        // DrCr and RevenueID are joined with a colon, and only DrCr values C and P are kept.
        // DISTINCT and ORDER BY make the list comparable as a whole.
        for (Recordset r = c.openRecordset(QStringLiteral(
                 "SELECT DISTINCT DrCr + ':' + RevenueID AS Code FROM Billing..tbBillDailyBill WHERE DrCr IN ('C','P') ORDER BY Code"));
             !r.eof(); r.moveNext())
            codes << r.field(QStringLiteral("Code")).toString();
        // The list must match exactly, so a new code in the sample bill must also be added here.
        QCOMPARE(codes, (QStringList{"C:DP", "C:PY", "P:AN", "P:BC", "P:FD", "P:FP", "P:MD", "P:MF", "P:OB",
                                     "P:PD", "P:PO", "P:SC", "P:SM", "P:SU"}));
    }

    // Stored scripts look as the stores keep them: no single quote (grave accents instead),
    // batches ending in GO and CR LF; a local copy carries its server ID as Version and the
    // server's text.
    void storedScriptsRunnable()
    {
        Connection c;
        open(c);
        QHash<QString, QString> server;
        for (Recordset r = c.openRecordset(QStringLiteral("SELECT ID, Script FROM Updates.dbo.DBUpdates")); !r.eof(); r.moveNext())
            server.insert(r.field(QStringLiteral("ID")).toString(), r.field(QStringLiteral("Script")).toString());
        // Nine scripts on the update server, matching maxID 9 in partStatements.
        QCOMPARE(server.size(), 9);
        int withQuotes = 0;
        for (auto it = server.cbegin(); it != server.cend(); ++it) {
            const QString &script = it.value();
            // No single quote may appear anywhere in a stored script. Grave accents take their
            // place.
            QVERIFY2(!script.contains(u'\''), qPrintable(it.key()));
            QVERIFY2(script.endsWith(QStringLiteral("\r\nGO\r\n")), qPrintable(it.key()));
            if (script.contains(u'`'))
                ++withQuotes;
            // Splits on "GO\r\n". Every piece the walker returns must hold some text, so no two
            // separators sit with nothing between them.
            TokenWalker walk(script, QStringLiteral("GO\r\n"));
            while (walk.hasMore())
                QVERIFY2(!walk.next().trimmed().isEmpty(), qPrintable(it.key()));
        }
        // At least five scripts must use grave accents, so the quote replacement in
        // newScriptsRunOnTheSite is really exercised.
        QVERIFY(withQuotes >= 5);

        // The local store has six scripts in ID order. Script n carries Version n and exactly the
        // text of server script n.
        Recordset local = c.openRecordset(QStringLiteral("SELECT Version, Script, RunStatus, Success FROM Build_File.dbo.DBUpdates ORDER BY ID"));
        QCOMPARE(local.recordCount(), 6);
        for (int n = 1; !local.eof(); local.moveNext(), ++n) {
            const QString version = local.field(QStringLiteral("Version")).toString();
            QCOMPARE(version, QString::number(n));
            QCOMPARE(local.field(QStringLiteral("Script")).toString(), server.value(version));
            // Scripts 1 to 4 have a Success and RunStatus value. Scripts 5 and 6 have NULL in
            // both, which makes them the two pending scripts found by partStatements.
            QCOMPARE(local.field(QStringLiteral("Success")).isNull(), n > 4);
            QCOMPARE(local.field(QStringLiteral("RunStatus")).isNull(), n > 4);
        }
    }

    // The scripts a new user runs first (the pending local ones, then those fetched from the
    // update server) run cleanly on the site, prepared and cut as the script runner does it.
    void newScriptsRunOnTheSite()
    {
        QTemporaryDir tmp;
        copySite(tmp);
        Connection c;
        c.open(db::embeddedConnectionString(tmp.path()));
        // IDs 5 to 9 give five scripts: the two pending local ones, then the three newer server
        // ones, in ID order.
        Recordset scripts = c.openRecordset(QStringLiteral("SELECT ID, Script FROM Updates.dbo.DBUpdates WHERE ID > 4 ORDER BY ID"));
        QCOMPARE(scripts.recordCount(), 5);
        for (; !scripts.eof(); scripts.moveNext()) {
            // A line break is added to the end and the text is prepared in the same way as the
            // script runner does it.
            QString text = scripts.field(QStringLiteral("Script")).toString() + QStringLiteral("\r\n");
            // Grave accents become single quotes, so the statements are valid SQL again.
            text.replace(QStringLiteral("''''"), QStringLiteral("''")).replace(u'`', u'\'');
            TokenWalker walk(text, QStringLiteral("GO\r\n"));
            while (walk.hasMore()) {
                const QString batch = walk.next().toString();
                if (batch.trimmed().isEmpty())
                    continue;
                try {
                    // For a USE batch the default database is set to the named database with its
                    // brackets removed, so "USE [Build_File]" gives Build_File. The batch itself
                    // is then executed as well.
                    if (batch.startsWith(QStringLiteral("USE ")))
                        c.setDefaultDatabase(batch.mid(3).trimmed().remove(u'[').remove(u']'));
                    c.execute(batch);
                } catch (const DbError &e) {
                    QFAIL(qPrintable(scripts.field(QStringLiteral("ID")).toString() + QStringLiteral(": ") + e.description()));
                }
            }
        }
        // Each query checks one effect of the five scripts: a new occupation, a renamed room,
        // three discharge notices, and an empty room-transfer table.
        QCOMPARE(c.openRecordset(QStringLiteral("SELECT * FROM Build_File..tbCoOccupation WHERE Description = 'Midwife'")).recordCount(), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT Description FROM Build_File..tbCoRoom WHERE RoomID = 'OBS1'")).toString(),
                 QStringLiteral("Observation Bed 1 (ER)"));
        QCOMPARE(c.openRecordset(QStringLiteral("SELECT IDNum, Remarks FROM Station..tbNurseDischargeNotice")).recordCount(), 3);
        QCOMPARE(c.openRecordset(QStringLiteral("SELECT * FROM Billing..tbBillRoomTransfer")).recordCount(), 0);
    }

    void existingSiteIsNotTouched()
    {
        // The file's time stamp before the second attempt shows whether that attempt wrote to it.
        const QString file = QDir(m_site).filePath(QStringLiteral("patient_data.sqlite"));
        const QDateTime before = QFileInfo(file).lastModified();
        try {
            db::createSampleHospital(m_site);
            // Reached only if the second creation did not throw, which is a failure.
            QFAIL("a second creation succeeded");
        } catch (const DbError &e) {
            QVERIFY2(e.description().contains(QStringLiteral("already exists")), qPrintable(e.description()));
        }
        // The refused creation must leave the existing file untouched and no ".sample-hospital-*"
        // folder behind, hidden ones included.
        QCOMPARE(QFileInfo(file).lastModified(), before);
        QCOMPARE(QDir(m_site).entryList({QStringLiteral(".sample-hospital-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    }

    // A failing batch is named by script, batch and line, and leaves the folder without a
    // half-made site; the line ends of the scripts do not matter.
    void failingBatch_data()
    {
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
    }

    void failingBatch()
    {
        QFETCH(QByteArray, eol);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The schema and site folders are separate subfolders of one temporary folder, so the site
        // folder can be checked as empty afterwards.
        const QString schema = tmp.filePath(QStringLiteral("schema"));
        const QString site = tmp.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(schema));
        // The first file only creates the Clinic database. The comment line before it is part of
        // its batch.
        QByteArray first = "-- one database" + eol + "CREATE DATABASE Clinic" + eol + "GO" + eol;
        QByteArray second = "CREATE TABLE Clinic.dbo.tbRoom (RoomID varchar(10) NULL)" + eol + "GO" + eol + eol
                            + "INSERT INTO Clinic.dbo.tbNoSuchTable VALUES (1)" + eol + "GO" + eol;
        // The files are written in the opposite order to their names.
        writeFile(QDir(schema).filePath(QStringLiteral("10_tables.sql")), second);
        writeFile(QDir(schema).filePath(QStringLiteral("00_databases.sql")), first);

        // The database names are read from the scripts, which yields Clinic here.
        QCOMPARE(db::sampleDatabaseNames(schema), QStringList{QStringLiteral("Clinic")});
        try {
            db::createSampleHospital(site, schema);
            QFAIL("the bad batch was accepted");
        } catch (const DbError &e) {
            // The error names the file, the batch number and the batch's first line. It then
            // carries the engine's description, which mentions the missing table.
            QVERIFY2(e.description().startsWith(QStringLiteral("10_tables.sql, batch 2 (line 4): ")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("tbNoSuchTable")), qPrintable(e.description()));
        }
        // A failed creation leaves the site folder with no entries at all, hidden ones included,
        // and the site does not count as existing.
        QCOMPARE(QDir(site).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!db::sampleHospitalExists(site, schema));

        // Mended, the same scripts make the site.
        writeFile(QDir(schema).filePath(QStringLiteral("10_tables.sql")),
                  "CREATE TABLE Clinic.dbo.tbRoom (RoomID varchar(10) NULL)" + eol + "GO" + eol
                      + "INSERT INTO Clinic.dbo.tbRoom VALUES ('R1')" + eol + "GO" + eol);
        // The same site path is reused after the failure and is accepted. This shows the failed
        // run left nothing that blocks a later creation.
        db::createSampleHospital(site, schema);
        QVERIFY(db::sampleHospitalExists(site, schema));
        Connection c;
        c.open(db::embeddedConnectionString(site));
        QCOMPARE(c.scalar(QStringLiteral("SELECT RoomID FROM Clinic..tbRoom")).toString(), QStringLiteral("R1"));
    }

    void missingSchema()
    {
        QTemporaryDir tmp;
        // A schema folder that does not exist means no site counts as existing, and creation
        // throws a DbError.
        QVERIFY(!db::sampleHospitalExists(tmp.path(), tmp.filePath(QStringLiteral("none"))));
        QVERIFY_THROWS_EXCEPTION(DbError, db::createSampleHospital(tmp.filePath(QStringLiteral("site")),
                                                                   tmp.filePath(QStringLiteral("none"))));
    }
};

// Every test here works on the database alone, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestSampleHospital)
#include "tst_samplehospital.moc"
