/*
 * Tests HTTPClass in two halves. The first half checks its field table, URL encoding and NUL
 * cutting, and needs no network. The second half sends requests through a client connected to a
 * LocalHttpServer that is started once for the whole run. Request outcomes are read from both the
 * returned body and the shared request-failed flag, which init() clears before every test function
 * and data row.
 */
#include "UpdateFixture.h"
#include "update/HTTPClass.h"

#include <QTest>

// The HTTP client: its field table and encoding, and requests against the real test server.
class tst_httpclass : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;

    // Connects a fresh client to the test server's port. A null result means the connection
    // failed, and callers turn that into a failed QVERIFY instead of dereferencing it.
    std::unique_ptr<HTTPClass> openClient()
    {
        auto c = std::make_unique<HTTPClass>();
        if (!c->OpenHTTP(QStringLiteral("127.0.0.1"), m_server.port()))
            return nullptr;
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // If the server cannot start, the error text it fills in becomes the failure message.
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    // The cancelled and failed flags are process-wide, and the server keeps a log of requests, so
    // all three are reset here before each test function and data row.
    void init()
    {
        shared::setDownloadCancelled(false);
        shared::setRequestFailed(false);
        m_server.clearRequests();
    }

    // Names match without regard to case. The second set overwrites the value, but the first
    // spelling stays, so the query string reads Username=b.
    void fieldNamesIgnoreCase()
    {
        HTTPClass c;
        c.setField(QStringLiteral("Username"), QStringLiteral("a"));
        c.setField(QStringLiteral("USERNAME"), QStringLiteral("b"));
        QCOMPARE(c.fieldCount(), 1);
        QCOMPARE(c.field(QStringLiteral("username")), QStringLiteral("b"));
        QCOMPARE(c.BuildQueryString(), QStringLiteral("Username=b"));
        // Reading an unknown name answers "" and adds nothing.
        QCOMPARE(c.field(QStringLiteral("Password")), QString());
        QCOMPARE(c.fieldCount(), 1);
    }

    // Ten fields fit in the starting capacity of 11. The eleventh grows it by ten to 21, and the
    // query string still lists all eleven in insertion order, joined by '&'.
    void eleventhFieldGrowsTheTable()
    {
        HTTPClass c;
        QStringList expected;
        for (int i = 1; i <= 10; ++i) {
            c.setField(QStringLiteral("f%1").arg(i), QStringLiteral("v%1").arg(i));
            expected << QStringLiteral("f%1=v%1").arg(i);
        }
        QCOMPARE(c.fieldCapacity(), 11);
        c.setField(QStringLiteral("f11"), QStringLiteral("v11"));
        expected << QStringLiteral("f11=v11");
        QCOMPARE(c.fieldCapacity(), 21);
        QCOMPARE(c.BuildQueryString(), expected.join(u'&'));
    }

    // Only letters and digits pass through unchanged. Every other character, including '-', '.'
    // and '+', becomes '%' and two upper-case hex digits. U+00E9 gives the single byte %E9.
    void urlEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("space") << "a b" << "a%20b";
        QTest::newRow("reserved") << "x=y&z" << "x%3Dy%26z";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("hyphen and full stop") << "-." << "%2D%2E";
        QTest::newRow("letters and digits") << "AZaz09" << "AZaz09";
        QTest::newRow("plus") << "+" << "%2B";
        QTest::newRow("8-bit") << QString(QChar(0xE9)) << "%E9";
        QTest::newRow("control") << QString(QChar(0x0A)) << "%0A";
    }
    void urlEncode()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(HTTPClass::URLEncode(text), encoded);
    }

    // An empty table gives an empty string. Names and values are both encoded, and an empty value
    // still emits its '=', as in c=.
    void queryStringEncodesNamesAndValues()
    {
        HTTPClass c;
        QCOMPARE(c.BuildQueryString(), QString());
        c.setField(QStringLiteral("a b"), QStringLiteral("1&2"));
        c.setField(QStringLiteral("c"), QString());
        QCOMPARE(c.BuildQueryString(), QStringLiteral("a%20b=1%262&c="));
    }

    // The text is cut at the first NUL, so a leading NUL leaves an empty string.
    void cStringToVBString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("nul inside") << QStringLiteral("abc") + QChar(0) + QStringLiteral("def") << "abc";
        QTest::newRow("no nul") << "abc" << "abc";
        QTest::newRow("nul first") << QString(QChar(0)) << "";
    }
    void cStringToVBString()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(HTTPClass::CStringToVBString(text), result);
    }

    void sendRequest_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withFields");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<QString>("echo");
        QTest::newRow("get without fields") << "GET" << false << false
                                            << "GET /echo\nPragma: \nContent-Type: \nBody: \n";
        QTest::newRow("get with fields") << "get" << true << false
                                         << "GET /echo?Username=norvix&Password=a%20b\nPragma: \nContent-Type: \nBody: \n";
        QTest::newRow("post with fields") << "post" << true << false
                                          << "POST /echo\nPragma: \nContent-Type: application/x-www-form-urlencoded\n"
                                             "Body: Username=norvix&Password=a%20b\n";
        QTest::newRow("reload") << "GET" << false << true << "GET /echo\nPragma: no-cache\nContent-Type: \nBody: \n";
    }
    void sendRequest()
    {
        QFETCH(QString, method);
        QFETCH(bool, withFields);
        QFETCH(bool, reload);
        QFETCH(QString, echo);
        auto c = openClient();
        QVERIFY(c);
        if (withFields) {
            c->setField(QStringLiteral("Username"), QStringLiteral("norvix"));
            c->setField(QStringLiteral("Password"), QStringLiteral("a b"));
        }
        // SendRequest takes the method by non-const reference and upper-cases it in place, which
        // the comparison below relies on.
        const QByteArray body = c->SendRequest(QStringLiteral("/echo"), method, QString(), reload);
        QCOMPARE(QString::fromLatin1(body), echo);
        QCOMPARE(method, method.toUpper());   // the caller's variable is upper-cased
        QVERIFY(!shared::requestFailed());
    }

    // Each of these statuses makes SendRequest return an empty body and set the failed flag.
    void errorStatusFailsTheRequest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << "/status/404/x";
        QTest::newRow("500") << "/status/500/x";
        QTest::newRow("401 without credentials") << "/auth/x";
    }
    void errorStatusFailsTheRequest()
    {
        QFETCH(QString, path);
        auto c = openClient();
        QVERIFY(c);
        QString method = QStringLiteral("GET");
        QCOMPARE(c->SendRequest(path, method), QByteArray());
        QVERIFY(shared::requestFailed());
    }

    // A found Last-Modified header comes back as month/day/year with a 24-hour time. Neither a
    // found header nor a missing one changes the flag; only the 404 for a missing file sets it.
    void fileDate_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("failedBefore");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("failedAfter");
        QTest::newRow("last-modified") << "/dated.bin" << true << "12/07/2026 14:05:09" << true;
        QTest::newRow("afternoon, flag clear") << "/dated.bin" << false << "12/07/2026 14:05:09" << false;
        QTest::newRow("no header keeps flag set") << "/nolm/dated.bin" << true << "" << true;
        QTest::newRow("no header keeps flag clear") << "/nolm/dated.bin" << false << "" << false;
        QTest::newRow("missing file") << "/none.bin" << false << "" << true;
    }
    void fileDate()
    {
        QFETCH(QString, path);
        QFETCH(bool, failedBefore);
        QFETCH(QString, date);
        QFETCH(bool, failedAfter);
        m_server.put(QStringLiteral("dated.bin"), QByteArray(5000, 'x'));
        QFile f(m_server.root() + QStringLiteral("/dated.bin"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2026, 12, 7), QTime(14, 5, 9), Qt::UTC),
                              QFileDevice::FileModificationTime));
        f.close();
        auto c = openClient();
        QVERIFY(c);
        // The flag is forced to the row's starting value after connecting, so the rows can show
        // that a successful lookup does not clear it.
        shared::setRequestFailed(failedBefore);
        QString method = QStringLiteral("GET");
        QCOMPARE(c->GetFileDate(path, method), date);
        QCOMPARE(shared::requestFailed(), failedAfter);
    }

    // With nothing listening, OpenHTTP fails and the client stays closed. SendRequest on it then
    // returns an empty body and sets the flag.
    void openFailsWhenNothingListens()
    {
        HTTPClass c;
        QVERIFY(!c.OpenHTTP(QStringLiteral("127.0.0.1"), UpdateFixture::closedPort()));
        QVERIFY(!c.isOpen());
        QString method = QStringLiteral("GET");
        QCOMPARE(c.SendRequest(QStringLiteral("/echo"), method), QByteArray());
        QVERIFY(shared::requestFailed());
    }
};

QTEST_MAIN(tst_httpclass)
#include "tst_httpclass.moc"
