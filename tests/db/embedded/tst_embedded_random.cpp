// Random T-SQL soups through the whole adapter: every one must end in a result or a
// DbError, never a crash, and the engine must keep answering afterwards. The seed is
// fixed so a failure repeats; NORVIX_RANDOM_SEED and NORVIX_RANDOM_ROUNDS change it.
#include "HospitalFixture.h"

#include <QRandomGenerator>
#include <QtTest>

// Each private slot is one test case that QTEST_GUILESS_MAIN runs; deepNestingIsRefused_data
// supplies the rows for deepNestingIsRefused.
class TestEmbeddedRandom : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenSoupsNeverCrash();
    void rawBytesNeverCrash();
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
};

namespace {

// Whole keywords sit beside fixture names, function calls and lone quotes, brackets and comment
// markers, so a soup can leave a string, identifier or comment unterminated.
const char *const kVocabulary[] = {
    "SELECT", "TOP", "20", "(", ")", "*", ",", "FROM", "WHERE", "ORDER", "BY", "ASC", "DESC", "INTO", "INSERT", "VALUES",
    "UPDATE", "SET", "=", "DELETE", "CREATE", "TABLE", "DATABASE", "ALTER", "ADD", "COLUMN", "DROP", "INDEX", "ON",
    "NONCLUSTERED", "CLUSTERED", "UNIQUE", "WITH", "NOLOCK", "IDENTITY", "(1, 1)", "bigint", "varchar(10)", "datetime",
    "money", "NULL", "NOT", "AND", "OR", "IS", "IN", "LIKE", "'%a[b-c]%'", "'12/01/2026'", "'x''y'", "'", "[", "]",
    "\"", "--", "/*", "*/", ";", "\n", "GO", "USE", "Billing", "Patient_DATA", "Nowhere", "..", ".", "dbo", "sys",
    "INFORMATION_SCHEMA", "COLUMNS", "TABLES", "indexes", "objects", "object_id('tbPatient')", "tbPatient",
    "[tbBillDailyBill]", "Billing..tbBillDailyBill", "IDNum", "AdmDate", "Amount", "GETDATE()", "CONVERT",
    "CONVERT(DATETIME, '12/01/2026')", "CONVERT(varchar(max), IDNum)", "CAST(Amount AS int)", "ISNULL(IDNum, '')",
    "LEN(IDNum)", "DATEDIFF(day, AdmDate, GETDATE())", "+", "-", "<", ">=", "<>", "IF", "EXISTS", "BEGIN", "END",
    "ELSE", "TRAN", "COMMIT", "ROLLBACK", "PRINT", "EXEC", "DECLARE", "@x", "?", "INNER", "JOIN", "LEFT", "AS", "P1",
    "UNION", "ALL", "CASE", "WHEN", "THEN", "SET IDENTITY_INSERT", "msdb", "1e5", "0x1F", "N'abc'", "#tmp"};

// Builds a text of 1 to 24 fragments, since bounded(24) yields 0..23. One fragment in four is
// glued to the next with no blank, so pieces such as "'" and "x''y'" merge into new tokens.
QString soup(QRandomGenerator &rng)
{
    const int n = 1 + int(rng.bounded(24));
    QString s;
    for (int i = 0; i < n; ++i) {
        s += QString::fromUtf8(kVocabulary[rng.bounded(int(std::size(kVocabulary)))]);
        s += rng.bounded(4) == 0 ? QString() : QStringLiteral(" ");
    }
    return s;
}

// With no NORVIX_RANDOM_SEED the fixed default is used, so every run draws the same soups. A set
// but non-numeric value reads as 0.
quint32 seed() { return qEnvironmentVariableIsSet("NORVIX_RANDOM_SEED") ? quint32(qEnvironmentVariableIntValue("NORVIX_RANDOM_SEED")) : 20261212u; }
// Each test scales this count itself: rawBytesNeverCrash divides it by three, so the default 3000
// gives 1000 byte rounds.
int rounds(int byDefault) { return qEnvironmentVariableIsSet("NORVIX_RANDOM_ROUNDS") ? qEnvironmentVariableIntValue("NORVIX_RANDOM_ROUNDS") : byDefault; }

// Runs one text both ways; returns false only when something other than a DbError escaped.
void runOne(db::Connection &conn, const QString &sql)
{
    // A DbError is an accepted outcome, but it must carry a text. A failed QVERIFY2 only returns
    // from this helper and marks the test failed.
    try {
        conn.execute(sql);
    } catch (const db::DbError &e) {
        QVERIFY2(!e.description().isEmpty(), qPrintable(sql));
    }
    // The same text is also opened as a forward-only recordset, and every field of every row is
    // read, so fetching and converting values are exercised too. Its errors are ignored because
    // most soups are not queries.
    try {
        db::Recordset rs = conn.openRecordset(sql, db::CursorType::ForwardOnly, db::LockType::Optimistic);
        for (; !rs.eof(); rs.moveNext())
            for (int i = 0; i < rs.fieldCount(); ++i)
                rs.field(i);
    } catch (const db::DbError &) {
    }
}

// Undoes whatever transaction a soup left open, then checks that a known table still gives its
// expected answer.
void engineStillAnswers(db::Connection &conn)
{
    // a soup may leave a transaction open (BEGIN TRAN ...) or move the default database
    while (conn.inTransaction())
        conn.rollbackTrans();
    // A plain ROLLBACK as SQL text also ends a transaction begun by a soup's own BEGIN TRAN. When
    // none is open, its DbError is swallowed.
    try {
        conn.execute(QStringLiteral("ROLLBACK"));
    } catch (const db::DbError &) {
    }
    // The three-part name makes the check independent of any database a soup switched to with USE.
    // The count of 3 means that table was left as the fixture built it.
    QCOMPARE(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_DATA..tbPatient2")).toInt(), 3);
}

} // namespace

void TestEmbeddedRandom::tokenSoupsNeverCrash()
{
    fixture::Hospital h;
    // A short command timeout keeps a soup that waits or loops from stalling the run.
    h.conn.setCommandTimeout(2);
    QRandomGenerator rng(seed());
    const int n = rounds(3000);
    for (int i = 0; i < n; ++i) {
        const QString sql = soup(rng);
        runOne(h.conn, sql);
        // runOne's failures do not stop this loop, so it checks here and reports the round and
        // text, which the fixed seed can replay.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(i).arg(sql)));
    }
    engineStillAnswers(h.conn);
}

void TestEmbeddedRandom::rawBytesNeverCrash()
{
    fixture::Hospital h;
    h.conn.setCommandTimeout(2);
    // Adding one to the seed gives a byte stream that differs from the token soups yet still
    // follows NORVIX_RANDOM_SEED.
    QRandomGenerator rng(seed() + 1);
    const int n = rounds(3000) / 3;
    for (int i = 0; i < n; ++i) {
        // Each round is 0 to 199 random bytes. fromUtf8 turns invalid sequences into replacement
        // characters, so the text mixes those with control characters and NUL.
        QByteArray bytes(int(rng.bounded(200)), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.bounded(256));
        runOne(h.conn, QString::fromUtf8(bytes));
    }
    engineStillAnswers(h.conn);
}

void TestEmbeddedRandom::deepNestingIsRefused_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    // Each row gives an opening and a closing piece that the test wraps 20000 times around a 1.
    QTest::newRow("parentheses") << "(" << ")";
    QTest::newRow("conversions") << "CONVERT(varchar(10), " << ")";
    QTest::newRow("subqueries") << "(SELECT " << ")";
}

void TestEmbeddedRandom::deepNestingIsRefused()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    fixture::Hospital h;
    // For parentheses this is "SELECT ((((...1...))))" with 20000 pairs.
    const QString sql = QStringLiteral("SELECT ") + open.repeated(20000) + QStringLiteral("1") + close.repeated(20000);
    try {
        h.conn.execute(sql);
        QFAIL("a statement nested 20000 deep was run");
    } catch (const db::DbError &e) {
        // Such nesting must be refused with a DbError naming the depth, and the engine must keep
        // answering afterwards.
        QVERIFY2(e.description().contains(QLatin1String("nested too deeply")), qPrintable(e.description()));
    }
    engineStillAnswers(h.conn);
}

QTEST_GUILESS_MAIN(TestEmbeddedRandom)
#include "tst_embedded_random.moc"
