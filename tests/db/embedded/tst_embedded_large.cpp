// Long statements on the embedded engine: a run of constants (a long IN list, many rows of
// VALUES; string literals too in a long batch) is read as one token yet gives SQLite the same
// text and the same results, and a statement with more values than SQLite can bind is refused in
// our words before the batch runs.
#include "HospitalFixture.h"
#include "db/embedded/BatchKey.h"
#include "db/embedded/Tokenizer.h"

#include <QRegularExpression>
#include <QtTest>

using fixture::Hospital;

namespace {

// "first, first+1, ... " joined by `separator`: `count` numbers.
QString numbers(int count, int first = 1, const QString &separator = QStringLiteral(","))
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::number(first + i));
    return out.join(separator);
}

QString repeated(const QString &item, int count, const QString &separator = QStringLiteral(","))
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(item);
    return out.join(separator);
}

} // namespace

class TestEmbeddedLarge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void constantsWriteAsTheirValues_data();
    void constantsWriteAsTheirValues();
    void longInListSelectsTheRightRows();
    void longValuesKeepTheColumnTypes();
    void longValuesFailAsShortOnes_data();
    void longValuesFailAsShortOnes();
    void longTextRunsStoreAsShortOnes_data();
    void longTextRunsStoreAsShortOnes();
    void longTextInListSelectsAsShortOnes();
    void tooManyValuesRefusedBeforeTheBatchRuns_data();
    void tooManyValuesRefusedBeforeTheBatchRuns();
};

void TestEmbeddedLarge::constantsWriteAsTheirValues_data()
{
    // Whether or not a run is read as one token, SQLite gets the same text and the cache the
    // same key; only long runs of plain numbers are folded.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("folded");
    QTest::newRow("IN list") << "SELECT a FROM t WHERE b IN (" + numbers(100) + ")" << true;
    QTest::newRow("IN list, odd blanks") << "SELECT a FROM t WHERE b IN (  " + numbers(100, 1, QStringLiteral(" ,\n\t ")) + "  )"
                                         << true;
    QTest::newRow("IN list, decimals") << "SELECT a FROM t WHERE b IN (" + repeated(QStringLiteral("1.25"), 80) + ") AND c = 1"
                                       << true;
    QTest::newRow("short IN list") << "SELECT a FROM t WHERE b IN (" + numbers(10) + ")" << false;
    QTest::newRow("IN list with a sign") << "SELECT a FROM t WHERE b IN (" + numbers(100) + ",-1)" << false;
    QTest::newRow("IN list with a string") << "SELECT a FROM t WHERE b IN ('x'," + numbers(100) + ")" << false;
    // Past 64 KB string literals fold too, written as SQLite reads them (N'x' as 'x').
    const QString texts = repeated(QStringLiteral("N'\u00c9mile O''Brien', 'a,b (c)  ', '', 12"), 3000);
    QTest::newRow("long IN list of strings") << "SELECT a FROM t WHERE b IN (" + texts + ")" << true;
    QTest::newRow("long rows of strings") << "INSERT INTO t VALUES (" + repeated(QStringLiteral("'x', N'y''z'"), 5000, QStringLiteral("), (")) + ")"
                                          << true;
    QTest::newRow("long IN list, a line break in a string")
        << "SELECT a FROM t WHERE b IN ('x\ny', " + texts + ")" << false;
    QTest::newRow("IN list with a comment") << "SELECT a FROM t WHERE b IN (" + numbers(50) + "/* c */," + numbers(50) + ")"
                                            << false;
    QTest::newRow("IN list with an exponent") << "SELECT a FROM t WHERE b IN (" + numbers(100) + ",1e5)" << false;
    QTest::newRow("IN list with an expression") << "SELECT a FROM t WHERE b IN (" + numbers(100) + " + 1)" << false;
    QTest::newRow("VALUES rows") << "INSERT INTO t (a, b) VALUES " + repeated(QStringLiteral("(1, 22)"), 40) << true;
    QTest::newRow("VALUES rows, odd blanks")
        << "INSERT INTO t (a, b) VALUES(" + repeated(QStringLiteral(" 1 ,22 ) ,\n( "), 40, QString()) + "3, 4)" << true;
    QTest::newRow("VALUES rows, then a string")
        << "INSERT INTO t (a, b) VALUES " + repeated(QStringLiteral("(1, 22)"), 40) + ", ('x', 2), (3, 4)" << true;
    QTest::newRow("VALUES rows after a string")
        << "INSERT INTO t (a, b) VALUES ('x', 2), " + repeated(QStringLiteral("(1, 22)"), 40) << false;
    QTest::newRow("few VALUES rows") << "INSERT INTO t (a, b) VALUES " + repeated(QStringLiteral("(1, 22)"), 5) << false;
}

void TestEmbeddedLarge::constantsWriteAsTheirValues()
{
    QFETCH(QString, sql);
    QFETCH(bool, folded);
    const QVector<db::embedded::Token> tokens = db::embedded::tokenize(sql);
    const QVector<db::embedded::Token> values = db::embedded::expandConstants(tokens);
    bool anyRun = false;
    for (const auto &t : tokens)
        anyRun = anyRun || t.kind == db::embedded::TokKind::Constants;
    QCOMPARE(anyRun, folded);
    for (const auto &t : values)
        QVERIFY(t.kind != db::embedded::TokKind::Constants);
    QCOMPARE(db::embedded::joinForSqlite(tokens), db::embedded::joinForSqlite(values));
    // Folded string literals stay in the text; such a long batch is never keyed.
    for (const auto &t : tokens)
        if (t.texts > 0)
            return;
    QString key, tokenKey;
    QStringList literals, tokenLiterals;
    QVERIFY(db::embedded::batchKey(sql, &key, &literals));
    QVector<db::embedded::Token> keyed = tokens;
    db::embedded::appendTokenKey(keyed, &tokenKey, &tokenLiterals);
    QCOMPARE(tokenKey, key);
    QCOMPARE(tokenLiterals, literals);
}

void TestEmbeddedLarge::longInListSelectsTheRightRows()
{
    Hospital h;
    h.conn.execute(QStringLiteral("CREATE TABLE tbNumbers (n int)"));
    h.conn.execute(QStringLiteral("INSERT INTO tbNumbers (n) VALUES (") + numbers(300, 1, QStringLiteral("), (")) + ")");
    // 5000 values, of which the table holds 101..300 and, last in the list, 7.
    const QString list = numbers(4999, 101) + QStringLiteral(", 7");
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbNumbers WHERE n IN (") + list + ")").toInt(), 201);
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT SUM(n) FROM tbNumbers WHERE n NOT IN (") + list + ")").toInt(), 100 * 101 / 2 - 7);
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbNumbers WHERE 1 IN (") + repeated(QStringLiteral("2"), 5000) + ",1)")
                 .toInt(),
             300);
}

void TestEmbeddedLarge::longValuesKeepTheColumnTypes()
{
    // Each value of a long run is still converted to its column's type, and the rows keep their
    // order (the identity counts them).
    Hospital h;
    h.conn.execute(QStringLiteral("CREATE TABLE tbTyped (id int IDENTITY(1, 1), n int, d decimal(6, 2), s varchar(3))"));
    QStringList rows;
    for (int i = 1; i <= 2000; ++i)
        rows.append(QStringLiteral("(%1, %1.126, %2)").arg(i).arg(i % 1000));
    h.conn.execute(QStringLiteral("INSERT INTO tbTyped (n, d, s) VALUES ") + rows.join(QStringLiteral(", ")));
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbTyped")).toInt(), 2000);
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT SUM(n) FROM tbTyped WHERE id = n")).toInt(), 2000 * 2001 / 2);
    db::Recordset rs = h.conn.openRecordset(QStringLiteral("SELECT d, s FROM tbTyped WHERE id = 1999"));
    QCOMPARE(rs.field(QStringLiteral("d")).toString(), QStringLiteral("1999.13"));
    QCOMPARE(rs.field(QStringLiteral("s")).toString(), QStringLiteral("999"));
    // Rows of numbers followed by one with text: value by value.
    h.conn.execute(QStringLiteral("INSERT INTO tbTyped (n, d, s) VALUES ") + rows.mid(0, 100).join(QStringLiteral(", "))
                   + QStringLiteral(", (0, 2.5, 'abc')"));
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbTyped WHERE s = 'abc' AND d = 2.5")).toInt(), 1);
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT SUM(d) FROM tbTyped WHERE id > 2000")).toDouble(), 5050 + 100 * 0.13 + 2.5);
}

void TestEmbeddedLarge::longValuesFailAsShortOnes_data()
{
    // A long run of rows is converted through another path than a few rows: a bad row must
    // fail it the same way, and leave nothing written.
    QTest::addColumn<QString>("badRow");
    QTest::newRow("out of range") << "(40000, 2)";
    QTest::newRow("text too long") << "(1, 123)";
    QTest::newRow("a value too many") << "(1, 2, 3)";
    QTest::newRow("a value short") << "(1)";
}

void TestEmbeddedLarge::longValuesFailAsShortOnes()
{
    QFETCH(QString, badRow);
    Hospital h;
    h.conn.execute(QStringLiteral("CREATE TABLE tbSmall (n smallint, m varchar(2))"));
    const auto failure = [&h](const QString &sql) {
        try {
            h.conn.execute(sql);
        } catch (const db::DbError &e) {
            return e.description();
        }
        return QString();
    };
    const QString head = QStringLiteral("INSERT INTO tbSmall (n, m) VALUES ");
    const QString few = failure(head + QStringLiteral("(1, 2), ") + badRow);
    QVERIFY(!few.isEmpty());
    QCOMPARE(failure(head + repeated(QStringLiteral("(1, 2)"), 500) + QStringLiteral(", ") + badRow), few);
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbSmall")).toInt(), 0);
}

void TestEmbeddedLarge::longTextRunsStoreAsShortOnes_data()
{
    // A row as the program writes it, stored by a short statement and by a long one where it
    // comes last in a run of string rows.
    QTest::addColumn<QString>("row");
    QTest::newRow("doubled quote") << "('O''Brien', N'it''s', 1)";
    QTest::newRow("N prefix and accents") << "(N'\u00c9mile', N'\u0160koda \u00ff', 2)";
    QTest::newRow("empty strings") << "('', N'', 3)";
    QTest::newRow("blanks at the end") << "('abc   ', N'x  ', 4)";
    QTest::newRow("commas and parentheses") << "('a,b (c)', ',)(', 5)";
    QTest::newRow("number as text into int") << "('7', '8', '9')";
    QTest::newRow("too long for varchar(12)") << "('abcdefghijklm', N'x', 6)";
    QTest::newRow("too long for nvarchar(20)") << "('a', N'\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9', 7)";
}

void TestEmbeddedLarge::longTextRunsStoreAsShortOnes()
{
    QFETCH(QString, row);
    Hospital h;
    const QString columns = QStringLiteral(" (name varchar(12), note nvarchar(20), n int)");
    h.conn.execute(QStringLiteral("CREATE TABLE tbShort") + columns);
    h.conn.execute(QStringLiteral("CREATE TABLE tbLong") + columns);
    // Without a column list, and with one naming a number column.
    for (const QString &head : {QStringLiteral(" VALUES "), QStringLiteral(" (name, note, n) VALUES ")}) {
        h.conn.execute(QStringLiteral("DELETE FROM tbShort"));
        h.conn.execute(QStringLiteral("DELETE FROM tbLong"));
        const auto outcome = [&h, &head](const QString &table, const QString &rows) {
            try {
                h.conn.execute(QStringLiteral("INSERT INTO ") + table + head + rows);
            } catch (const db::DbError &e) {
                return QStringLiteral("%1: %2").arg(e.number()).arg(QString(e.description()).replace(table, QStringLiteral("<t>")));
            }
            return QString();
        };
        const QString filler = repeated(QStringLiteral("(N'\u00e9t\u00e9', 'x', 0)"), 4000);
        const QString shortOutcome = outcome(QStringLiteral("tbShort"), row);
        QCOMPARE(outcome(QStringLiteral("tbLong"), filler + QStringLiteral(", ") + row), shortOutcome);
        if (!shortOutcome.isEmpty()) {
            QVERIFY2(shortOutcome.startsWith(QLatin1String("2628: String or binary data would be truncated")), qPrintable(shortOutcome));
            QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbLong")).toInt(), 0);
            continue;
        }
        const QString read = QStringLiteral("SELECT name, note, n, LEN(name) AS ln, DATALENGTH(note) AS dn FROM ");
        db::Recordset a = h.conn.openRecordset(read + QStringLiteral("tbShort"));
        db::Recordset b = h.conn.openRecordset(read + QStringLiteral("tbLong WHERE n <> 0 OR note <> 'x'"));
        QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbLong")).toInt(), 4001);
        QVERIFY(!a.eof() && !b.eof());
        for (const char *f : {"name", "note", "n", "ln", "dn"}) {
            const QVariant x = a.field(QLatin1String(f)), y = b.field(QLatin1String(f));
            QCOMPARE(y.typeId(), x.typeId());
            QCOMPARE(y, x);
        }
    }
}

void TestEmbeddedLarge::longTextInListSelectsAsShortOnes()
{
    // The values of a long IN list of strings compare as those of a short one: letter case and
    // blanks at the end as the server compares them, accents as they are; more of them than SQLite
    // could bind one by one.
    Hospital h;
    h.conn.execute(QStringLiteral("CREATE TABLE tbNames (name nvarchar(20))"));
    h.conn.execute(QStringLiteral("INSERT INTO tbNames (name) VALUES ('O''Brien'), (N'\u00c9mile'), ('Emile'), (''), ('abc'), ('ABC ')"));
    const QString filler = repeated(QStringLiteral("'zz'"), 300000);
    for (const QString &list : {QStringLiteral("'o''brien', N'\u00c9mile'"), QStringLiteral("'abc  '"), QStringLiteral("''"),
                                QStringLiteral("N'\u00e9mile', 'x'")}) {
        const QString in = QStringLiteral("SELECT COUNT(*) FROM tbNames WHERE name IN (");
        const QString notIn = QStringLiteral("SELECT COUNT(*) FROM tbNames WHERE name NOT IN (");
        QCOMPARE(h.conn.scalar(in + filler + QStringLiteral(", ") + list + ")").toInt(), h.conn.scalar(in + list + ")").toInt());
        QCOMPARE(h.conn.scalar(notIn + list + QStringLiteral(", ") + filler + ")").toInt(), h.conn.scalar(notIn + list + ")").toInt());
    }
}

void TestEmbeddedLarge::tooManyValuesRefusedBeforeTheBatchRuns_data()
{
    // SQLite binds at most a few hundred thousand values (32 766 in some builds); every string
    // literal of a SELECT or INSERT that is not part of a run of constants travels as one.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("values");
    const int count = 300000;
    QTest::newRow("IN list of joined strings")
        << "SELECT COUNT(*) FROM tbCodes WHERE c IN (" + repeated(QStringLiteral("'a' + ''"), count / 2) + ")" << count;
    QTest::newRow("INSERT VALUES of joined strings")
        << "INSERT INTO tbCodes (c) VALUES " + repeated(QStringLiteral("('a' + '')"), count / 2) << count;
}

void TestEmbeddedLarge::tooManyValuesRefusedBeforeTheBatchRuns()
{
    QFETCH(QString, statement);
    QFETCH(int, values);
    Hospital h;
    h.conn.execute(QStringLiteral("CREATE TABLE tbCodes (c varchar(5))"));
    const QRegularExpression said(QStringLiteral(
        "^The statement has (\\d+) values, more than the embedded engine can take \\(at most (\\d+)\\); split it into "
        "smaller statements\\.$"));
    try {
        h.conn.execute(QStringLiteral("INSERT INTO tbCodes (c) VALUES ('first')\n") + statement);
        QFAIL("the statement ran");
    } catch (const db::DbError &e) {
        const QRegularExpressionMatch m = said.match(e.description());
        QVERIFY2(m.hasMatch(), qPrintable(e.description().left(200)));
        QCOMPARE(m.captured(1).toInt(), values);
        QVERIFY(m.captured(2).toInt() < values);
    }
    QCOMPARE(h.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbCodes")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestEmbeddedLarge)
#include "tst_embedded_large.moc"
