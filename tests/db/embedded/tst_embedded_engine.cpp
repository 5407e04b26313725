// The embedded engine behind the connection API: updatable results, transactions across
// database files, lazy attaching, values, parameters, time-outs and locks.
#include "HospitalFixture.h"
#include "db/embedded/BatchKey.h"
#include "db/embedded/ValueConversion.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using fixture::Hospital;

// QtTest runs each private slot as a test function, and a slot ending in _data supplies the rows
// for the slot of the same name without that suffix, which then runs once per row. Most tests
// build their own Hospital fixture, so the writes made in one test do not reach the next.
class TestEmbeddedEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void updateChangesOnlyTheCurrentRow();
    void updateThroughAnAliasedColumn();
    void addNewReadsBackIdentityAndDefaults();
    void readOnlyResultRefusesUpdates();
    void transactionSpansTwoDatabaseFiles_data();
    void transactionSpansTwoDatabaseFiles();
    void moreDatabasesThanCanBeAttached();
    void valuesComeBackTyped();
    void repeatedQuerySeesChangedColumns();
    void parametersBindInOrder();
    void repeatedStatementsTakeTheirOwnValues_data();
    void repeatedStatementsTakeTheirOwnValues();
    void cacheKeyFromTextMatchesTheTokens_data();
    void cacheKeyFromTextMatchesTheTokens();
    void defaultDatabaseFollowsUse();
    void openFailsForMissingDatabase();
    void openFailsForMissingFolder_data();
    void openFailsForMissingFolder();
    void commandTimeoutInterruptsLongStatement();
    void secondConnectionWaitsForLock();
    void closedConnectionRefusesWork();
    void noCountHidesCountsButNotRowcount();
    void storedDateTimesReadBack_data();
    void storedDateTimesReadBack();
};

// The Optimistic lock makes the result updatable, and update writes only the row the result is
// positioned on. The filter matches two patients, and the first in IDNum order is P1.
void TestEmbeddedEngine::updateChangesOnlyTheCurrentRow()
{
    Hospital h;
    db::Recordset rs = h.conn.openRecordset(
        QStringLiteral("SELECT IDNum, RoomChargeDate FROM PATIENT_DATA..tbPatient WHERE DcrDate IS NULL ORDER BY IDNum"),
        db::CursorType::ForwardOnly, db::LockType::Optimistic);
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.fieldCount(), 2);   // the row locator stays hidden
    const QDateTime when(QDate(2026, 12, 2), QTime(22, 0));
    rs.setField(QStringLiteral("RoomChargeDate"), when);
    rs.update();
    // The field is read back under a name in a different case, so field lookup ignores case and
    // shows the value just written.
    QCOMPARE(rs.field(QStringLiteral("roomchargedate")).toDateTime(), when);
    // The check reads every patient with no filter, so it also shows the rows the filter left out.
    db::Recordset check = h.conn.openRecordset(
        QStringLiteral("SELECT IDNum, RoomChargeDate FROM PATIENT_DATA..tbPatient ORDER BY IDNum"));
    // Only P1 carries the new date, and P2 and p3 stay NULL. The rendered text has the column
    // names first, then one entry per row, split by '|'.
    QCOMPARE(fixture::render(check), QStringLiteral("IDNum,RoomChargeDate|P1,2026-12-02 22:00:00|P2,NULL|p3,NULL"));
}

// An alias in the select list is traced back to its base column for writing. A computed column has
// no base column to write.
void TestEmbeddedEngine::updateThroughAnAliasedColumn()
{
    Hospital h;
    db::Recordset rs = h.conn.openRecordset(
        QStringLiteral("SELECT IDNum, [Room-In] AS RoomIN, GETDATE() AS NowDate FROM PATIENT_DATA..tbPatient WHERE IDNum='P2'"),
        db::CursorType::Dynamic, db::LockType::Optimistic);
    // RoomIN is the alias of [Room-In], so this value is written to [Room-In].
    rs.setField(QStringLiteral("RoomIN"), 0);
    rs.update();
    // The table name has no database prefix and still resolves, because the connection's default
    // database is Patient_DATA.
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT [Room-In] FROM tbPatient WHERE IDNum='P2'")).toLongLong(), 0LL);
    // NowDate comes from GETDATE() and has no table column behind it, so update refuses to write
    // it.
    rs.setField(QStringLiteral("NowDate"), QDateTime::currentDateTime());
    QVERIFY_THROWS_EXCEPTION(db::DbError, rs.update());
}

// The added rows read back values filled in by the engine: the identity, the column default and
// NULL for a column left unset.
void TestEmbeddedEngine::addNewReadsBackIdentityAndDefaults()
{
    Hospital h;
    // The new column is declared not null with a default of 1, so an added row that never sets
    // Posted must still read back 1.
    h.conn.execute(QStringLiteral("ALTER TABLE Billing..tbBillDailyBill ADD Posted bit not null default(1)"));
    db::Recordset rs = h.conn.openRecordset(
        QStringLiteral("SELECT * FROM Billing..tbBillDailyBill WHERE IDNum = 'P7' AND RefNum='12/11/2026'"),
        db::CursorType::ForwardOnly, db::LockType::Optimistic);
    // The filter matches nothing, so the result starts at eof and only holds the rows added below.
    QVERIFY(rs.eof());
    for (int i = 0; i < 2; ++i) {
        rs.addNew();
        rs.setField(QStringLiteral("IDNum"), QStringLiteral("P7"));
        rs.setField(QStringLiteral("Amount"), 1500.0);
        rs.setField(QStringLiteral("TransDate"), QDateTime(QDate(2026, 12, 11), QTime(22, 0)));
        rs.update();
        // The expected value 4LL + i gives 4 for the first added row and 5 for the second. Each
        // update reads back a fresh identity, not a repeat of the previous one.
        QCOMPARE(rs.field(QStringLiteral("SequenceNumber")).toLongLong(), 4LL + i);
        QCOMPARE(rs.field(QStringLiteral("Posted")).toLongLong(), 1LL);
        QVERIFY(rs.field(QStringLiteral("RefNum")).isNull());
    }
    // the row just added can be changed through the same result
    rs.setField(QStringLiteral("RefNum"), QStringLiteral("12/11/2026"));
    // The current row is now the second one added, and it is the only row given the RefNum.
    rs.update();
    // The count is 1, so the first added row kept its NULL RefNum and only the current row
    // changed.
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill WHERE RefNum = '12/11/2026'")).toLongLong(), 1LL);
}

void TestEmbeddedEngine::readOnlyResultRefusesUpdates()
{
    Hospital h;
    // Without a cursor type and lock, the result is read-only, and it refuses even setField,
    // before any update is tried.
    db::Recordset rs = h.conn.openRecordset(QStringLiteral("SELECT IDNum FROM tbPatient"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, rs.setField(0, QStringLiteral("x")));
    // a join is read back, but cannot be written row by row
    db::Recordset joined = h.conn.openRecordset(
        QStringLiteral("SELECT a.IDNum FROM tbPatient a INNER JOIN tbPatient2 b ON a.IDNum = b.IDNum"),
        db::CursorType::ForwardOnly, db::LockType::Optimistic);
    // On the joined result, setField is still accepted. The refusal only comes when update tries
    // to write.
    joined.setField(0, QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, joined.update());
}

// Each row names a case, and the flag chooses whether the transaction below is committed or left
// to end uncommitted.
void TestEmbeddedEngine::transactionSpansTwoDatabaseFiles_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit") << true;
    QTest::newRow("rollback") << false;
}

// One Transaction covers writes to three database files: Billing, Patient_DATA and INVENTORY.
void TestEmbeddedEngine::transactionSpansTwoDatabaseFiles()
{
    QFETCH(bool, commit);
    Hospital h;
    {
        db::Transaction t(h.conn);
        h.conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, Amount) VALUES ('P1', 10)"));
        h.conn.execute(QStringLiteral("UPDATE Patient_DATA..tbPatient2 SET BILL_Hospital = BILL_Hospital + 10 WHERE IDNum = 'P1'"));
        // a database first used inside the transaction joins it
        h.conn.execute(QStringLiteral("INSERT INTO INVENTORY..tbInvStockCard (IDNum) VALUES ('P1')"));
        // Without commit, t simply goes out of scope. The checks below then expect all three
        // writes to be gone.
        if (commit)
            t.commit();
    }
    // a second connection sees the files as they were left
    db::Connection other;
    // The second connection is opened after the block, so it reads what reached the files and not
    // h.conn's own view.
    other.open(h.cs());
    // On commit, the fixture's 3 bills become 4, P1's BILL_Hospital goes from 100.5 to 100.5 + 10
    // = 110.5, and the stock card table goes from 0 rows to 1.
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill")).toLongLong(), commit ? 4LL : 3LL);
    QCOMPARE(other.scalar(QStringLiteral("SELECT BILL_Hospital FROM tbPatient2 WHERE IDNum='P1'")).toDouble(), commit ? 110.5 : 100.5);
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM INVENTORY..tbInvStockCard")).toLongLong(), commit ? 1LL : 0LL);
}

// Each database is its own file. The engine attaches files on demand and may detach others, and
// the code must still reach every one.
void TestEmbeddedEngine::moreDatabasesThanCanBeAttached()
{
    Hospital h;
    for (int i = 0; i < 12; ++i) {
        // Each of the 12 databases gets a table t with one row holding its own index.
        h.conn.execute(QStringLiteral("CREATE DATABASE Site%1").arg(i));
        h.conn.execute(QStringLiteral("CREATE TABLE Site%1..t (n int)").arg(i));
        // Both %1 markers take the same argument, so for i = 3 this reads INSERT INTO Site3..t
        // VALUES (3).
        h.conn.execute(QStringLiteral("INSERT INTO Site%1..t VALUES (%1)").arg(i));
    }
    // every database stays reachable, whichever were detached on the way
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 12; ++i)
            QCOMPARE(h.conn.scalar(QStringLiteral("SELECT n FROM site%1.dbo.t").arg(i)).toInt(), i);
    // After all the attaching and detaching, the default database still answers with its 3
    // patients.
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbPatient")).toInt(), 3);
    // one transaction writing more files than can be attached is refused, and undone
    h.conn.beginTrans();
    QString error;
    try {
        for (int i = 0; i < 12; ++i)
            h.conn.execute(QStringLiteral("INSERT INTO Site%1..t VALUES (100)").arg(i));
    } catch (const db::DbError &e) {
        error = e.description();
    }
    // The rollback must come before the checks, and it also ends the transaction so the connection
    // can go on working.
    h.conn.rollbackTrans();
    QVERIFY2(error.contains(QLatin1String("at most")), qPrintable(error));
    // Site0 still holds only its original row, so its value 100 from before the error was undone.
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Site0..t")).toInt(), 1);
}

// A repeated query keeps its prepared statement and what it knows of its columns: a second
// connection changing the table must still show in the columns' names and types.
void TestEmbeddedEngine::repeatedQuerySeesChangedColumns()
{
    // The same SQL text runs twice while the table's columns change between runs.
    Hospital h;
    h.conn.execute(QStringLiteral("CREATE TABLE tbShape (a int)"));
    h.conn.execute(QStringLiteral("INSERT INTO tbShape VALUES (1)"));
    const QString sql = QStringLiteral("SELECT * FROM tbShape");
    // This first run prepares and keeps the statement for the one-column table.
    QCOMPARE(h.conn.query(sql).columns, QStringList{QStringLiteral("a")});
    db::Connection other;
    // h.cs takes a database name here. The other connection works in Patient_DATA, which is also
    // where h.conn finds the unqualified tbShape.
    other.open(h.cs(QStringLiteral("Patient_DATA")));
    other.execute(QStringLiteral("DROP TABLE tbShape"));
    other.execute(QStringLiteral("CREATE TABLE tbShape (b datetime)"));
    other.execute(QStringLiteral("INSERT INTO tbShape VALUES ('2026-12-01 10:00:00')"));
    // The first run after the change already sees it: SQLite prepares the statement anew
    // inside its first step, and the columns are read after that.
    const db::ResultSet r = h.conn.query(sql);
    QCOMPARE(r.columns, QStringList{QStringLiteral("b")});
    // The column is declared datetime, and its value comes back as QDateTime even though it was
    // inserted as text.
    QCOMPARE(r.rows.first().first().typeId(), QMetaType::QDateTime);

    // A column added on the same connection shows in the same text run again.
    h.conn.execute(QStringLiteral("ALTER TABLE tbShape ADD c int"));
    const db::ResultSet widened = h.conn.query(sql);
    QCOMPARE(widened.columns, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    // Each row holds two values, matching the two column names.
    QCOMPARE(widened.rows.first().size(), 2);
}

// Each declared column type maps to a QVariant type, and the stored values read back exactly.
void TestEmbeddedEngine::valuesComeBackTyped()
{
    Hospital h;
    h.conn.execute(QStringLiteral("CREATE TABLE tbTypes (d datetime, sd smalldatetime, dt date, i int, b bit, big bigint, "
                                  "m money, dec decimal(18,4), f float, v varchar(10), t text)"));
    // The smalldatetime value is written US style with PM, the varchar is empty and the text
    // column is NULL.
    h.conn.execute(QStringLiteral("INSERT INTO tbTypes VALUES ('2026-12-01 10:00:00.250', '12/01/2026 10:00 PM', '2026-12-03', "
                                  "1, 1, 9000000000, 0.1, 2.00005, 0.5, '', NULL)"));
    // Money arithmetic goes through the engine: 0.1 + 0.2 must read back as 0.3.
    h.conn.execute(QStringLiteral("UPDATE tbTypes SET m = m + 0.2"));
    db::Recordset rs = h.conn.openRecordset(QStringLiteral("SELECT * FROM tbTypes"));
    QCOMPARE(rs.field(QStringLiteral("d")).toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(10, 0, 0, 250)));
    // The value '12/01/2026 10:00 PM' reads back as 22:00 on December 1.
    QCOMPARE(rs.field(QStringLiteral("sd")).toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(22, 0)));
    QCOMPARE(rs.field(QStringLiteral("dt")).typeId(), QMetaType::QDate);
    QCOMPARE(rs.field(QStringLiteral("i")).typeId(), QMetaType::LongLong);
    // A bit column comes back as LongLong, the same as int.
    QCOMPARE(rs.field(QStringLiteral("b")).typeId(), QMetaType::LongLong);
    // The value 9000000000 is above the 32-bit range and must survive whole.
    QCOMPARE(rs.field(QStringLiteral("big")).toLongLong(), 9000000000LL);
    QCOMPARE(rs.field(QStringLiteral("m")).toDouble(), 0.3);      // exact to four places, not 0.30000000000000004
    // A decimal(18,4) keeps four places, so 2.00005 comes back as 2.0001.
    QCOMPARE(rs.field(QStringLiteral("dec")).toDouble(), 2.0001);
    QCOMPARE(rs.field(QStringLiteral("f")).toDouble(), 0.5);
    QCOMPARE(rs.field(QStringLiteral("v")).typeId(), QMetaType::QString);
    // An empty varchar stays an empty string and is not turned into NULL.
    QVERIFY(!rs.field(QStringLiteral("v")).isNull());
    QVERIFY(rs.field(QStringLiteral("t")).isNull());
}

// Each '?' takes the next value in the list, and a default QVariant is bound as NULL.
void TestEmbeddedEngine::parametersBindInOrder()
{
    Hospital h;
    const QDateTime when(QDate(2026, 12, 9), QTime(7, 30));
    h.conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, TransDate, Amount, RefNum) VALUES (?, ?, ?, ?)"),
                   {QStringLiteral("P5"), when, 12.5, QVariant()});
    // The stored 'P5' is found with 'p5', so this comparison ignores case. The TransDate bound
    // here matches the stored value exactly.
    const db::ResultSet r = h.conn.driver()->query(
        QStringLiteral("SELECT IDNum, TransDate, Amount, RefNum FROM Billing..tbBillDailyBill WHERE TransDate >= ? AND IDNum = ?"),
        false, {when, QStringLiteral("p5")});
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.first().at(1).toDateTime(), when);
    QCOMPARE(r.rows.first().at(2).toDouble(), 12.5);
    QVERIFY(r.rows.first().at(3).isNull());
}

void TestEmbeddedEngine::repeatedStatementsTakeTheirOwnValues_data()
{
    // Statements differing only in their literals share a cached rewrite; each run must
    // still see its own values, including where a value shapes the rewrite.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");
    // The first statement selects P1, so a reused literal would give P1 instead of p3.
    QTest::newRow("values") << "SELECT IDNum FROM tbPatient WHERE IDNum = 'P1'" << "SELECT IDNum FROM tbPatient WHERE IDNum = 'p3'"
                            << "p3";
    // The two date literals are written in different forms. The expected empty string means no row
    // or NULL.
    QTest::newRow("date literal") << "SELECT IDNum FROM tbPatient WHERE AdmDate > '12/04/2026'"
                                  << "SELECT IDNum FROM tbPatient WHERE AdmDate > '2026-12-05 10:00'" << "";
    // object_id of a table that does not exist must give NULL, even after a run that found one.
    QTest::newRow("object_id") << "SELECT object_id('tbPatient') AS x" << "SELECT object_id('tbNothing') AS x" << "";
    QTest::newRow("text joined") << "SELECT 'a' + 'b' AS x" << "SELECT 'c' + 'd' AS x" << "cd";
    // Only the alias differs between the two statements. The '=' in the expected text makes the
    // lambda prefix the column name, so it checks the name as well as the value.
    QTest::newRow("alias") << "SELECT IDNum AS 'first' FROM tbPatient WHERE IDNum = 'P1'"
                           << "SELECT IDNum AS 'second' FROM tbPatient WHERE IDNum = 'P1'" << "second=P1";
    // Each statement here has its own '?', and the same bound value must sit beside each
    // statement's own literal.
    QTest::newRow("with user parameters") << "SELECT COUNT(*) FROM tbPatient WHERE RoomID = ? AND IDNum <> 'P1'"
                                          << "SELECT COUNT(*) FROM tbPatient WHERE RoomID = ? AND IDNum <> 'p3'" << "1";
}

void TestEmbeddedEngine::repeatedStatementsTakeTheirOwnValues()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expected);
    Hospital h;
    // Every statement is given one parameter, "R1", and only the user-parameter row has a '?' for
    // it.
    auto answer = [&](const QString &sql) {
        const db::ResultSet r = h.conn.driver()->query(sql, false, {QStringLiteral("R1")});
        // A result with no rows gives an empty string, the same as a NULL value.
        if (r.rows.isEmpty())
            return QString();
        const QString value = fixture::render(r.rows.first().first());
        // For the alias row, the column name "second" and the value P1 become "second=P1". In
        // every other row, only the value is compared.
        return value == QLatin1String("NULL") ? QString() : expected.contains(QLatin1Char('=')) ? r.columns.first() + QLatin1Char('=') + value : value;
    };
    // The result of the first run is thrown away, because this run only fills the cache that the
    // second run then meets.
    answer(first);
    QCOMPARE(answer(second), expected);
}

// Each row is a piece of SQL, and readable says whether batchKey should read it.
void TestEmbeddedEngine::cacheKeyFromTextMatchesTheTokens_data()
{
    // A repeated batch is found by a key read from its text; were that key to differ from the
    // tokens' one, two different statements could share a rewrite.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("readable");   // false: left to the tokenizer
    // Runs of spaces, tabs and line breaks must give the same key as the tokens would.
    QTest::newRow("blanks folded") << "  SELECT  a,\tb\r\nFROM t  " << true;
    QTest::newRow("literals") << "UPDATE t SET a = 'it''s', b = N'x' WHERE c='' AND d=n'y'" << true;
    QTest::newRow("glued literals") << "SELECT 'a'+'b'AS x,1.N'c',(N'd')" << true;
    QTest::newRow("comments") << "SELECT a--'not' a literal\nFROM/* 'x' /* nested */ [y] */t -- end" << true;
    // Comment starters follow operator characters here, and one comment sits between two minus
    // signs.
    QTest::newRow("comment after operator") << "SELECT a-=--1\n1, b/ /*x*/2, c-/**/-d, e*/**/f" << true;
    QTest::newRow("exponent") << "SELECT 1e-5, 1e--5\n, 2E+3" << true;
    QTest::newRow("names") << "SELECT [a 'b' [[c]] -- d], \"e 'f'\"\"\" FROM [t]" << true;
    QTest::newRow("variables and parameters") << "SELECT @n, @@ROWCOUNT, ? FROM t WHERE x=?" << true;
    // An N placed right after a word, a number or a variable is refused by batchKey. After a
    // blank, it is read.
    QTest::newRow("N after a word") << "SELECT xN'a'" << false;
    QTest::newRow("N after a number") << "SELECT 1N'a'" << false;
    QTest::newRow("N after a variable") << "SELECT @vN'a'" << false;
    QTest::newRow("N after a blank") << "SELECT x N'a'" << true;
    // Text that is never closed is not read and is left to the tokenizer.
    QTest::newRow("unclosed literal") << "SELECT 'a" << false;
    QTest::newRow("unclosed comment") << "SELECT 1 /* a" << false;
}

void TestEmbeddedEngine::cacheKeyFromTextMatchesTheTokens()
{
    QFETCH(QString, sql);
    QFETCH(bool, readable);
    QString key;
    QStringList literals;
    // batchKey reports whether it could read the text. When it can't, there is no key to compare
    // and the row ends here.
    QCOMPARE(db::embedded::batchKey(sql, &key, &literals), readable);
    if (!readable)
        return;
    QVector<db::embedded::Token> tokens = db::embedded::tokenize(sql);
    QString tokenKey;
    QStringList tokenLiterals;
    // The key and literals built from the tokens must match the ones batchKey read straight from
    // the text.
    db::embedded::appendTokenKey(tokens, &tokenKey, &tokenLiterals);
    QCOMPARE(key, tokenKey);
    QCOMPARE(literals, tokenLiterals);
}

void TestEmbeddedEngine::defaultDatabaseFollowsUse()
{
    Hospital h;
    QCOMPARE(h.conn.defaultDatabase(), QStringLiteral("Patient_DATA"));
    // USE changes the connection's default database, and defaultDatabase reports it.
    h.conn.execute(QStringLiteral("USE Billing"));
    QCOMPARE(h.conn.defaultDatabase(), QStringLiteral("Billing"));
    // The unqualified table now resolves in Billing, which holds 3 bills.
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM [tbBillDailyBill]")).toInt(), 3);
    // tbPatient lives in Patient_DATA, so it is no longer found without a prefix.
    QVERIFY_THROWS_EXCEPTION(db::DbError, h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbPatient")));
    // A name that does not exist is refused, and the default stays Billing.
    QVERIFY_THROWS_EXCEPTION(db::DbError, h.conn.setDefaultDatabase(QStringLiteral("Nowhere")));
    QCOMPARE(h.conn.defaultDatabase(), QStringLiteral("Billing"));
}

void TestEmbeddedEngine::openFailsForMissingDatabase()
{
    Hospital h;
    db::Connection c;
    try {
        // The fixture's folder is there, but it has no database named Laboratory.
        c.open(h.cs(QStringLiteral("Laboratory")));
        QFAIL("opened a database that does not exist");
    } catch (const db::DbError &e) {
        // The error text must match this message word for word.
        QCOMPARE(e.description(), QStringLiteral("Cannot open database \"Laboratory\" requested by the login. The login failed."));
    }
    // A failed open leaves the connection closed.
    QVERIFY(!c.isOpen());
}

// A mistyped folder is a server that does not exist, not a new empty site.
void TestEmbeddedEngine::openFailsForMissingFolder_data()
{
    QTest::addColumn<QString>("database");
    // One row asks for a user database and one asks for master, and both must fail the same way.
    QTest::newRow("user database") << "password";
    QTest::newRow("system database") << "master";
}

void TestEmbeddedEngine::openFailsForMissingFolder()
{
    QFETCH(QString, database);
    QTemporaryDir dir;
    // The folder path sits under a temporary directory and does not exist.
    const QString folder = dir.filePath(QStringLiteral("typo/db"));
    db::Connection c;
    try {
        // The folder goes into the Server value after "embedded:".
        c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=%2").arg(folder, database));
        QFAIL("opened a folder that does not exist");
    } catch (const db::DbError &e) {
        QVERIFY2(e.description().contains(QStringLiteral("does not exist")), qPrintable(e.description()));
        // The message names the folder with the platform's native separators.
        QVERIFY2(e.description().contains(QDir::toNativeSeparators(folder)), qPrintable(e.description()));
    }
    QVERIFY(!c.isOpen());
    // Opening must not create any folder, not even the parent "typo".
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("typo"))));
}

void TestEmbeddedEngine::commandTimeoutInterruptsLongStatement()
{
    Hospital h;
    h.conn.execute(QStringLiteral("CREATE TABLE tbMany (n int)"));
    // The 300 inserts run inside one transaction and are committed together.
    h.conn.beginTrans();
    for (int i = 0; i < 300; ++i)
        h.conn.execute(QStringLiteral("INSERT INTO tbMany VALUES (?)"), {i});
    h.conn.commitTrans();
    // The timeout is 1, and the elapsed-time bounds in this test and the next are given in
    // milliseconds.
    h.conn.setCommandTimeout(1);
    QElapsedTimer timer;
    timer.start();
    try {
        // Four copies of the 300-row table make 300^4 = 8.1e9 combinations, so the count cannot
        // finish before the timeout.
        h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbMany a, tbMany b, tbMany c, tbMany d WHERE a.n + b.n = c.n + d.n + 1"));
        QFAIL("the statement was not interrupted");
    } catch (const db::DbError &e) {
        QCOMPARE(e.description(), QStringLiteral("Query timeout expired"));
    }
    // The statement must stop within 5000 ms, not run on to its end.
    QVERIFY(timer.elapsed() < 5000);
    // the connection goes on working
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbMany")).toInt(), 300);
}

void TestEmbeddedEngine::secondConnectionWaitsForLock()
{
    Hospital h;
    db::Connection other;
    // The timeout is set before open, and it applies to how long this connection waits for a lock.
    other.setCommandTimeout(1);
    other.open(h.cs());
    h.conn.beginTrans();
    // The update is not yet committed, so h.conn keeps its lock on the bill table.
    h.conn.execute(QStringLiteral("UPDATE Billing..tbBillDailyBill SET Amount = 1"));
    QElapsedTimer timer;
    timer.start();
    QString error;
    try {
        other.execute(QStringLiteral("UPDATE Billing..tbBillDailyBill SET Amount = 2"));
    } catch (const db::DbError &e) {
        error = e.description();
    }
    // The error must come only after about the 1-unit timeout, with at least 800 ms passed.
    QVERIFY2(timer.elapsed() >= 800, "the second connection failed at once instead of waiting");
    QCOMPARE(error, QStringLiteral("Lock request time out period exceeded."));
    // Once the commit releases the lock, the same update from other goes through.
    h.conn.commitTrans();
    other.execute(QStringLiteral("UPDATE Billing..tbBillDailyBill SET Amount = 2"));
    // Every bill then has Amount 2, so the maximum is 2.
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT MAX(Amount) FROM Billing..tbBillDailyBill")).toInt(), 2);
}

void TestEmbeddedEngine::closedConnectionRefusesWork()
{
    Hospital h;
    h.conn.close();
    // Any work on a closed connection throws.
    QVERIFY_THROWS_EXCEPTION(db::DbError, h.conn.execute(QStringLiteral("SELECT 1")));
}

// As on the server: under SET NOCOUNT ON a statement reports no count (the driver's -1),
// while @@ROWCOUNT in the same batch still gives it.
void TestEmbeddedEngine::noCountHidesCountsButNotRowcount()
{
    Hospital h;
    const QString touchAll = QStringLiteral("UPDATE PATIENT_DATA..tbPatient SET RoomID = RoomID");
    const qint64 patients = h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PATIENT_DATA..tbPatient")).toLongLong();
    // The test needs more than one patient, so a patient count can't be mistaken for a one-row
    // statement's count of 1.
    QVERIFY(patients > 1);
    // With counts on, execute returns the number of rows changed, even when no value changes.
    QCOMPARE(h.conn.execute(touchAll), patients);
    h.conn.execute(QStringLiteral("SET NOCOUNT ON"));
    QCOMPARE(h.conn.execute(touchAll), qint64(-1));
    // The two statements are divided only by a blank, and @@ROWCOUNT still sees the UPDATE's
    // count.
    QCOMPARE(h.conn.scalar(touchAll + QStringLiteral(" SELECT @@ROWCOUNT")).toLongLong(), patients);
    // A parameter that matches no row leaves a count of 0.
    QCOMPARE(h.conn.scalar(QStringLiteral("UPDATE PATIENT_DATA..tbPatient SET RoomID = RoomID WHERE IDNum = ?; SELECT @@ROWCOUNT"),
                           {QStringLiteral("nobody")}).toLongLong(), qint64(0));
    // One unnamed column, as the server gives it; reading the count is itself a one-row
    // statement, and the count still works inside an expression.
    const db::ResultSet read = h.conn.query(touchAll + QStringLiteral(" SELECT @@ROWCOUNT"));
    QCOMPARE(read.columns, QStringList{QString()});
    QCOMPARE(read.rows, (QVector<db::Row>{{QVariant(patients)}}));
    // scalar returns the first value, so the expected number is the UPDATE's count, not the count
    // plus 10.
    QCOMPARE(h.conn.scalar(touchAll + QStringLiteral(" SELECT @@ROWCOUNT SELECT @@ROWCOUNT + 10")).toLongLong(), patients);
    // The lower-case keywords are still read. The expected 1 is the count of a one-row statement,
    // not a patient count.
    QCOMPARE(h.conn.query(QStringLiteral("SELECT @@ROWCOUNT  select @@rowcount + 10 AS n")).rows.first().first().toLongLong(), qint64(1));
    // SET NOCOUNT OFF takes effect inside its own batch, so the UPDATE after it already reports
    // its count.
    QCOMPARE(h.conn.execute(QStringLiteral("SET NOCOUNT OFF ") + touchAll), patients);
    QCOMPARE(h.conn.execute(touchAll), patients);
    // A new session starts with counts on.
    h.conn.execute(QStringLiteral("SET NOCOUNT ON"));
    h.conn.close();
    // Reopening starts a new session, so the NOCOUNT ON set before the close is gone.
    h.conn.open(h.cs());
    QCOMPARE(h.conn.execute(touchAll), patients);
}

// The engine's own stored form is read by a quick path; other written forms by the general
// patterns. Both must agree on what is a date.
void TestEmbeddedEngine::storedDateTimesReadBack_data()
{
    QTest::addColumn<QString>("text");
    // A default QDateTime is the answer expected for text that is not a date.
    QTest::addColumn<QDateTime>("expected");   // invalid: not a date
    const QDate d(2024, 3, 1);
    QTest::newRow("stored form") << "2024-03-01 10:15:30" << QDateTime(d, QTime(10, 15, 30));
    QTest::newRow("milliseconds") << "2024-03-01 10:15:30.997" << QDateTime(d, QTime(10, 15, 30, 997));
    QTest::newRow("one fraction digit") << "2024-03-01 10:15:30.5" << QDateTime(d, QTime(10, 15, 30, 500));
    // A fraction with seven digits is accepted and reads back as 123 ms.
    QTest::newRow("seven fraction digits") << "2024-03-01 10:15:30.1234567" << QDateTime(d, QTime(10, 15, 30, 123));
    // There is no 30 February, not even in the leap year 2024.
    QTest::newRow("no such day") << "2024-02-30 10:15:30" << QDateTime();
    QTest::newRow("no such hour") << "2024-03-01 24:00:00" << QDateTime();
    // The letter O stands where a zero should be.
    QTest::newRow("letter in the time") << "2024-03-01 1O:15:30" << QDateTime();
    // A dot with no digits after it is refused.
    QTest::newRow("empty fraction") << "2024-03-01 10:15:30." << QDateTime();
    QTest::newRow("T separator") << "2024-03-01T10:15:30" << QDateTime(d, QTime(10, 15, 30));
    QTest::newRow("date only") << "2024-03-01" << QDateTime(d, QTime(0, 0));
    // The date is read month first, so 3/1 is March 1, and 10:15 PM becomes 22:15.
    QTest::newRow("written US style") << "3/1/2024 10:15 PM" << QDateTime(d, QTime(22, 15));
    QTest::newRow("blanks around") << " 2024-03-01 10:15:30 " << QDateTime(d, QTime(10, 15, 30));
}

// For each row, the text goes through parseDateTimeText and is compared with the expected value.
// The rows that are not dates must give an invalid result.
void TestEmbeddedEngine::storedDateTimesReadBack()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(db::embedded::parseDateTimeText(text), expected);
}

// This builds a QCoreApplication with no GUI and runs every test slot. The .moc include after it
// supplies the Qt meta-object code for the class declared in this file.
QTEST_GUILESS_MAIN(TestEmbeddedEngine)
#include "tst_embedded_engine.moc"
