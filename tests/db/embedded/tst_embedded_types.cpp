// The declared T-SQL types as the embedded engine keeps them: each statement the server
// refuses fails with the server's number and text and changes nothing, and the valid
// statement beside it keeps working.
#include "HospitalFixture.h"

#include <QtTest>

using fixture::Hospital;

namespace {

// One column per declared type under test. The limits are varchar(5), char(3), nvarchar(4) and
// decimal(5, 2). The three-part name is the table name that the truncation messages quote.
const QString TypedTable = QStringLiteral(
    "CREATE TABLE Patient_DATA.dbo.tbTyped (ID int IDENTITY(1,1) NOT NULL, Name varchar(5) NULL, Code char(3) NULL, "
    "Wide nvarchar(4) NULL, Tiny tinyint NULL, Small smallint NULL, Whole int NULL, Big bigint NULL, "
    "Amount decimal(5, 2) NULL, Cash money NULL, Seen datetime NULL, Short smalldatetime NULL, Flag bit NULL, "
    "Ratio float NULL, Notes varchar(max) NULL)");

// A snapshot of every row in ID order, compared before and after a refused statement to show that
// nothing changed.
QString everything(db::Connection &c)
{
    db::Recordset rs = c.openRecordset(QStringLiteral("SELECT * FROM tbTyped ORDER BY ID"));
    return fixture::render(rs);
}

// Gives each test a fresh Hospital holding the typed table and one row that is NULL except for
// identity ID 1. An UPDATE in the data therefore touches that single row.
struct TypedSite {
    Hospital h;
    TypedSite()
    {
        h.conn.execute(TypedTable);
        h.conn.execute(QStringLiteral("INSERT INTO tbTyped (Name) VALUES (NULL)"));
    }
};

} // namespace

class TestEmbeddedTypes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows: a statement the server refuses, its error number and exact text, a valid statement
    // beside it, a query and that query's rendered result.
    void refusedAndKept_data();
    void refusedAndKept();
    void updatableResultKeepsTypes();
    void refusedRowInsideTransactionLeavesEarlierWork();
    void typesSurviveSelectInto();
};

void TestEmbeddedTypes::refusedAndKept_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("valid");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    // Reads the newest row. After a valid INSERT that is the added row; after an UPDATE it is the
    // single setup row.
    const QString last = QStringLiteral(" FROM tbTyped WHERE ID = (SELECT max(ID) FROM tbTyped)");
    // A column text with a blank is a whole expression used as written after SELECT, such as
    // "count(*) FROM tbTyped". Otherwise the text is read from the last row, so "Name" becomes
    // "SELECT Name FROM tbTyped WHERE ID = (SELECT max(ID) FROM tbTyped)".
    const auto row = [&](const char *name, const char *refused, int number, const char *message, const char *valid,
                         const char *column, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(refused) << number << QString::fromUtf8(message) << QString::fromUtf8(valid)
                            << (QStringLiteral("SELECT ") + QLatin1String(column) + (QByteArray(column).contains(' ') ? QString() : last))
                            << QString::fromUtf8(expected);
    };
    row("varchar length", "INSERT INTO tbTyped (Name) VALUES ('abcdefghijkl')", 2628,
        "String or binary data would be truncated in table 'Patient_DATA.dbo.tbTyped', column 'Name'. Truncated value: 'abcde'.",
        "INSERT INTO tbTyped (Name) VALUES ('abcde')", "Name", "abcde");
    // Blanks past the length are dropped without error, so 'abcde     ' stores 'abcde'. A
    // non-blank past five characters, as in 'abcde  f', is refused.
    row("varchar trailing blanks", "INSERT INTO tbTyped (Name) VALUES ('abcde  f')", 2628,
        "String or binary data would be truncated in table 'Patient_DATA.dbo.tbTyped', column 'Name'. Truncated value: 'abcde'.",
        "INSERT INTO tbTyped (Name) VALUES ('abcde     ')", "Name", "abcde");
    row("char in INSERT SELECT", "INSERT INTO tbTyped (Code) SELECT 'ABCD'", 2628,
        "String or binary data would be truncated in table 'Patient_DATA.dbo.tbTyped', column 'Code'. Truncated value: 'ABC'.",
        "INSERT INTO tbTyped (Code) SELECT 'ABC'", "Code", "ABC");
    row("nvarchar in UPDATE", "UPDATE tbTyped SET Wide = N'ÄÖÜßx'", 2628,
        "String or binary data would be truncated in table 'Patient_DATA.dbo.tbTyped', column 'Wide'. Truncated value: 'ÄÖÜß'.",
        "UPDATE tbTyped SET Wide = N'ÄÖÜß'", "Wide", "ÄÖÜß");
    // tinyint holds 0..255; 300 and -1 fail with 220, and the message names the value.
    row("tinyint above", "INSERT INTO tbTyped (Tiny) VALUES (300)", 220,
        "Arithmetic overflow error for data type tinyint, value = 300.", "INSERT INTO tbTyped (Tiny) VALUES (255)", "Tiny", "255");
    row("tinyint below", "UPDATE tbTyped SET Tiny = -1", 220, "Arithmetic overflow error for data type tinyint, value = -1.",
        "UPDATE tbTyped SET Tiny = 0", "Tiny", "0");
    row("smallint", "INSERT INTO tbTyped (Small) VALUES (40000)", 220,
        "Arithmetic overflow error for data type smallint, value = 40000.", "INSERT INTO tbTyped (Small) VALUES (-32768)", "Small",
        "-32768");
    // An int literal that overflows gives 8115 without the value, unlike the 220 that tinyint and
    // smallint give.
    row("int", "INSERT INTO tbTyped (Whole) VALUES (3000000000)", 8115,
        "Arithmetic overflow error converting expression to data type int.", "INSERT INTO tbTyped (Whole) VALUES (2147483647)",
        "Whole", "2147483647");
    row("int from text", "INSERT INTO tbTyped (Whole) VALUES ('abc')", 245,
        "Conversion failed when converting the varchar value 'abc' to data type int.",
        "INSERT INTO tbTyped (Whole) VALUES (' 42 ')", "Whole", "42");
    // Text too large for int is 248, not the 245 of text that is not a number.
    row("int from long text", "UPDATE tbTyped SET Whole = '3000000000'", 248,
        "The conversion of the varchar value '3000000000' overflowed an int column.", "UPDATE tbTyped SET Whole = '-7'", "Whole", "-7");
    row("bigint", "UPDATE tbTyped SET Big = 1e19", 8115, "Arithmetic overflow error converting expression to data type bigint.",
        "UPDATE tbTyped SET Big = 9223372036854775807", "Big", "9223372036854775807");
    // decimal(5, 2) holds at most 999.99, so 1000 overflows. 2.675 rounds to 2.68.
    row("decimal rounds", "INSERT INTO tbTyped (Amount) VALUES (1000)", 8115,
        "Arithmetic overflow error converting int to data type numeric.", "INSERT INTO tbTyped (Amount) VALUES (2.675)", "Amount",
        "2.68");
    row("decimal from text", "INSERT INTO tbTyped (Amount) VALUES ('12x')", 8114, "Error converting data type varchar to numeric.",
        "INSERT INTO tbTyped (Amount) VALUES ('-12.345')", "Amount", "-12.35");
    // 999.995 rounds up to 1000.00 and overflows, while 999.994 rounds down to 999.99.
    row("decimal rounds past precision", "INSERT INTO tbTyped (Amount) VALUES (999.995)", 8115,
        "Arithmetic overflow error converting numeric to data type numeric.", "INSERT INTO tbTyped (Amount) VALUES (999.994)",
        "Amount", "999.99");
    // Money keeps four decimals and accepts a currency sign and grouping commas: '$1,234.56789'
    // becomes 1234.5679.
    row("money", "INSERT INTO tbTyped (Cash) VALUES (1e16)", 8115, "Arithmetic overflow error converting expression to data type money.",
        "INSERT INTO tbTyped (Cash) VALUES ('$1,234.56789')", "Cash", "1234.5679");
    row("money from text", "UPDATE tbTyped SET Cash = 'ten'", 235,
        "Cannot convert a char value to money. The char value has incorrect syntax.", "UPDATE tbTyped SET Cash = 10", "Cash", "10");
    row("datetime text", "INSERT INTO tbTyped (Seen) VALUES ('not a date')", 241,
        "Conversion failed when converting date and/or time from character string.",
        "INSERT INTO tbTyped (Seen) VALUES ('12/31/9999')", "Seen", "9999-12-31 00:00:00");
    // datetime starts at 1753-01-01, so the day before it is out of range.
    row("datetime range", "INSERT INTO tbTyped (Seen) VALUES ('1752-12-31')", 242,
        "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.",
        "INSERT INTO tbTyped (Seen) VALUES ('1753-01-01')", "Seen", "1753-01-01 00:00:00");
    // smalldatetime rounds to the minute (10:15:40 becomes 10:16:00) and cannot reach 2079-06-07.
    row("smalldatetime", "UPDATE tbTyped SET Short = '2079-06-07'", 242,
        "The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range value.",
        "UPDATE tbTyped SET Short = '2026-12-12 10:15:40'", "Short", "2026-12-12 10:16:00");
    // Any nonzero number stores as bit 1, but text other than the accepted words fails with 245.
    row("bit number", "INSERT INTO tbTyped (Flag) VALUES ('abc')", 245,
        "Conversion failed when converting the varchar value 'abc' to data type bit.",
        "INSERT INTO tbTyped (Flag) VALUES (5)", "Flag", "1");
    row("bit words", "UPDATE tbTyped SET Flag = 'yes'", 245,
        "Conversion failed when converting the varchar value 'yes' to data type bit.", "UPDATE tbTyped SET Flag = 'TRUE'", "Flag", "1");
    row("float from text", "INSERT INTO tbTyped (Ratio) VALUES ('x1')", 8114, "Error converting data type varchar to float.",
        "INSERT INTO tbTyped (Ratio) VALUES ('1.5e3')", "Ratio", "1500");
    // The statement fails as a whole, so rows 1 and 2 are not kept. After the valid insert, the
    // count is the setup row plus 2, which is 3.
    row("several rows", "INSERT INTO tbTyped (Tiny) VALUES (1), (2), (300)", 220,
        "Arithmetic overflow error for data type tinyint, value = 300.", "INSERT INTO tbTyped (Tiny) VALUES (1), (2)",
        "count(*) FROM tbTyped", "3");
    // Integer division truncates: 7/2 is 3.
    row("division by zero", "SELECT 1/0", 8134, "Divide by zero error encountered.", "SELECT 7/2", "7/2", "3");
    // ID - ID is zero on every row, so the modulo divides by zero.
    row("modulo by zero", "UPDATE tbTyped SET Whole = 7 % (ID - ID)", 8134, "Divide by zero error encountered.",
        "UPDATE tbTyped SET Whole = 7 % 4", "Whole", "3");
    row("cast overflow", "SELECT cast(3000000000 as int)", 8115, "Arithmetic overflow error converting expression to data type int.",
        "SELECT cast(2147483647 as int)", "cast(2147483647 as int)", "2147483647");
    row("convert overflow", "SELECT CONVERT(tinyint, 256)", 220, "Arithmetic overflow error for data type tinyint, value = 256.",
        "SELECT CONVERT(decimal(5,2), 2.675)", "CONVERT(decimal(5,2), 2.675)", "2.68");
    row("cast from text", "SELECT CAST('12a' AS int)", 245, "Conversion failed when converting the varchar value '12a' to data type int.",
        "SELECT CAST('12' AS int) + 1", "CAST('12' AS int) + 1", "13");
}

// Each row runs the refused statement twice against a fresh site, checks the error and an
// unchanged snapshot both times, then shows the valid statement still works.
void TestEmbeddedTypes::refusedAndKept()
{
    QFETCH(QString, refused);
    QFETCH(int, number);
    QFETCH(QString, message);
    QFETCH(QString, valid);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    TypedSite site;
    db::Connection &c = site.h.conn;
    const QString before = everything(c);
    // Twice: the second run takes the cached rewrite and prepared statement.
    for (int round = 0; round < 2; ++round) {
        try {
            c.execute(refused);
            QFAIL("the statement was accepted");
        } catch (const db::DbError &e) {
            QCOMPARE(e.description(), message);
            QCOMPARE(e.number(), number);
        }
        QCOMPARE(everything(c), before);
    }
    // Runs only after both refusals, so it also proves the connection stays usable.
    c.execute(valid);
    QCOMPARE(fixture::render(c.scalar(check)), expected);
}

// Writes through an updatable recordset on the single setup row, where the column types must hold
// as they do for SQL statements.
void TestEmbeddedTypes::updatableResultKeepsTypes()
{
    TypedSite site;
    db::Connection &c = site.h.conn;
    db::Recordset rs = c.openRecordset(QStringLiteral("SELECT ID, Name, Tiny, Flag FROM tbTyped"), db::CursorType::Dynamic,
                                       db::LockType::Optimistic);
    // 'toolong' exceeds varchar(5) and is refused with the server's truncation text, 'toolo'.
    rs.setField(QStringLiteral("Name"), QStringLiteral("toolong"));
    try {
        rs.update();
        QFAIL("the row write was accepted");
    } catch (const db::DbError &e) {
        QCOMPARE(e.number(), 2628);
        QVERIFY2(e.description().contains(QLatin1String("column 'Name'. Truncated value: 'toolo'.")), qPrintable(e.description()));
    }
    rs.setField(QStringLiteral("Name"), QStringLiteral("short"));
    // Flag 7 is stored as 1, as the final read shows with 'short:1'.
    rs.setField(QStringLiteral("Flag"), 7);
    rs.update();
    rs.addNew();
    // 256 does not fit tinyint, so the new row must be refused and must not show up in the
    // snapshot.
    rs.setField(QStringLiteral("Tiny"), 256);
    QVERIFY_THROWS_EXCEPTION(db::DbError, rs.update());
    QCOMPARE(everything(c).count(QLatin1Char('|')), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT Name + ':' + CAST(Flag AS varchar(1)) FROM tbTyped WHERE ID = 1")).toString(),
             QStringLiteral("short:1"));
}

void TestEmbeddedTypes::refusedRowInsideTransactionLeavesEarlierWork()
{
    // As on the server: the failed statement is undone, the transaction and its earlier
    // statements stay for the program to commit or roll back.
    TypedSite site;
    // Begins a transaction that the refused statement must not end.
    db::Connection &c = site.h.conn;
    c.beginTrans();
    c.execute(QStringLiteral("INSERT INTO tbTyped (Name) VALUES ('one')"));
    // 'three!' is six characters, more than varchar(5), so the whole statement is undone, 'two'
    // included. The insert of 'one' stays.
    QVERIFY_THROWS_EXCEPTION(db::DbError, c.execute(QStringLiteral("INSERT INTO tbTyped (Name) VALUES ('two'), ('three!')")));
    c.commitTrans();
    // The setup row plus 'one' makes 2.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tbTyped")).toInt(), 2);
}

void TestEmbeddedTypes::typesSurviveSelectInto()
{
    TypedSite site;
    db::Connection &c = site.h.conn;
    // tbCopy takes Name as varchar(5) and Tiny as tinyint, so 'abcdef' is refused on the copy as
    // well.
    c.execute(QStringLiteral("SELECT Name, Tiny INTO tbCopy FROM tbTyped"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, c.execute(QStringLiteral("INSERT INTO tbCopy (Name) VALUES ('abcdef')")));
    // The failing CAST aborts the SELECT INTO before tbCopy2 exists, which the INFORMATION_SCHEMA
    // count then confirms.
    QVERIFY_THROWS_EXCEPTION(db::DbError, c.execute(QStringLiteral("SELECT CAST(300 AS tinyint) AS T INTO tbCopy2")));
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'tbCopy2'")).toInt(), 0);
    c.execute(QStringLiteral("INSERT INTO tbCopy (Name, Tiny) VALUES ('abcde', 255)"));
    // The copied setup row plus the new row makes 2.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tbCopy")).toInt(), 2);
}

QTEST_GUILESS_MAIN(TestEmbeddedTypes)
#include "tst_embedded_types.moc"
