// The statements the program sends, run on the embedded engine with the effect SQL Server
// would have: the rows, columns or error text each one gives.
#include "HospitalFixture.h"

#include <QtTest>

// Runs the corpus as one data-driven test: statement_data adds a row per statement, and statement
// runs each row on a freshly built hospital and compares a single rendered string.
class TestEmbeddedCorpus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statement_data();
    void statement();
};

namespace {

const QString kNeedsServer = QStringLiteral("needs Microsoft SQL Server");

// Turns any run into one comparable string. It returns "OK" for a statement run through execute,
// the rendered header and rows for a query, or "ERROR: " plus the engine's description when a
// DbError is thrown. Exceptions of any other type are not caught and end the test.
QString outcome(db::Connection &conn, const QString &sql, bool query)
{
    try {
        if (!query) {
            conn.execute(sql);
            return QStringLiteral("OK");
        }
        db::Recordset rs = conn.openRecordset(sql);
        return fixture::render(rs);
    } catch (const db::DbError &e) {
        return QStringLiteral("ERROR: ") + e.description();
    }
}

} // namespace

void TestEmbeddedCorpus::statement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");      // a query run afterwards; empty: the statement is the query
    QTest::addColumn<QString>("expected");   // rendered rows, "count:N", or "ERROR: text" (the statement's)

    // Each row's texts are read as UTF-8, so the literals below can carry any character a
    // statement needs.
    auto row = [](const char *name, const char *sql, const char *check, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(check) << QString::fromUtf8(expected);
    };

    // Bill-totals updater: feed, listing with an index hint, watermark.
    row("feed select",
        "SELECT top 20 SequenceNumber,IDNum,DRCR,Amount,RevenueID FROM Billing..tbBillDailyBill  WITH (NOLOCK) WHERE 1=1 "
        "  AND SequenceNumber > (SELECT TOP 1 Last_tbBillDailyBill_SequenceNum FROM PATIENT_DATA..tbHospitalInfo)  "
        " ORDER BY SequenceNumber ASC", "",
        "SequenceNumber,IDNum,DRCR,Amount,RevenueID|1,P1,D,1500,RA|2,P2,D,250.25,LB|3,P1,C,100,PH");
    // The index hint does not change the rows. 'p1' still finds both P1 bills, sequence 1 and 3,
    // because text compares without regard to case.
    row("listing with index hint",
        "SELECT SequenceNumber,IDNum,DRCR,Amount,RevenueID FROM Billing..tbBillDailyBill  "
        "WITH(INDEX(by_IdNum_RevenueID_TransDate)) WHERE 1=1   AND IDNum='p1'   ", "",
        "SequenceNumber,IDNum,DRCR,Amount,RevenueID|1,P1,D,1500,RA|3,P1,C,100,PH");
    // The fixture gives the stock table no rows and leaves its watermark NULL, so the result is
    // the header alone.
    row("stock feed with null watermark",
        "SELECT top 20 SequenceNumber, IDNum   FROM INVENTORY..tbInvStockCard  WITH (NOLOCK)  WHERE 1=1 "
        "  AND SequenceNumber > (SELECT TOP 1 Last_tbInvStockCard_SequenceNum FROM PATIENT_DATA..tbHospitalInfo)  "
        " ORDER BY SequenceNumber ASC", "", "SequenceNumber,IDNum");
    // The text '2' is stored as the bigint 2. The stock watermark was never set and still renders
    // as NULL.
    row("watermark update",
        "UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum =  '2'  WHERE HOSPITALID='1'  ",
        "SELECT  Last_tbBillDailyBill_SequenceNum,Last_tbInvStockCard_SequenceNum FROM PATIENT_DATA..tbHospitalInfo   WHERE HOSPITALID='1'  ",
        "Last_tbBillDailyBill_SequenceNum,Last_tbInvStockCard_SequenceNum|2,NULL");
    // The fixture stores 1.23456 in a money column, and it reads back rounded to four places as
    // 1.2346. 'P3' finds the row keyed 'p3'.
    row("money comes back to four places",
        "SELECT BILL_Hospital FROM PATIENT_DATA..tbPatient2 WHERE IDNum='P3' ", "", "BILL_Hospital|1.2346");
    // Columns the fixture never filled come back as NULL, not as empty text.
    row("hospital record",
        "select Company,OPDPassword,PayrollDB from Patient_DATA..tbHospitalInfo order by hospitalid asc ", "",
        "Company,OPDPassword,PayrollDB|Norvix General,NULL,NULL");
    // A three-part name with every part bracketed resolves to the same table as the plain form.
    row("bracketed three-part name", "select dbversion from [PATIENT_DATA].[dbo].[tbHospitalInfo] ", "", "dbversion|NULL");
    // A doubled quote inside a literal stores a single quote.
    row("hospital name update",
        "update Patient_DATA..tbHospitalInfo set Company='St. Luke''s' ",
        "select Company from Patient_DATA..tbHospitalInfo", "Company|St. Luke's");
    // P1 and p3 have no discharge date, so both are zeroed, including p3's 1.23456. P2 was
    // discharged and keeps 5. The alias P2 after UPDATE names the joined tbpatient2.
    row("zero totals of admitted patients",
        "UPDATE P2 set BILL_Hospital=0,BILL_Pharma=0 FROM Patient_Data..tbpatient2       AS P2  INNER JOIN "
        "Patient_Data..tbpatient  AS P1  ON P1.IDNUM = P2.IDNUM  where dcrdate is null ",
        "SELECT IDNum, BILL_Hospital FROM Patient_DATA..tbPatient2 ORDER BY IDNum",
        "IDNum,BILL_Hospital|P1,0|P2,5|p3,0");
    // The converted start date is midnight of the fifth, so only p3, admitted at 09:30 that day,
    // is zeroed. P1 keeps 100.5 and P2 keeps 5.
    row("zero totals since a start date",
        "UPDATE P2 set P2.BILL_Hospital=0 FROM Patient_Data..tbpatient2       AS P2  INNER JOIN "
        "Patient_Data..tbpatient  AS P1  ON P1.IDNUM = P2.IDNUM  where admdate >=CONVERT(DATETIME,'12/05/2026')",
        "SELECT IDNum, BILL_Hospital FROM Patient_DATA..tbPatient2 ORDER BY IDNum",
        "IDNum,BILL_Hospital|P1,100.5|P2,5|p3,0");
    // Only P2 is in room R2, so only its CreditLine becomes 9. The plain names resolve in the
    // default database, Patient_DATA.
    row("update with the table itself in FROM",
        "UPDATE tbPatient2 SET CreditLine = 9 FROM tbPatient2 INNER JOIN tbPatient ON tbPatient.IDNum = tbPatient2.IDNum "
        "WHERE tbPatient.RoomID = 'R2'",
        "SELECT IDNum, CreditLine FROM tbPatient2 ORDER BY IDNum", "IDNum,CreditLine|P1,NULL|P2,9|p3,NULL");
    // The bound is midnight on the second. Bills 1 (10:00 that day) and 3 qualify, and TOP 1 by
    // sequence gives 1.
    row("first bill since a start date",
        "SELECT top 1 SequenceNumber FROM Billing..tbBillDailyBill WHERE TransDate>= CONVERT(DATETIME,'12/02/2026')  order by SequenceNumber",
        "", "SequenceNumber|1");
    // P2 drops out because it has a discharge date; the other two come back oldest admission
    // first.
    row("earliest admitted patient",
        "select admdate,idnum from Patient_Data..tbpatient where dcrdate is null order by admdate asc", "",
        "admdate,idnum|2026-12-01 22:00:00,P1|2026-12-05 09:30:00,p3");
    // GETDATE() reads the fixture's settable clock, so every row shows the same instant. [Room-In]
    // needs brackets because of its hyphen, and it is renamed RoomIN.
    row("room charge patients with the clock",
        "SELECT IDNum, AdmDate, DcrDate, RoomID, [Room-In] AS RoomIN, RoomChargeDate, GETDATE() AS NowDate "
        "FROM PATIENT_DATA..tbPatient  WHERE DCRDate IS NULL AND BillingDate IS NULL ", "",
        "IDNum,AdmDate,DcrDate,RoomID,RoomIN,RoomChargeDate,NowDate|P1,2026-12-01 22:00:00,NULL,R1,0,NULL,2026-12-12 08:00:00|"
        "p3,2026-12-05 09:30:00,NULL,R1,0,NULL,2026-12-12 08:00:00");
    // 'r1' matches R1 regardless of case, and the alias R together with a NOLOCK hint still
    // qualifies the column.
    row("room rate with alias and hint",
        "SELECT RoomRate AS RoomRate,RevenueID FROM Build_File..tbCoRoom R WITH (NOLOCK) WHERE R.RoomID = 'r1'", "",
        "RoomRate,RevenueID|1500,RA");
    // RefNum is varchar, so '12/01/2026' is compared as text rather than as a date; only bill 1
    // carries exactly that text.
    row("reference number stays text",
        "SELECT SequenceNumber FROM Billing..tbBillDailyBill WHERE IDNum = 'P1' AND RefNum='12/01/2026'", "", "SequenceNumber|1");
    // The literal is read month first against a datetime column. P1 (22:00 that day) and p3 pass,
    // while P2, admitted in November, does not.
    row("us date literal against a date-time column",
        "SELECT IDNum FROM Patient_DATA..tbPatient WHERE AdmDate >= '12/01/2026 00:00:00' ORDER BY AdmDate", "", "IDNum|P1|p3");
    // The PM time is stored as 22:00 in the datetime column, while RefNum, being varchar, keeps
    // the text as typed.
    row("us date inserted into a date-time column",
        "INSERT INTO Billing..tbBillDailyBill (IDNum, RefNum, TransDate) VALUES ('P8', '12/09/2026', '12/09/2026 10:00 PM')",
        "SELECT RefNum, TransDate FROM Billing..tbBillDailyBill WHERE TransDate > '2026-12-09' AND IDNum = 'P8'",
        "RefNum,TransDate|12/09/2026,2026-12-09 22:00:00");
    // The filter bound is midnight of the fifth, so only p3 gets the new RoomChargeDate, and it is
    // stored as 22:00.
    row("room charge reset",
        "UPDATE  PATIENT_DATA..tbPatient  SET  RoomChargeDate = '12/06/2026 10:00 PM' where admdate>convert(Datetime,'12/05/2026')",
        "SELECT IDNum, RoomChargeDate FROM PATIENT_DATA..tbPatient WHERE RoomChargeDate IS NOT NULL",
        "IDNum,RoomChargeDate|p3,2026-12-06 22:00:00");

    // Text literals against number columns convert as on the server: blank text is 0.
    row("watermark set from an empty box replays the feed",
        "UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum =  '' WHERE HOSPITALID='1' ",
        "SELECT top 20 SequenceNumber FROM Billing..tbBillDailyBill  WITH (NOLOCK) WHERE 1=1 "
        "  AND SequenceNumber > (SELECT TOP 1 Last_tbBillDailyBill_SequenceNum FROM PATIENT_DATA..tbHospitalInfo)  "
        " ORDER BY SequenceNumber ASC", "SequenceNumber|1|2|3");
    // '' compared with the bigint ID becomes 0, so ID > 0 keeps both seeded scripts.
    row("duplicate search starts after an empty id",
        "Select ID,VERSION,SCRIPT,DESCRIPTION   from Build_File.dbo.DBUpdates where 1=1  and type='SCRIPT' and ID > '' ORDER BY ID ASC",
        "", "ID,VERSION,SCRIPT,DESCRIPTION|1,1,select 1,first|2,2,select [x] from t,second");
    // Blank text stored into the money column reads back as 0.
    row("blank text inserted into a number column",
        "INSERT INTO Billing..tbBillDailyBill (IDNum, Amount) VALUES ('P8', '')",
        "SELECT Amount FROM Billing..tbBillDailyBill WHERE IDNum = 'P8'", "Amount|0");
    // With no check, the UPDATE is run as a query, and its conversion error text is what gets
    // compared.
    row("number column against text that is no number",
        "UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbInvStockCard_SequenceNum = 'abc' WHERE HOSPITALID='1'", "",
        "ERROR: Conversion failed when converting the varchar value 'abc' to data type bigint.");
    // convert(Datetime,'') gives the first day of 1900, so every admission is later than it. All
    // three rows get 22:00 on the sixth, which the check's '12/06/2026 22:00' matches, giving a
    // count of 3.
    row("empty date box reads as the first day of 1900",
        "UPDATE  PATIENT_DATA..tbPatient  SET  RoomChargeDate = '12/06/2026 10:00 PM' where admdate>convert(Datetime,'')",
        "SELECT COUNT(*) AS n FROM PATIENT_DATA..tbPatient WHERE RoomChargeDate = '12/06/2026 22:00'", "n|3");
    // Duplicate scripts are found by their own text as a LIKE pattern, line breaks and all.
    row("duplicate scripts deleted by pattern",
        "Insert into Build_File.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,Script,[BY])  VALUES "
        "('3',getdate(),'SCRIPT', 'DB','a','UPDATE [t] SET a = `1`\r\nGO\r\n','admin') "
        "Insert into Build_File.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,Script,[BY])  VALUES "
        "('4',getdate(),'SCRIPT', 'DB','','UPDATE [t] SET a = `1`\r\nGO\r\n','admin') "
        "DELETE   from Build_File.dbo.DBUpdates where 1=1  and type='SCRIPT' AND SCRIPT LIKE 'UPDATE [[]t] SET a = `1`\r\nGO\r\n' "
        "AND ID <> '3'   ",
        "SELECT ID, Version FROM Build_File.dbo.DBUpdates ORDER BY ID", "ID,Version|1,1|2,2|3,3");

    // Text joining, functions.
    row("text joined with +", "SELECT Company + ' - ' + HospitalID AS x FROM Patient_DATA..tbHospitalInfo", "",
        "x|Norvix General - 1");
    // Amount 1500 plus 1 gives 1501, so + adds when both sides are numbers.
    row("numbers still add", "SELECT Amount + 1 AS a FROM Billing..tbBillDailyBill WHERE SequenceNumber = 1", "", "a|1501");
    // '''' is a single quote mark, so R1 becomes 'R1' with the quotes stored as text. R2's NULL
    // RevenueID is overwritten too.
    row("quoted revenue list",
        "update  Build_File..[tbCoRoom] set RevenueID= '''' + RoomID + ''''",
        "SELECT RevenueID FROM Build_File..tbCoRoom ORDER BY RoomID", "RevenueID|'R1'|'R2'");
    // P1's RoomChargeDate is NULL, so ISNULL gives 'none'. LEN ignores trailing spaces, so 'ab  '
    // counts 2.
    row("isnull", "SELECT ISNULL(RoomChargeDate,'none') AS rc, LEN('ab  ') AS l FROM Patient_DATA..tbPatient WHERE IDNum='P1'",
        "", "rc,l|none,2");
    // Version is a text column; casting it to int before max gives the number 2.
    row("cast of a text version",
        "Select  max(cast(Version as int)) as maxVersion  from Build_File.dbo.DBUpdates where 1=1 ", "", "maxVersion|2");
    // max over the two identity values 1 and 2 gives 2.
    row("max id", "SELECT  max(ID) as VR FROM Build_File.dbo.DBUpdates", "", "VR|2");
    // Script is a text column; converted to varchar(max) it compares equal to the literal, and
    // count:1 checks that exactly one row matched.
    row("script looked up by text",
        "SELECT  * FROM Build_File.dbo.DBUpdates where convert(varchar(max),Script)='select [x] from t'", "", "count:1");
    // varchar(3) cuts the company name to its first three characters. Style 101 writes the clock's
    // date as mm/dd/yyyy.
    row("convert to short text and style 101",
        "SELECT CONVERT(varchar(3), Company) AS c, CONVERT(varchar(10), GETDATE(), 101) AS d FROM Patient_DATA..tbHospitalInfo",
        "", "c,d|Nor,12/12/2026");
    // Casting to bigint orders versions as numbers, here descending: 2, then 1.
    row("order by cast", "select ID from Build_File.dbo.DBUpdates where 1=1  order by cast(version as bigint) desc   ", "",
        "ID|2|1");
    // In a LIKE pattern, [[] matches a literal '['. So the pattern matches row 2's script 'select
    // [x] from t' despite the difference in case.
    row("like with a bracket class",
        "select ID  from Build_File.dbo.DBUpdates where 1=1  and type='SCRIPT' AND SCRIPT LIKE 'SELECT [[]x] from t' AND ID <> '1'",
        "", "ID|2");
    // From 22:30 to 08:10 the next day is 9 h 40 min, but ten hour boundaries (23:00 through
    // 08:00) are crossed, giving 10. From P1's admission to the clock, eleven midnights pass,
    // giving 11.
    row("datediff counts hour boundaries",
        "SELECT DATEDIFF(hour, '2026-12-01 22:30:00', '2026-12-02 08:10:00') AS h, DATEDIFF(day, AdmDate, GETDATE()) AS d "
        "FROM Patient_DATA..tbPatient WHERE IDNum = 'P1'", "", "h,d|10,11");
    // count([ID]) over the bracketed three-part name counts both script rows.
    row("count of bracketed column", "  SELECT  count ([ID])  as CNT  From [Build_File].[dbo].DBUpdates", "", "CNT|2");
    // TOP (2) with newest admission first gives p3, then P1; P2, admitted earliest, is cut.
    row("top in parentheses", "SELECT TOP (2) IDNum FROM Patient_DATA..tbPatient ORDER BY AdmDate DESC", "", "IDNum|p3|P1");
    // Newest admission first gives p3, P1, P2. The aliases A and B qualify columns of the
    // bracketed three-part names, and each patient has a tbPatient2 row here.
    row("left outer join with aliases",
        "select top 100 A.IDNum as ID, B.BILL_Pharma from [Patient_DATA].[dbo].[tbPatient] A  left outer join "
        "[Patient_DATA].[dbo].[tbPatient2] B on A.IDNum=B.IDNum  order by A.AdmDate desc", "",
        "ID,BILL_Pharma|p3,0|P1,20|P2,0");
    // LIKE 'p%' also matches the upper-case P rows, so all three patients come back.
    row("text orders without regard to case",
        "SELECT IDNum FROM Patient_DATA..tbPatient WHERE IDNum LIKE 'p%' ORDER BY IDNum DESC", "", "IDNum|p3|P2|P1");
    // DATEADD gives one day after P1's admission. Bill 1's sequence, cast to text and joined to
    // its RefNum, gives '1-12/01/2026'. The two tables are joined by a comma and a WHERE.
    row("dateadd and cast to text",
        "SELECT DATEADD(day, 1, AdmDate) AS nextDay, CAST(SequenceNumber AS varchar(10)) + '-' + RefNum AS ref "
        "FROM Patient_DATA..tbPatient P, Billing..tbBillDailyBill B WHERE P.IDNum = B.IDNum AND B.SequenceNumber = 1", "",
        "nextDay,ref|2026-12-02 22:00:00,1-12/01/2026");
    // Database, table and column names match in any case. The value 'p1' finds P1, and the header
    // keeps the declared spelling IDNum.
    row("names ignore letter case", "SELECT IDNum FROM patient_data..TBPATIENT WHERE idnum = 'p1'", "", "IDNum|P1");

    // Default database: USE, dbo., plain names.
    row("use then plain name", "USE Billing SELECT COUNT(*) AS n FROM tbBillDailyBill", "", "n|3");
    // dbo.tbPatient resolves in Patient_DATA, the default the fixture sets after building the
    // schema.
    row("dbo name in the default database", "SELECT COUNT(*) AS n FROM dbo.tbPatient", "", "n|3");

    // Catalog.
    row("information_schema columns",
        "Use Patient_DATA SELECT * FROM INFORMATION_SCHEMA.COLUMNS where COLUMN_NAME = 'roomchargedate' and TABLE_NAME = 'tbPatient'  ",
        "", "count:1");
    // A datetime column has no character length, so that column renders NULL; RoomID shows varchar
    // and 10. Lower-case 'tbpatient' still finds the table, and rows follow declared column order.
    row("information_schema column type",
        "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'tbpatient' "
        "AND COLUMN_NAME IN ('AdmDate', 'RoomID') ORDER BY ORDINAL_POSITION", "",
        "COLUMN_NAME,DATA_TYPE,CHARACTER_MAXIMUM_LENGTH|AdmDate,datetime,NULL|RoomID,varchar,10");
    // USE switches the catalog views to Build_File for the rest of the batch, where tbCoRoom is
    // found.
    row("information_schema tables of another database",
        "Use Build_file SELECT * FROM INFORMATION_SCHEMA.TABLES where TABLE_NAME = 'tbCoRoom'", "", "count:1");
    // Without USE, the catalog is that of the default database Patient_DATA, which has no such
    // table, so no rows come back.
    row("information_schema table missing",
        "SELECT * FROM INFORMATION_SCHEMA.TABLES where TABLE_NAME = 'tbCoOccupation'", "", "count:0");
    // LIKE 'tbPatient%' gives both patient tables, ordered by name.
    row("sys.tables", "SELECT name FROM sys.tables WHERE name LIKE 'tbPatient%' ORDER BY name", "", "name|tbPatient|tbPatient2");
    // object_id accepts a bracketed name, and the columns come back in declared order.
    row("sys.columns of object_id",
        "Select name  from sys.columns where object_id = object_id('[tbPatient2]') ", "",
        "name|IDNum|BILL_Hospital|BILL_Pharma|CreditLine|withpromisorynote");
    // A table that does not exist gives a NULL id rather than an error.
    row("object_id of a missing table", "SELECT object_id('dbo.tbNothing') AS id", "", "id|NULL");

    // DDL the update windows send.
    row("alter column is accepted",
        "alter table patient_data.dbo.tbPatient  alter column RoomID varchar(500) null ",
        "SELECT RoomID FROM patient_data..tbPatient WHERE IDNum='P1'", "RoomID|R1");
    // Altering a column that does not exist fails with the server's message.
    row("alter column of a missing column",
        "alter table patient_data.dbo.tbPatient  alter column Nope varchar(500) null ", "",
        "ERROR: Invalid column name 'Nope'.");
    // A new nullable column reads NULL on rows that existed before it was added.
    row("add a column", "alter table patient_data.dbo.tbPatient add FormDate datetime",
        "SELECT FormDate FROM patient_data..tbpatient WHERE IDNum='P1'", "FormDate|NULL");
    // RoomID already exists, so ADD fails and the message names both the column and the table.
    row("add an existing column", "ALTER TABLE  PATIENT_DATA..tbPatient  ADD  RoomID  VARCHAR(20) NULL", "",
        "ERROR: Column names in each table must be unique. Column name 'RoomID' in table 'tbPatient' is specified more than once.");
    // One ADD can carry several columns. The NOT NULL column with default(1) is filled with 1 on
    // existing rows, and the others read NULL.
    row("add several columns",
        "ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_Doctor MONEY, [EmailStatus] [varchar](1) NULL, isPWD bit not null default(1)",
        "SELECT BILL_Doctor, EmailStatus, isPWD FROM PATIENT_DATA..tbPatient2 WHERE IDNum = 'P1'", "BILL_Doctor,EmailStatus,isPWD|NULL,NULL,1");
    // WHERE 1=0 copies the structure without any rows. The identity column added afterwards
    // numbers the next two inserts 1 and 2. Statements here are separated by ';' or by nothing at
    // all.
    row("add identity to a copied table",
        "Select * Into patient_data.dbo.tbMasterHist From  patient_data.dbo.tbPatient2  WHERE 1=0; "
        "alter table patient_data.dbo.tbMasterHist add ID bigint IDENTITY (1, 1) NOT NULL ; "
        "INSERT INTO patient_data.dbo.tbMasterHist (IDNum) VALUES ('a') INSERT INTO patient_data.dbo.tbMasterHist (IDNum) VALUES ('b')",
        "SELECT ID, IDNum FROM patient_data..tbMasterHist ORDER BY ID", "ID,IDNum|1,a|2,b");
    // Only newlines separate these statements. IDENTITY (1, 1) numbers the two inserted rows 1 and
    // 2.
    row("create table with identity and insert",
        "create table Build_File.dbo.tbCoOccupation (ID bigint IDENTITY (1, 1) NOT NULL, [Code] [varchar](10) NULL,"
        "[Description] [varchar](500)  NULL,[Status] [varchar](1)  NULL)\n"
        " insert into build_file.dbo.tbcoOccupation (Code,Description) VALUES('01','Nurse')\n"
        " insert into build_file.dbo.tbcoOccupation (Code,Description) VALUES('02','Clerk')",
        "SELECT ID, Code FROM Build_File..tbCoOccupation ORDER BY ID", "ID,Code|1,01|2,02");
    // Result columns are named as SQL Server names them: an expression without an alias has
    // no name, and T-SQL's other alias forms ('Total', name = ...) name their columns.
    row("names of result columns",
        "SELECT COUNT(*), COUNT(*) 'Total', 'Two' = COUNT(*), Three = 1, ISNULL(p.IDNum, '') AS [Four], p.IDNum, "
        "CASE WHEN 1 = 1 THEN 'y' END FROM Patient_DATA..tbPatient p WHERE p.IDNum = 'P1'",
        "", ",Total,Two,Three,Four,IDNum,|1,1,1,1,P1,P1,y");
    // An undeclared variable is an error rather than NULL.
    row("a variable nobody declared", "SELECT @Total", "", "ERROR: Must declare the scalar variable \"@Total\".");
    // @@SPID is refused with the engine's needs-the-server message instead of being given some
    // value.
    row("a server variable the engine has not", "SELECT @@SPID", "",
        "ERROR: @@SPID needs Microsoft SQL Server; the embedded engine does not run it.");
    // An UPDATE that matches no rows still succeeds, so @@ERROR reads 0 in the SELECT that
    // follows.
    row("@@ERROR after a statement that ran", "UPDATE Patient_DATA..tbPatient SET RoomID = RoomID WHERE 1 = 0 SELECT @@ERROR AS e",
        "", "e|0");
    // COUNT(*) has no column name, so SELECT INTO refuses to build a table from it.
    row("select into of a column without a name", "SELECT COUNT(*) INTO Patient_DATA..tbCount FROM Patient_DATA..tbPatient", "",
        "ERROR: An object or column name is missing or empty. For SELECT INTO statements, verify each column has a name. "
        "For other statements, look for empty alias names. Aliases defined as \"\" or [] are not allowed. Change the alias "
        "to a valid name.");
    // Without a column list the values fill the columns in order, the identity left out;
    // INTO and FROM may be left out.
    row("insert without a column list into an identity table",
        "create table Build_File.dbo.tbCoWard (ID bigint IDENTITY (1, 1) NOT NULL, Code varchar(10) NULL, Beds int NULL)\n"
        " insert into build_file.dbo.tbCoWard VALUES('W1', 4), ('W2', 6)\n"
        " insert build_file..tbCoWard select 'W3', 2\n"
        " insert [build_file].[dbo].[tbCoWard] values ('W4', '8')",
        "SELECT ID, Code, Beds FROM Build_File..tbCoWard ORDER BY ID", "ID,Code,Beds|1,W1,4|2,W2,6|3,W3,2|4,W4,8");
    // Two values go to a table whose only non-identity column is Code. One of them is therefore
    // aimed at the identity, which fails with the server's message.
    row("insert of the identity's value without a column list",
        "create table Build_File.dbo.tbCoWard (ID bigint IDENTITY (1, 1) NOT NULL, Code varchar(10) NULL)\n"
        " insert into build_file.dbo.tbCoWard VALUES(7, 'W1')", "",
        "ERROR: An explicit value for the identity column in table 'tbCoWard' can only be specified when a column list "
        "is used and IDENTITY_INSERT is ON.");
    // tbCoRoom has four columns, but seven values are given.
    row("insert of too many values", "INSERT Build_File..tbCoRoom VALUES ('R9', 'x', 'y', 'z', 'w', 'v', 'u')", "",
        "ERROR: Column name or number of supplied values does not match table definition.");
    // DELETE without FROM removes P1's row, so the check counts 0.
    row("delete without FROM", "delete Patient_DATA..tbPatient2 where IDNum = 'P1'",
        "SELECT COUNT(*) AS n FROM Patient_DATA..tbPatient2 WHERE IDNum = 'P1'", "n|0");
    // A table name already used in Build_File cannot be created again.
    row("create an existing table", "CREATE TABLE Build_File..tbCoRoom (RoomID varchar(10))", "",
        "ERROR: There is already an object named 'tbCoRoom' in the database.");
    // A and a differ only in case, so they collide, and the message names the later spelling.
    row("create table with a repeated column", "CREATE TABLE Build_File..tbX (A int, a varchar(3))", "",
        "ERROR: Column names in each table must be unique. Column name 'a' in table 'tbX' is specified more than once.");
    // The empty copy keeps the column types, so AdmDate is still datetime in the catalog.
    row("empty copy of a table",
        "Select * Into patient_data.dbo.tbhisPatient From  patient_data.dbo.tbPatient  WHERE 1=0;",
        "SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'tbhisPatient' AND COLUMN_NAME = 'AdmDate'",
        "DATA_TYPE|datetime");
    // TOP 0 copies no rows but keeps SequenceNumber as an identity, so the first insert into the
    // copy gets 1.
    row("top 0 copy keeps the identity",
        "SELECT top 0 * INTO Billing..tbBillDailyBill_RA FROM Billing..tbBillDailyBill "
        "INSERT INTO Billing..tbBillDailyBill_RA (IDNum) VALUES ('P9')",
        "SELECT SequenceNumber, IDNum FROM Billing..tbBillDailyBill_RA", "SequenceNumber,IDNum|1,P9");
    // SELECT INTO needs a new table; tbPatient2 already exists.
    row("copy into an existing table", "select * into Patient_DATA..tbPatient2 FROM [Patient_Data].[dbo].tbPatient where 1=2",
        "", "ERROR: There is already an object named 'tbPatient2' in the database.");
    // TOP 2 by descending sequence picks 3 and 2, neither of which is in the copy yet. With
    // IDENTITY_INSERT ON they keep those numbers instead of being renumbered from 1.
    row("copy rows keeping their identity",
        "SELECT top 0 * INTO Billing..tbBillDailyBill_RA FROM Billing..tbBillDailyBill; "
        "SET IDENTITY_INSERT Billing..tbBillDailyBill_RA ON "
        " INSERT INTO Billing..tbBillDailyBill_RA (SequenceNumber,IDNum)SELECT  top 2 SequenceNumber,IDNum   FROM Billing..tbBillDailyBill "
        "WHERE SequenceNumber NOT IN (SELECT SequenceNumber FROM Billing..tbBillDailyBill_RA) order by SequenceNumber desc "
        "SET IDENTITY_INSERT Billing..tbBillDailyBill_RA OFF",
        "SELECT SequenceNumber, IDNum FROM Billing..tbBillDailyBill_RA ORDER BY 1", "SequenceNumber,IDNum|2,P2|3,P1");
    // The same index name is allowed on two different tables. The check lists only tbpatient's
    // named indexes and finds the one.
    row("indexes of the same name on two tables",
        "CREATE NONCLUSTERED INDEX [by_HospNum] ON   patient_data.dbo.tbPatient  ([HospNum] ASC) "
        "CREATE NONCLUSTERED INDEX [by_HospNum] ON [Patient_DATA].[dbo].tbPatient2 ([IDNum] ASC) WITH (PAD_INDEX  = OFF, "
        "STATISTICS_NORECOMPUTE  = OFF, SORT_IN_TEMPDB = OFF, IGNORE_DUP_KEY = OFF, DROP_EXISTING = OFF, ONLINE = OFF, "
        "ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]",
        "select name from sys.indexes where object_id = (select object_id from sys.objects where name = 'tbpatient') and name is not null",
        "name|by_HospNum");
    // After USE Billing, sys.indexes shows the new index exactly once.
    row("index on the by-sequence column",
        "CREATE NONCLUSTERED INDEX [by_SequenceNumber] ON [Billing].[dbo].[tbBillDailyBill]([SequenceNumber] Asc)",
        "USE Billing select count(*) AS n from sys.indexes where name = 'by_SequenceNumber'", "n|1");
    // A second index with the same name on the same table fails, and tbPatient resolves in the
    // default database.
    row("repeated index", "CREATE INDEX ix ON tbPatient (RoomID); CREATE INDEX ix ON tbPatient (HospNum)", "",
        "ERROR: The operation failed because an index or statistics with name 'ix' already exists on table 'tbPatient'.");
    // 'r1' duplicates R1 under case-blind comparison, so the unique index refuses the insert and
    // the count stays 2.
    row("unique index refuses a duplicate",
        "CREATE UNIQUE NONCLUSTERED INDEX [by_RoomID] ON Build_File..tbCoRoom ([RoomID] ASC) ON [PRIMARY] "
        "INSERT INTO Build_File..tbCoRoom (RoomID) VALUES ('r1')", "SELECT COUNT(*) AS n FROM Build_File..tbCoRoom", "n|2");
    // TRUNCATE removes all three bills.
    row("truncate", "TRUNCATE TABLE Billing..tbBillDailyBill", "SELECT COUNT(*) AS n FROM Billing..tbBillDailyBill", "n|0");
    // Only a newline separates the CREATE from the DROP, and afterwards no index of that name is
    // left.
    row("drop an index",
        "CREATE INDEX ix1 ON tbPatient (RoomID)\ndrop index ix1 on tbPatient ",
        "select count(*) AS n from sys.indexes where name = 'ix1'", "n|0");
    // The error repeats the table name exactly as written in the statement.
    row("drop a missing table", "drop table patient_data.dbo.tbhisNothing", "",
        "ERROR: Cannot drop the table 'patient_data.dbo.tbhisNothing', because it does not exist or you do not have permission.");
    // Build_File.INFORMATION_SCHEMA.TABLES reads another database's catalog without a USE.
    row("drop a table", "drop table Build_File..tbCoRoom",
        "SELECT COUNT(*) AS n FROM Build_File.INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'tbCoRoom'", "n|0");
    // The text '1' matches the int id 1 and deletes Single. The two inserts follow, separated by
    // ';', and the last ';' closes the batch.
    row("civil status codes",
        "delete from build_file.dbo.tbcocivilstatus where civilstatusID = '1'; INSERT INTO build_file.dbo.tbcocivilstatus VALUES (6, 'Common Law');"
        "INSERT INTO build_file.dbo.tbcocivilstatus VALUES (7, 'Annulled');",
        "SELECT * FROM build_file..tbcocivilstatus ORDER BY 1", "civilstatusID,CivilStatus|6,Common Law|7,Annulled");
    // getdate() takes the fixture clock, the new row gets ID 3 after the two seeded scripts, and
    // each doubled quote is stored as one.
    row("script store insert",
        "Insert into Build_File.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,Script,[BY])  VALUES "
        "('3',getdate(),'SCRIPT', 'DB','third','update x set y=''z''','admin')",
        "SELECT ID, Version, [DateTime], Script FROM Build_File.dbo.DBUpdates WHERE Version='3'",
        "ID,Version,DateTime,Script|3,3,2026-12-12 08:00:00,update x set y='z'");
    // The text '1' matches the bigint id 1, leaving only script 2.
    row("delete by id", "delete from  Build_File.dbo.DBUpdates where id='1'",
        "SELECT ID FROM Build_File.dbo.DBUpdates", "ID|2");
    // RunStatus does not exist yet, so the filter fails even though 1=0 is false.
    row("status columns missing", "Select top 20 * from Build_File.dbo.DBUpdates where 1=1 and (1=0  or runstatus=1 ) ", "",
        "ERROR: Invalid column name 'runstatus'.");
    // Every row is set to 1, then version 2 is set to '0'. The varchar values compare with the
    // numbers 1 and 0, and the result is ordered by numeric version.
    row("status columns added",
        "alter table Build_File.dbo.DBUpdates add  [RunStatus] varchar(1)  NULL \n"
        "update Build_File.dbo.DBUpdates set RunStatus=1\n"
        "Update Build_File.dbo.DBUpdates set RunStatus ='0' where version = '2'",
        "Select top 20 ID from Build_File.dbo.DBUpdates where 1=1 and (1=0  or runstatus=1 or runstatus=0 or runstatus is null ) "
        "order by cast(version as bigint) asc   ", "ID|1|2");

    // Control flow the scripts use.
    row("if object_id is null",
        "IF object_id('Billing..tbCopy') IS NULL SELECT top 0 * INTO Billing..tbCopy FROM Billing..tbBillDailyBill\n"
        "IF object_id('Billing..tbCopy') IS NULL SELECT top 0 * INTO Billing..tbCopy FROM Billing..tbBillDailyBill",
        "SELECT COUNT(*) AS n FROM Billing.INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'tbCopy'", "n|1");
    // RoomID already exists, so NOT EXISTS is false and the ELSE branch's UPDATE sets R7 for P1.
    // BEGIN and END group the skipped branch.
    row("if not exists with begin end and else",
        "IF NOT EXISTS (SELECT * FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'tbPatient' AND COLUMN_NAME = 'RoomID') "
        "BEGIN ALTER TABLE patient_data..tbPatient ADD RoomID varchar(10) END ELSE "
        "UPDATE patient_data..tbPatient SET RoomID = 'R7' WHERE IDNum = 'P1'",
        "SELECT RoomID FROM tbPatient WHERE IDNum = 'P1'", "RoomID|R7");
    // A number added to or taken from a date-time is days, as on the server (SQLite would
    // read the date's text as its year).
    row("days added to dates",
        "SELECT AdmDate - 1 AS a, p.AdmDate + 0.5 AS b, 2 + AdmDate AS c, AdmDate - 1 - 1 AS d, (AdmDate - 1) + 2 AS e, "
        "AdmDate - 2 * 7 AS f, CAST('2024-03-01' AS datetime) - 1 AS g, DATEADD(dd, 1, AdmDate) - 1 AS h, "
        "AdmDate - DATEPART(dd, AdmDate) + 1 AS i FROM Patient_DATA..tbPatient p WHERE IDNum = 'P1'", "",
        "a,b,c,d,e,f,g,h,i|2026-11-30 22:00:00,2026-12-02 10:00:00,2026-12-03 22:00:00,2026-11-29 22:00:00,"
        "2026-12-02 22:00:00,2026-11-17 22:00:00,2024-02-29 00:00:00,2026-12-01 22:00:00,2026-12-01 22:00:00");
    // The bound is the fourth minus one day, which is midnight of the third, so only p3 is updated
    // to three days after its admission. DcrDate - 3 = AdmDate then finds that row again.
    row("days taken from a date in a filter and an update",
        "UPDATE Patient_DATA..tbPatient SET DcrDate = AdmDate + 3 WHERE AdmDate > CAST('2026-12-04' AS datetime) - 1",
        "SELECT IDNum, DcrDate FROM Patient_DATA..tbPatient WHERE DcrDate - 3 = AdmDate", "IDNum,DcrDate|p3,2026-12-08 09:30:00");
    // Replacing 'p' with 'Q' turns 'p3' into Q3, and the '-' is then appended. An empty search
    // string leaves 'abc' unchanged, and a NULL replacement makes the whole result NULL.
    row("replace finds text in any letter case, as the site's collation does",
        "SELECT REPLACE(IDNum, 'p', 'Q') + '-' AS r, REPLACE('abc', '', 'x') AS e, REPLACE('ab', 'B', NULL) AS n "
        "FROM Patient_DATA..tbPatient WHERE IDNum = 'p3'", "", "r,e,n|Q3-,abc,NULL");
    // P1 and p3 are in R1. UPDATE TOP (1) moves one of them to R9 and DELETE TOP (1) removes the
    // other, leaving 2 rows with one R9. The middle SELECT's rows are discarded by execute.
    row("update and delete of at most n rows",
        "UPDATE TOP (1) Patient_DATA..tbPatient SET RoomID = 'R9' WHERE RoomID = 'R1' SELECT @@ROWCOUNT AS n "
        "DELETE TOP (1) FROM Patient_DATA..tbPatient WHERE RoomID = 'R1'",
        "SELECT COUNT(*) AS n, SUM(CASE WHEN RoomID = 'R9' THEN 1 ELSE 0 END) AS r9 FROM Patient_DATA..tbPatient", "n,r9|2,1");
    // PERCENT is refused instead of being run as a plain row count.
    row("delete top percent", "DELETE TOP (10) PERCENT FROM Patient_DATA..tbPatient", "",
        "ERROR: TOP ... PERCENT in DELETE needs Microsoft SQL Server; the embedded engine does not run it.");
    // + joins text only with text: beside a number it adds, the text converted as the server
    // converts it.
    row("plus between numbers and text",
        "SELECT BILL_Hospital + '1' AS a, 1 + '2' AS b, IDNum + '-' + 'x' AS c, 'n' + CAST(2 AS varchar(5)) AS d "
        "FROM Patient_DATA..tbPatient2 WHERE IDNum = 'P1'", "", "a,b,c,d|101.5,3,P1-x,n2");
    // 'abc' beside a number must convert to int, and that conversion fails.
    row("plus of a number and text that is no number", "SELECT 'abc' + 1 AS x", "",
        "ERROR: Conversion failed when converting the varchar value 'abc' to data type int.");
    // The query after WITH's named queries belongs to it; the next SELECT is a statement of its own.
    row("common table expressions",
        ";WITH p (id) AS (SELECT IDNum FROM Patient_DATA..tbPatient), q AS (SELECT id FROM p WHERE id = 'P1') "
        "SELECT COUNT(*) AS n FROM q SELECT 2 AS m", "", "n|1");
    // ELSE inside CASE belongs to the CASE; only IF ... ELSE starts a statement.
    row("case with else in a select", "SELECT CASE WHEN 1 = 1 THEN 1 ELSE 0 END AS x", "", "x|1");
    // ELSE inside the SET's CASE gives R0 to P2 and p3, while P1 gets R1.
    row("case with else in an update",
        "UPDATE patient_data..tbPatient SET RoomID = CASE WHEN IDNum = 'P1' THEN 'R1' ELSE 'R0' END",
        "SELECT IDNum, RoomID FROM tbPatient ORDER BY IDNum", "IDNum,RoomID|P1,R1|P2,R0|p3,R0");
    // 1 = 0 is false, so the IF's ELSE branch runs and its CASE picks 'b'. The ELSE inside the
    // first branch's CASE does not end the IF.
    row("case with else in the branch of an if",
        "IF 1 = 0 SELECT CASE WHEN 1 = 1 THEN 'no' ELSE 'never' END AS x ELSE SELECT CASE WHEN 1 = 0 THEN 'a' ELSE 'b' END AS x",
        "", "x|b");
    // SET NOCOUNT and PRINT produce no result, so the SELECT's single row is what comes back.
    row("set nocount and print", "SET NOCOUNT ON PRINT 'hi' SELECT 1 AS one", "", "one|1");
    // COMMIT TRAN keeps the insert, so T1 is counted once.
    row("transaction text committed",
        "BEGIN TRAN INSERT INTO Billing..tbBillDailyBill (IDNum) VALUES ('T1') COMMIT TRAN",
        "SELECT COUNT(*) AS n FROM Billing..tbBillDailyBill WHERE IDNum = 'T1'", "n|1");
    // ROLLBACK ends the BEGIN TRANSACTION and undoes the insert, so no T1 row remains.
    row("transaction text rolled back",
        "BEGIN TRANSACTION INSERT INTO Billing..tbBillDailyBill (IDNum) VALUES ('T1') ROLLBACK",
        "SELECT COUNT(*) AS n FROM Billing..tbBillDailyBill WHERE IDNum = 'T1'", "n|0");
    // Billing already exists; the file options do not change the outcome.
    row("create database again", "Create Database Billing ON (Name = Billing, FILENAME = 'x.mdf', SIZE = 4)", "",
        "ERROR: Database 'Billing' already exists. Choose a different database name.");
    // The file options are accepted, and the new database can be used later in the same batch.
    // WHERE 1=2 copies no rows, so the count is 0.
    row("create database and use it",
        "Create Database Patient_Files ON (Name = Patient_Files, FILENAME = 'E:\\Patient_Files.mdf', SIZE = 4)\n"
        "select * into Patient_Files..tbPatientImage FROM [Patient_Data].[dbo].tbPatient2 where 1=2",
        "SELECT COUNT(*) AS n FROM Patient_Files..tbPatientImage", "n|0");

    // Session options: the ones the program sends, the ones the server's scripts start with,
    // and a refusal for every option this engine would accept without obeying it.
    row("set identity_insert needs on or off", "SET IDENTITY_INSERT Billing..tbBillDailyBill", "",
        "ERROR: Incorrect syntax near 'tbBillDailyBill'.");
    // One SET may list several options separated by commas. Options set to the values the engine
    // obeys run quietly.
    row("set options of generated scripts",
        "SET ANSI_NULLS ON\nSET QUOTED_IDENTIFIER, ANSI_PADDING ON\nSET NOCOUNT OFF\nSELECT 1 AS one", "", "one|1");
    // The error names the first word after SET.
    row("set of an unknown option", "SET foo bar baz", "", "ERROR: 'foo' is not a recognized SET option.");
    // Refused: running it without the limit would return all three patients instead of one.
    row("set rowcount", "SET ROWCOUNT 1 SELECT IDNum FROM Patient_DATA..tbPatient", "",
        "ERROR: SET ROWCOUNT 1 needs Microsoft SQL Server; the embedded engine does not run it.");
    // A day-first date format is refused rather than run with month-first parsing.
    row("set dateformat", "SET DATEFORMAT dmy", "",
        "ERROR: SET DATEFORMAT dmy needs Microsoft SQL Server; the embedded engine does not run it.");
    // ANSI_NULLS OFF is refused, although ON is accepted.
    row("set ansi_nulls off", "SET ANSI_NULLS OFF", "",
        "ERROR: SET ANSI_NULLS OFF needs Microsoft SQL Server; the embedded engine does not run it.");
    // NOCOUNT with neither ON nor OFF is refused.
    row("set nocount without a value", "SET NOCOUNT", "",
        "ERROR: SET NOCOUNT needs Microsoft SQL Server; the embedded engine does not run it.");

    // Functions of SQLite that T-SQL does not have are not there.
    row("sqlite_version", "SELECT sqlite_version() AS v", "", "ERROR: 'sqlite_version' is not a recognized built-in function name.");
    // printf is not a T-SQL function, so it is refused.
    row("printf", "SELECT printf('%d', 5) AS v", "", "ERROR: 'printf' is not a recognized built-in function name.");
    // T-SQL's name for this is LEN, so length is refused, even inside a WHERE clause.
    row("randomblob in a where clause", "SELECT IDNum FROM Patient_DATA..tbPatient WHERE length(randomblob(4)) = 4", "",
        "ERROR: 'length' is not a recognized built-in function name.");
    // randomblob is refused as a select column too.
    row("randomblob", "SELECT randomblob(4) AS v", "", "ERROR: 'randomblob' is not a recognized built-in function name.");
    // Function names the engine uses internally are hidden from statements as well.
    row("the engine's own helpers", "SELECT norvix_getdate() AS v", "",
        "ERROR: 'norvix_getdate' is not a recognized built-in function name.");
    // LEN('abc') is 3, SUBSTRING('xyz', 2, 1) upper-cased is Y, and ISNULL(NULL, 4) is 4.
    row("t-sql functions stay", "SELECT LEN('abc') AS l, UPPER(SUBSTRING('xyz', 2, 1)) AS u, ISNULL(NULL, 4) AS i", "",
        "l,u,i|3,Y,4");

    // Block comments nest in T-SQL.
    row("nested block comment", "SELECT 1 AS one /* a /* b */ c */", "", "one|1");
    row("nested block comment hides a statement",
        "/* outer /* inner */ DELETE FROM Billing..tbBillDailyBill */ SELECT COUNT(*) AS n FROM Billing..tbBillDailyBill", "",
        "n|3");
    // Two openings with one close leave the outer comment open.
    row("nested block comment left open", "SELECT 1 AS one /* a /* b */ c", "", "ERROR: Missing end comment mark '*/'.");

    // Errors in the server's words; nothing changes.
    row("missing table", "SELECT * FROM Patient_DATA..tbNothing", "", "ERROR: Invalid object name 'Patient_DATA..tbNothing'.");
    // The error names the database exactly as it was spelt.
    row("missing database", "SELECT TOP 1 BilledDate FROM STATIOn..tbNurseDischargeNotice WITH (NOLOCK) WHERE IDNum='x'", "",
        "ERROR: Database 'STATIOn' does not exist. Make sure that the name is entered correctly.");
    // USE of a database that does not exist fails with the same message as a missing database in a
    // name.
    row("use a missing database", "USE Radiology", "",
        "ERROR: Database 'Radiology' does not exist. Make sure that the name is entered correctly.");
    // A column the table lacks fails with the server's message.
    row("missing column", "SELECT Nope FROM Patient_DATA..tbPatient", "", "ERROR: Invalid column name 'Nope'.");
    // Only the first missing column is reported: [Nope], not [Status].
    row("missing bracketed column", "SELECT [Nope] FROM Patient_DATA..tbPatient WHERE [Status] = 'C'", "",
        "ERROR: Invalid column name 'Nope'.");
    // tbPatient has no ID column; the name is reported without its brackets.
    row("missing bracketed column in a count", "  SELECT  count ([ID])  as CNT  From [Patient_data].[dbo].tbPatient", "",
        "ERROR: Invalid column name 'ID'.");
    // The message for an index names the missing column differently from a SELECT.
    row("index on a missing column",
        "CREATE NONCLUSTERED INDEX [by_OLDHospNum] ON   patient_data.dbo.tbPatient2  ([OLD_HOSPNUM] ASC) ", "",
        "ERROR: Column name 'OLD_HOSPNUM' does not exist in the target table or view.");
    // The syntax error names the token where parsing stopped: here '(' after the unknown word.
    row("garbage", "garbage ((( ", "", "ERROR: Incorrect syntax near '('.");
    // A misspelt keyword stops parsing at the token after it.
    row("misspelt keyword", "SELEC * FROM tbPatient", "", "ERROR: Incorrect syntax near '*'.");
    // WHERE followed directly by AND stops at AND.
    row("syntax error inside", "SELECT * FROM tbPatient WHERE AND", "", "ERROR: Incorrect syntax near 'AND'.");
    // A GO line left in a batch (LF only, where the runner cuts at CR LF) fails as on the server.
    row("GO inside a batch changes nothing", "INSERT INTO Billing..tbBillDailyBill (IDNum) VALUES ('X1')\nGO\nSELECT 1",
        "SELECT COUNT(*) AS n FROM Billing..tbBillDailyBill WHERE IDNum = 'X1'", "n|0");
    // The open quote fails the whole batch before anything runs, so the earlier INSERT is never
    // applied.
    row("unterminated literal changes nothing",
        "INSERT INTO Billing..tbBillDailyBill (IDNum) VALUES ('X1') SELECT 'abc",
        "SELECT COUNT(*) AS n FROM Billing..tbBillDailyBill WHERE IDNum = 'X1'", "n|0");
    // EXEC sp_who is refused, and the INSERT before it is not kept.
    row("server-only statement changes nothing",
        "INSERT INTO Billing..tbBillDailyBill (IDNum) VALUES ('X1'); EXEC sp_who",
        "SELECT COUNT(*) AS n FROM Billing..tbBillDailyBill WHERE IDNum = 'X1'", "n|0");
    // In contrast, an INSERT into a missing table fails only after the first INSERT has run, and
    // that INSERT stays.
    row("failing statement keeps the ones before",
        "INSERT INTO Billing..tbBillDailyBill (IDNum) VALUES ('X1'); INSERT INTO Billing..tbNothing VALUES (1)",
        "SELECT COUNT(*) AS n FROM Billing..tbBillDailyBill WHERE IDNum = 'X1'", "n|1");
    // BILL_Pharma already exists, so the whole ADD fails and NewOne is not added either.
    row("failing add of several columns adds none",
        "ALTER TABLE PATIENT_DATA..tbPatient2 ADD NewOne MONEY, BILL_Pharma MONEY",
        "SELECT COUNT(*) AS n FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'tbPatient2' AND COLUMN_NAME = 'NewOne'", "n|0");
    // The unclosed parenthesis is a syntax error, so Nodb is never created. The compared error
    // comes from the USE in the check.
    row("create database with an unclosed parenthesis changes nothing",
        "Create Database Nodb ON (Name = Nodb, FILENAME = 'x.mdf', SIZE = 4", "USE Nodb",
        "ERROR: Database 'Nodb' does not exist. Make sure that the name is entered correctly.");
    // ADD with nothing after it is a syntax error at ADD.
    row("add without a column", "ALTER TABLE PATIENT_DATA..tbPatient2 ADD ", "", "ERROR: Incorrect syntax near 'ADD'.");
    // ALTER COLUMN needs a type after the column name.
    row("alter column without a type", "alter table patient_data.dbo.tbPatient  alter column RoomID", "",
        "ERROR: Incorrect syntax near 'RoomID'.");
    // Any reference to msdb is refused.
    row("agent jobs", "select name FROM msdb.dbo.sysjobs", "", "ERROR: SQL Server Agent (the msdb database) needs Microsoft SQL Server; the embedded engine does not run it.");
    // USE [msdb] is refused the same way.
    row("agent job script", "USE [msdb]", "",
        "ERROR: SQL Server Agent (the msdb database) needs Microsoft SQL Server; the embedded engine does not run it.");
    // The batch is refused at its DECLARE, before the msdb reference is reached.
    row("remove job script",
        "DECLARE @jobId binary(16) SELECT @jobId = job_id FROM msdb.dbo.sysjobs WHERE (name = N'Backup')  IF (@jobId IS NOT NULL) "
        " BEGIN     EXEC msdb.dbo.sp_delete_job @jobId End", "",
        "ERROR: DECLARE (T-SQL variables and cursors) needs Microsoft SQL Server; the embedded engine does not run it.");
    // A batch that starts with a bare procedure name is taken as a procedure call and refused.
    row("stored procedure without exec",
        "password..sp_Pass_SaveUser '8', 'ADMIN', 'ADMIN', 'ADMIN', 'AAA', '1/1', '7DA2', '00', '', '', 'A', 'A' ", "",
        "ERROR: The stored procedure 'password..sp_Pass_SaveUser' needs Microsoft SQL Server; the embedded engine does not run it.");
    // Variable and cursor declarations are both refused with the DECLARE message.
    row("cursor declaration",
        " DECLARE @indexName VARCHAR(128) DECLARE [indexes] CURSOR FOR SELECT name FROM sysindexes", "",
        "ERROR: DECLARE (T-SQL variables and cursors) needs Microsoft SQL Server; the embedded engine does not run it.");
    // Read month first, 13 is not a month, so the conversion fails.
    row("bad date text", "SELECT CONVERT(DATETIME, '13/45/2026') AS d", "",
        "ERROR: Conversion failed when converting date and/or time from character string.");
}

// Each row builds its own Hospital, so drops, truncates and inserts made by one row never reach
// another.
void TestEmbeddedCorpus::statement()
{
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    fixture::Hospital h;
    QString got;
    if (check.isEmpty()) {
        // With no check, the statement itself is run as a query, and its rows or its error text
        // are compared.
        got = outcome(h.conn, sql, true);
        // In count mode the rows are counted by the '|' that render puts before each row. For
        // example, "ID,Script|2,select 1" counts 1, and a header alone counts 0.
        if (expected.startsWith(QLatin1String("count:")) && !got.startsWith(QLatin1String("ERROR")))
            got = QStringLiteral("count:%1").arg(got.count(QLatin1Char('|')));
    } else {
        // The statement runs through execute; its own result is not compared here, only the
        // outcome of the check query.
        const QString first = outcome(h.conn, sql, false);
        if (first != QLatin1String("OK") && !expected.startsWith(QLatin1String("ERROR"))) {
            // the statement's own error matters only when the check expects one
            QVERIFY2(check.isEmpty() || !sql.contains(QLatin1String("changes nothing")), qPrintable(first));
        }
        got = outcome(h.conn, check, true);
    }
    // The comparison prints both strings when they differ, which shows the exact rows or error
    // text.
    QCOMPARE(got, expected);
}

// No GUI objects are needed, so a core application runs the test.
QTEST_GUILESS_MAIN(TestEmbeddedCorpus)
#include "tst_embedded_corpus.moc"
