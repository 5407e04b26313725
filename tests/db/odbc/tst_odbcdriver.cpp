// The ODBC driver against what runs on this machine: FreeTDS facing a closed port and a
// server that never answers, and the SQLite ODBC driver (package libsqliteodbc) for the
// generic parts: fetching, parameters, types, long values, errors, transactions and writing
// back the current row of an updatable result.
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/odbc/OdbcDriver.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;

namespace {

// Listens on port 0 to get a free local port from the system, then closes it so nothing listens
// there. If listening fails, 1 is returned instead.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// True when a SQLite ODBC connection to an in-memory database opens. Any DbError counts as the
// driver being absent.
bool sqliteOdbcInstalled()
{
    try {
        Connection c;
        c.open(QStringLiteral("Driver={SQLite3};Database=:memory:"));
        return true;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace

class TestOdbcDriver : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_sqlite;

    // Tests that need SQLite are skipped, not failed, on machines without the driver.
    void requireSqlite()
    {
        if (!sqliteOdbcInstalled())
            QSKIP("the SQLite ODBC driver (libsqliteodbc) is not installed");
    }

private Q_SLOTS:
    void init()
    {
        // The counter gives every run, data rows included, its own database file in the temporary
        // directory, so tables such as v from an earlier run do not clash.
        static int n = 0;
        m_sqlite = QStringLiteral("Driver={SQLite3};Database=%1/t%2.db").arg(m_dir.path()).arg(++n);
    }

    // A connection that fails must name the reason in the driver's words, within seconds.
    void failsFast_data()
    {
        QTest::addColumn<bool>("silentServer");
        QTest::newRow("closed port") << false;
        QTest::newRow("server accepts but never answers") << true;
    }

    void failsFast()
    {
        QFETCH(bool, silentServer);
        // A listening socket that is never served: the kernel completes the handshake and
        // the login then waits for an answer that does not come.
        QTcpServer silent;
        quint16 port = 0;
        // silent stays in scope until the function ends, so the port keeps accepting while open()
        // waits for the login answer.
        if (silentServer) {
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            port = silent.serverPort();
        } else {
            port = closedPort();
        }
        Connection c;
        QElapsedTimer timer;
        timer.start();
        try {
            // Stored form with the port after a comma and a one-blank password, translated as in
            // the connection string tests.
            c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd= ;database=master").arg(port));
            QFAIL("the connection should have failed");
        } catch (const DbError &e) {
            const qint64 ms = timer.elapsed();
            qInfo("failed after %lld ms: %s", ms, qPrintable(e.description()));
            // Ten seconds is the bound for "within seconds".
            QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
            QVERIFY(!e.description().isEmpty());
            // The text must be the driver's message with bracketed prefixes stripped, not a bare
            // return code, and must mention connecting.
            QVERIFY2(!e.description().startsWith(QLatin1Char('[')), qPrintable(e.description()));
            QVERIFY2(!e.description().contains("ODBC return code"), qPrintable(e.description()));
            QVERIFY2(e.description().contains("connect", Qt::CaseInsensitive), qPrintable(e.description()));
        }
        // A failed open leaves the connection closed.
        QVERIFY(!c.isOpen());
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QVariant>("value");
        // Its magnitude is 2^53 + 1, which a double cannot hold exactly, so any pass through
        // floating point would change it.
        QTest::newRow("integer") << "integer" << QVariant(qlonglong(-9007199254740993LL));
        QTest::newRow("real") << "double" << QVariant(1234.5625);
        QTest::newRow("text, beyond Latin-1") << "varchar(100)" << QVariant(QStringLiteral("Zürich – 東京 ☕"));
        // Empty text must come back empty, not NULL.
        QTest::newRow("empty text, not NULL") << "varchar(10)" << QVariant(QString(""));
        QTest::newRow("date-time with milliseconds") << "timestamp"
            << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
        QTest::newRow("date") << "date" << QVariant(QDate(1999, 12, 31));
        // 20000 bytes, every seventh set to i % 251 and the rest zero, so the value is longer than
        // one read.
        QByteArray bytes(20000, '\0');
        for (int i = 0; i < bytes.size(); i += 7)
            bytes[i] = char(i % 251);
        QTest::newRow("binary, longer than one read") << "blob" << QVariant(bytes);
        // A NULL parameter: only nullness is compared.
        QTest::newRow("NULL") << "varchar(10)" << QVariant();
    }

    void valuesRoundTrip()
    {
        requireSqlite();
        QFETCH(QString, declared);
        QFETCH(QVariant, value);
        Connection c;
        c.open(m_sqlite);
        c.execute(QStringLiteral("CREATE TABLE v (x %1)").arg(declared));
        // The insert reports one affected row.
        QCOMPARE(c.execute(QStringLiteral("INSERT INTO v (x) VALUES (?)"), {value}), 1);
        const QVariant back = c.scalar(QStringLiteral("SELECT x FROM v"));
        QCOMPARE(back.isNull(), value.isNull());
        if (!value.isNull()) {
            // The value must come back with the type it was bound with, e.g. a date stays a QDate,
            // not text.
            QCOMPARE(back.typeId(), value.typeId() == QMetaType::LongLong ? int(QMetaType::LongLong) : value.typeId());
            QCOMPARE(back, value);
        }
    }

    // Values longer than one read are put together from pieces without losing a character.
    void longText()
    {
        requireSqlite();
        QString big;
        // 30000 characters cycling through a, é, 東 and ☕, which take 1 to 3 bytes in UTF-8, so the
        // long value mixes character widths across its pieces.
        for (int i = 0; i < 30000; ++i)
            big += QChar(u"aé東☕"[i % 4]);
        Connection c;
        c.open(m_sqlite);
        c.execute(QStringLiteral("CREATE TABLE v (x text)"));
        c.execute(QStringLiteral("INSERT INTO v (x) VALUES (?)"), {big});
        QCOMPARE(c.scalar(QStringLiteral("SELECT x FROM v")).toString(), big);
    }

    void rowsAffectedAndResults()
    {
        requireSqlite();
        Connection c;
        c.open(m_sqlite);
        c.execute(QStringLiteral("CREATE TABLE p (id integer primary key, name text, ward text)"));
        for (int i = 1; i <= 3; ++i)
            c.execute(QStringLiteral("INSERT INTO p (id, name, ward) VALUES (?, ?, ?)"),
                      {i, QStringLiteral("n%1").arg(i), i == 3 ? QVariant() : QVariant("A")});
        // Rows 1 and 2 have ward A; row 3's NULL does not equal 'A', so the count is 2.
        QCOMPARE(c.execute(QStringLiteral("UPDATE p SET name = name || '!' WHERE ward = ?"), {"A"}), 2);
        // A WHERE that matches nothing reports 0.
        QCOMPARE(c.execute(QStringLiteral("UPDATE p SET name = 'x' WHERE id = 99")), 0);
        QCOMPARE(c.execute(QStringLiteral("DELETE FROM p WHERE id = 3")), 1);

        Recordset rs = c.openRecordset(QStringLiteral("SELECT id, name, ward AS Ward FROM p ORDER BY id"));
        QCOMPARE(rs.fieldCount(), 3);
        // The field name is the alias, not the column name.
        QCOMPARE(rs.fieldName(2), QStringLiteral("Ward"));
        // Two rows remain after the delete.
        QCOMPARE(rs.recordCount(), 2);
        // Field names match regardless of case, and the recordset starts on the first row: id 1,
        // whose name the update turned into n1!.
        QCOMPARE(rs.field("NAME").toString(), QStringLiteral("n1!"));

        // A statement without columns gives a closed recordset, not an error.
        Recordset none = c.openRecordset(QStringLiteral("UPDATE p SET ward = 'B'"));
        QVERIFY(!none.isOpen());
    }

    void errorCarriesTheDriverText()
    {
        requireSqlite();
        Connection c;
        c.open(m_sqlite);
        try {
            c.execute(QStringLiteral("SELECT * FROM missing_table"));
            QFAIL("expected DbError");
        } catch (const DbError &e) {
            QVERIFY2(e.description().contains("no such table: missing_table"), qPrintable(e.description()));
            QVERIFY2(!e.description().startsWith(QLatin1Char('[')), qPrintable(e.description()));
        }
        // A failed statement leaves the connection open.
        QVERIFY(c.isOpen());
    }

    void transactions_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<qlonglong>("rows");
        QTest::newRow("commit keeps") << true << 1LL;
        QTest::newRow("rollback undoes") << false << 0LL;
    }

    void transactions()
    {
        requireSqlite();
        QFETCH(bool, commit);
        QFETCH(qlonglong, rows);
        Connection c;
        c.open(m_sqlite);
        c.execute(QStringLiteral("CREATE TABLE t (x integer)"));
        c.beginTrans();
        c.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        // Either call ends the transaction begun above, so the count is 1 after a commit and 0
        // after a rollback.
        commit ? c.commitTrans() : c.rollbackTrans();
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), rows);
        // Autocommit is back: a later change survives a new connection.
        c.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        c.close();
        c.open(m_sqlite);
        // Reopening shows the insert of 2 was kept without an explicit commit, so the count is
        // rows + 1.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), rows + 1);
    }

    // Two rows match the query; changing the current one must leave the other alone.
    void updatableChangesOnlyTheCurrentRow()
    {
        requireSqlite();
        Connection c;
        c.open(m_sqlite);
        c.execute(QStringLiteral("CREATE TABLE r (id integer primary key, room text, rate double)"));
        c.execute(QStringLiteral("INSERT INTO r VALUES (1, '101', 100.0), (2, '101', 100.0)"));
        // Both rows hold room 101 and rate 100; only id tells them apart.
        Recordset rs = c.openRecordset(QStringLiteral("SELECT room, rate, id FROM r WHERE room = '101' ORDER BY id"),
                                       CursorType::Dynamic, LockType::Optimistic);
        // The recordset starts on row 1.
        rs.setField("rate", 150.25);
        rs.update();
        // group_concat over a subquery ordered by id lists the rates in row order, so
        // "150.25,100.0" shows only row 1 changed.
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(rate, ',') FROM (SELECT rate FROM r ORDER BY id)")).toString(),
                 QStringLiteral("150.25,100.0"));
        // Row 2 is changed after row 1 was written, and row 1 must keep 101.
        rs.moveNext();
        rs.setField("room", "102");
        rs.update();
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(room, ',') FROM (SELECT room FROM r ORDER BY id)")).toString(),
                 QStringLiteral("101,102"));
    }

    void addNewReadsTheStoredRowBack()
    {
        requireSqlite();
        Connection c;
        c.open(m_sqlite);
        c.execute(QStringLiteral("CREATE TABLE r (id integer primary key, room text, rate double DEFAULT 80.5)"));
        Recordset rs = c.openRecordset(QStringLiteral("SELECT * FROM r"), CursorType::Dynamic, LockType::Optimistic);
        // rate is never set on the new row.
        rs.addNew();
        rs.setField("id", 7);
        rs.setField("room", "201");
        rs.update();
        // rate reads 80.5, the table's default, so the stored row was read back after update().
        QCOMPARE(rs.field("rate").toDouble(), 80.5);
        QCOMPARE(c.scalar(QStringLiteral("SELECT room FROM r WHERE id = 7")).toString(), QStringLiteral("201"));
    }

    // What the catalog cannot describe (here a common table expression, on SQL Server also a
    // temporary table) is read only when a row is written: opening it for update must not fail.
    void updatableResultOfWhatTheCatalogCannotSee()
    {
        requireSqlite();
        Connection c;
        c.open(m_sqlite);
        Recordset rs = c.openRecordset(QStringLiteral("WITH tmp AS (SELECT 1 AS x UNION ALL SELECT 2) SELECT x FROM tmp"),
                                       CursorType::Dynamic, LockType::Optimistic);
        // Opening for update succeeded: both rows are there, and the first is current.
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.field("x").toLongLong(), 1LL);
        rs.setField("x", 5);
        try {
            // The write is refused only now, with a message naming tmp.
            rs.update();
            QFAIL("a row of a common table expression cannot be written");
        } catch (const DbError &e) {
            QVERIFY2(e.description().contains("tmp"), qPrintable(e.description()));
        }
    }

    void joinedResultCannotBeWrittenBack()
    {
        requireSqlite();
        Connection c;
        c.open(m_sqlite);
        c.execute(QStringLiteral("CREATE TABLE a (id integer primary key, x text)"));
        c.execute(QStringLiteral("CREATE TABLE b (id integer primary key, y text)"));
        c.execute(QStringLiteral("INSERT INTO a VALUES (1, 'x')"));
        c.execute(QStringLiteral("INSERT INTO b VALUES (1, 'y')"));
        Recordset rs = c.openRecordset(QStringLiteral("SELECT a.x, b.y FROM a INNER JOIN b ON a.id = b.id"),
                                       CursorType::Dynamic, LockType::Optimistic);
        rs.setField("x", "changed");
        // The write of a joined row throws, and table a keeps 'x'.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.update());
        QCOMPARE(c.scalar(QStringLiteral("SELECT x FROM a")).toString(), QStringLiteral("x"));
    }
};

QTEST_GUILESS_MAIN(TestOdbcDriver)
#include "tst_odbcdriver.moc"
