// The installed FreeTDS driver itself, against a stand-in server (tds_server.py) that speaks
// just enough TDS: what the driver really reads from our connection string, and that it gives
// up on a server gone silent. No SQL Server runs here.
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/TdsServerDouble.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace db;

namespace {

bool freeTdsInstalled() { return !odbc::currentPlatform({}).freeTdsLibrary.isEmpty(); }

} // namespace

class TestOdbcFreeTds : public QObject {
    Q_OBJECT

    void startServer(TdsServerDouble &server, const QString &mode)
    {
        if (!freeTdsInstalled())
            QSKIP("FreeTDS (package tdsodbc) is not installed");
        QString error;
        if (!server.start(mode, &error))
            QSKIP(qPrintable(error));
    }

private Q_SLOTS:
    // The stored string quotes with "..." what a brace cannot carry; the server must receive
    // the password exactly as typed, whatever FreeTDS version reads the translation.
    void passwordReachesTheServerAsTyped_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("a } password reaches the driver as it reads it") << "x}y";
        QTest::newRow("closing brace and semicolon") << "a}b;c";
        QTest::newRow("blank and closing brace") << " }";
        QTest::newRow("inside braces") << "{x}";
        QTest::newRow("semicolon and equals sign") << "p;w=1";
        QTest::newRow("one blank") << " ";
    }

    void passwordReachesTheServerAsTyped()
    {
        QFETCH(QString, password);
        TdsServerDouble server;
        startServer(server, QStringLiteral("refuse-login"));
        Connection c;
        try {
            c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd=\"%2\";database=Billing")
                       .arg(server.port())
                       .arg(password));
            QFAIL("the stand-in refuses every login");
        } catch (const DbError &e) {
            QVERIFY2(e.description().contains("Login failed"), qPrintable(e.description()));
        }
        const QList<QJsonObject> logins = server.received();
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().value("password").toString(), password);
        QCOMPARE(logins.first().value("user").toString(), QStringLiteral("sa"));
        QCOMPARE(logins.first().value("database").toString(), QStringLiteral("Billing"));
    }

    // What FreeTDS declares for each parameter is what the server compares with: a varchar
    // key is sought only when the text comes as varchar. The stand-in's database has code
    // page 1252.
    void textParametersDeclaredForTheCodePage_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QByteArray>("bytes");   // how the value travels
        QTest::newRow("patient number: varchar") << QVariant(QStringLiteral("00012345")) << "@P1 VARCHAR(8)"
                                                 << QByteArray("00012345");
        QTest::newRow("accents and euro: varchar in code page 1252") << QVariant(QStringLiteral("Müller €5"))
                                                                     << "@P1 VARCHAR(9)" << QByteArray("M\xfcller \x80" "5");
        QTest::newRow("Greek name: nvarchar") << QVariant(QStringLiteral("Ελλάδα")) << "@P1 NVARCHAR(6)"
            << QByteArray(reinterpret_cast<const char *>(u"Ελλάδα"), 12);
        // Why a datetime column is compared with CAST(? AS datetime): the value comes as datetime2.
        QTest::newRow("date-time: datetime2") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30, 997)))
                                              << "@P1 DATETIME2" << QByteArray();
    }

    void textParametersDeclaredForTheCodePage()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, declared);
        QFETCH(QByteArray, bytes);
        TdsServerDouble server;
        startServer(server, QStringLiteral("answer-batches"));
        Connection c;
        c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd=p;database=Billing").arg(server.port()));
        c.execute(QStringLiteral("UPDATE tbPatient2 SET Okey = 1 WHERE IDNum = ?"), {value});
        const QList<QJsonObject> logged = server.received();
        QVERIFY(logged.size() >= 2);
        const QString params = logged.last().value("params").toString();
        qInfo("declared: %s", qPrintable(params));
        QVERIFY2(params.startsWith(declared, Qt::CaseInsensitive), qPrintable(params));
        const QByteArray payload = QByteArray::fromHex(logged.last().value("payload").toString().toLatin1());
        QVERIFY2(payload.contains(bytes), payload.toHex(' ').constData());
    }

    // SQL Server reports an error raised after a SELECT with the next result; reading must
    // not stop at the rows.
    void errorAfterASelectIsReported_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("errors");
        QTest::newRow("a batch with an error after a SELECT reports it") << "ERROR_AFTER_SELECT" << "Raised after the SELECT.";
        // Past an error that SQLMoreResults reports; one that SQLExecDirect reports ends the
        // walk, as the driver manager answers SQL_NO_DATA after it without asking FreeTDS.
        QTest::newRow("the walk goes on past an error") << "TWO_ERRORS_AFTER_SELECT" << "First error.\nSecond error.";
    }

    void errorAfterASelectIsReported()
    {
        QFETCH(QString, marker);
        QFETCH(QString, errors);
        TdsServerDouble server;
        startServer(server, QStringLiteral("answer-batches"));
        Connection c;
        c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd=p;database=Billing").arg(server.port()));
        try {
            c.openRecordset(QStringLiteral("SELECT 1 AS v /* %1 */").arg(marker), CursorType::Dynamic,
                            LockType::Optimistic);
            QFAIL("an error of the batch was lost");
        } catch (const DbError &e) {
            QCOMPARE(e.description(), errors);
        }
        // The connection goes on.
        QCOMPARE(c.execute(QStringLiteral("UPDATE t SET a = ?"), {1}), 1);
    }

    // Under SET NOCOUNT ON a statement's own count is missing (-1): writing back a row that
    // is no longer there must still fail instead of passing for done, so the count is read
    // from @@ROWCOUNT in the same batch.
    void writeBackOfAMissingRowFailsUnderNoCount_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("found");
        QTest::newRow("the row is gone") << "tbGone" << false;
        QTest::newRow("the row is there") << "tbFound" << true;
    }

    void writeBackOfAMissingRowFailsUnderNoCount()
    {
        QFETCH(QString, table);
        QFETCH(bool, found);
        TdsServerDouble server;
        startServer(server, QStringLiteral("nocount"));
        Connection c;
        c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd=p;database=Billing").arg(server.port()));
        UpdateTarget target;
        target.table = table;
        target.locatorColumns = {QStringLiteral("IDNum")};
        const QStringList columns{QStringLiteral("IDNum"), QStringLiteral("Okey")};
        try {
            c.driver()->updateRow(target, columns, Row{QStringLiteral("P1"), 0}, {1}, Row{QStringLiteral("P1"), 1});
            QVERIFY2(found, "a write-back that found no row passed for done");
        } catch (const DbError &e) {
            QVERIFY2(!found, qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("Row cannot be located")), qPrintable(e.description()));
        }
    }

    // A server that stops answering must not hold a commit or a rollback longer than the
    // command time-out allows (FreeTDS waits once for the answer and once for the cancel).
    void endOfTransactionGivesUpOnASilentServer_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("commit") << true;
        QTest::newRow("rollback") << false;
    }

    void endOfTransactionGivesUpOnASilentServer()
    {
        QFETCH(bool, commit);
        TdsServerDouble server;
        startServer(server, QStringLiteral("silent-on-transaction"));
        Connection c;
        c.setCommandTimeout(2);
        c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd=p;database=Billing").arg(server.port()));
        c.beginTrans();
        QElapsedTimer timer;
        timer.start();
        try {
            commit ? c.commitTrans() : c.rollbackTrans();
            QFAIL("the silent server cannot have ended the transaction");
        } catch (const DbError &e) {
            qInfo("gave up after %lld ms: %s", timer.elapsed(), qPrintable(e.description()));
        }
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestOdbcFreeTds)
#include "tst_odbcfreetds.moc"
