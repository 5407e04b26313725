/*
 * Tests the process-wide shared database connection reached through OpenDB, ReconnectDB,
 * LoadDBServer and SaveDBServer. A SiteFixture supplies the site folder, the DBServer.txt path, a
 * record of the message boxes shown and the log. Each test puts DBServer.txt into some state,
 * calls the open functions, then checks shared::isConnected and shared::noDatabase together with
 * the boxes and the log. Tests that need a real open first call REQUIRE_EMBEDDED_ENGINE. Across
 * calls, OpenDB does nothing once connected, while a failed load and every ReconnectDB read the
 * file again.
 */
#include "db/ConnectionString.h"
#include "SiteFixture.h"

#include "config/CurrentUser.h"
#include "config/WriteLog.h"

#include <QDir>
#include <QTest>

// The shared connection's states as its two flags show them, the boxes on the way, and
// the rule that an open connection is reused, never re-opened.
class tst_sharedconnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void states_data()
    {
        // dbServer chooses how states() prepares DBServer.txt. "plain" writes the connection
        // string unenciphered, "empty" writes no bytes, "folder" makes a directory at that path
        // and "missing" writes nothing. The last two values save it through SaveDBServer, and only
        // "ok" also creates the database.
        QTest::addColumn<QString>("dbServer");     // "missing", "plain", "empty", "folder", "no database file", "ok"
        QTest::addColumn<bool>("callOpen");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("noDatabase");
        QTest::addColumn<QStringList>("boxes");    // %1 is the path of DBServer.txt
        QTest::addColumn<bool>("logged");

        const QString none = QStringLiteral("no database specified.");
        // Before any OpenDB both flags are false, so "not connected" and "no database" are
        // separate states rather than opposites.
        QTest::newRow("not yet tried") << "ok" << false << false << false << QStringList{} << false;
        // Each load failure shows its own box naming the file, then the "no database specified."
        // box. It leaves noDatabase set and writes nothing to the log.
        QTest::newRow("DBServer.txt missing")
            << "missing" << true << false << true << QStringList{QStringLiteral("File not found %1"), none} << false;
        QTest::newRow("DBServer.txt not enciphered by us")
            << "plain" << true << false << true
            << QStringList{QStringLiteral("The enciphered text is damaged or was not made by this program. %1"), none} << false;
        QTest::newRow("DBServer.txt empty")
            << "empty" << true << false << true << QStringList{QStringLiteral("Input past end of file %1"), none} << false;
        QTest::newRow("DBServer.txt is a folder")
            << "folder" << true << false << true
            << QStringList{QStringLiteral("This is a folder, not the connection file: %1"), none} << false;
        // A readable file naming a database that does not exist gets past loading, so no box is
        // shown and the failure goes to the log instead.
        QTest::newRow("open failed") << "no database file" << true << false << true << QStringList{} << true;
        QTest::newRow("open") << "ok" << true << true << false << QStringList{} << false;
    }

    void states()
    {
        QFETCH(QString, dbServer);
        QFETCH(bool, callOpen);
        QFETCH(bool, connected);
        QFETCH(bool, noDatabase);
        QFETCH(QStringList, boxes);
        QFETCH(bool, logged);
        // Only the row that must end connected needs the embedded engine; the failure rows run
        // without it.
        if (connected)
            REQUIRE_EMBEDDED_ENGINE();

        SiteFixture site;
        if (dbServer == u"plain")
            site.writeDBServerBytes(site.connectionString().toLatin1() + "\r\n");
        else if (dbServer == u"empty")
            site.writeDBServerBytes(QByteArray());
        else if (dbServer == u"folder")
            QVERIFY(QDir().mkpath(site.dbServerPath()));
        else if (dbServer != u"missing")
            SaveDBServer(site.connectionString());
        if (dbServer == u"ok")
            site.createDatabase(QStringLiteral("password"));

        if (callOpen)
            OpenDB();

        QCOMPARE(shared::isConnected(), connected);
        QCOMPARE(shared::noDatabase(), noDatabase);
        QCOMPARE(shared::connection().isOpen(), connected);
        QStringList expected;
        // Only texts containing a placeholder get the path, so the fixed text never goes through
        // arg.
        for (const QString &b : boxes)
            expected.append(b.contains(u'%') ? b.arg(site.dbServerPath()) : b);
        QCOMPARE(site.dialogs.texts(), expected);
        // Every box is shown with an empty title.
        for (const auto &shown : site.dialogs.shown)
            QCOMPARE(shown.title, QString());
        QCOMPARE(!site.log.content.isEmpty(), logged);
        if (logged) { // the open error is the only entry, put on top of the empty log
            QVERIFY(site.log.content.endsWith(LogSeparator));
            QVERIFY(site.log.content.size() > LogSeparator.size());
            // It names where the connection went and the driver's reason, never the password.
            const db::ConnectionString cs = db::ConnectionString::parse(site.connectionString());
            // The expected server comes from parsing the same string the fixture saved.
            QVERIFY2(site.log.content.startsWith(QStringLiteral("Cannot connect to ") + cs.server() + QStringLiteral(", database ")),
                     qPrintable(site.log.content));
        }
        // When the file loaded, the shared string is the saved one even if opening then failed.
        // When loading failed, it is defaultConnectionString.
        if (dbServer == u"ok" || dbServer == u"no database file") {
            if (callOpen)
                QCOMPARE(shared::connectionString(), site.connectionString());
        } else if (callOpen) {
            QCOMPARE(shared::connectionString(), shared::defaultConnectionString());
        }
    }

    void defaultConnectionString()
    {
        QCOMPARE(shared::defaultConnectionString(),
                 QStringLiteral("PROVIDER=SQLOLEDB;Server=localhost;uid=sa;pwd= ;database=password"));
        SiteFixture site;
        // DBServer.txt is looked for directly in the site's folder.
        QCOMPARE(shared::dbServerPath(), site.folder() + QStringLiteral("/DBServer.txt"));
    }

    void failedLoadIsTriedAgainOnTheNextOpen()
    {
        SiteFixture site;
        OpenDB();
        OpenDB();
        // Two failing opens give four boxes, two per attempt. So the second call read the file
        // again instead of remembering the failure, and box 2 is its file-not-found message.
        QCOMPARE(site.dialogs.texts().size(), 4);
        QCOMPARE(site.dialogs.texts().at(2), QStringLiteral("File not found ") + site.dbServerPath());

        REQUIRE_EMBEDDED_ENGINE();
        SaveDBServer(site.connectionString());
        site.createDatabase(QStringLiteral("password"));
        OpenDB();
        QVERIFY(shared::isConnected());
        QVERIFY(!shared::noDatabase());
        // The successful third open adds no box; the count stays at four.
        QCOMPARE(site.dialogs.texts().size(), 4);
    }

    void secondOpenDoesNotReopenNorReread()
    {
        REQUIRE_EMBEDDED_ENGINE();
        SiteFixture site;
        SaveDBServer(site.connectionString());
        site.createDatabase(QStringLiteral("password"));
        OpenDB();
        QVERIFY(shared::isConnected());
        // The current-user object is kept to show later that LoadDBServer did not run again.
        const auto user = shared::currentUser();

        // A changed, then missing, DBServer.txt is not looked at while the flag says connected.
        SaveDBServer(site.connectionString(QStringLiteral("billing")));
        OpenDB();
        QFile::remove(site.dbServerPath());
        OpenDB();
        QVERIFY(shared::isConnected());
        QVERIFY(shared::connection().isOpen());
        // The string is still the first database's, not the one saved at the start of this block.
        QCOMPARE(shared::connectionString(), site.connectionString());
        QCOMPARE(shared::currentUser(), user);   // LoadDBServer did not run again
        QVERIFY(site.dialogs.shown.isEmpty());
    }

    void reconnectReadsAgainAndReopens()
    {
        REQUIRE_EMBEDDED_ENGINE();
        SiteFixture site;
        SaveDBServer(site.connectionString());
        site.createDatabase(QStringLiteral("password"));
        site.createDatabase(QStringLiteral("billing"));
        OpenDB();
        QVERIFY(shared::isConnected());

        SaveDBServer(site.connectionString(QStringLiteral("billing")));
        // ReconnectDB rereads DBServer.txt and reopens even with a connection already open, so the
        // switch to the second database takes effect.
        ReconnectDB();
        QVERIFY(shared::isConnected());
        QCOMPARE(shared::connectionString(), site.connectionString(QStringLiteral("billing")));

        QFile::remove(site.dbServerPath());
        // With the file gone, a reconnect drops the open connection and ends like a failed first
        // open, showing the same two boxes.
        ReconnectDB();
        QVERIFY(!shared::isConnected());
        QVERIFY(shared::noDatabase());
        QCOMPARE(site.dialogs.texts(), (QStringList{QStringLiteral("File not found ") + site.dbServerPath(),
                                                    QStringLiteral("no database specified.")}));
    }

    void loadDBServerMakesANewComponentEachTime()
    {
        SiteFixture site;
        SaveDBServer(site.connectionString());
        // LoadDBServer alone reads the file, setting the connection string and a new current-user
        // object without showing any box. A second call replaces that object.
        LoadDBServer();
        const auto first = shared::currentUser();
        QVERIFY(first);
        QCOMPARE(shared::connectionString(), site.connectionString());
        QVERIFY(!shared::noDatabase());
        LoadDBServer();
        QVERIFY(shared::currentUser() != first);
        QVERIFY(site.dialogs.shown.isEmpty());
    }

    void savedFileIsOneLineWithoutCommas()
    {
        SiteFixture site;
        // The plain text holds commas and quotes that must not reach the file. The first field of
        // DBServer.txt is read as a field that ends at an unquoted comma and loses its quotes.
        const QString plain = QStringLiteral("PROVIDER=SQLOLEDB;Server=a,b;uid=sa;pwd=\"x, y\";database=password");
        SaveDBServer(plain);
        QFile f(site.dbServerPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file holds exactly one CRLF-ended line, and loading it gives back the plain text
        // unchanged.
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), 1);
        QVERIFY(!bytes.contains(','));
        QVERIFY(!bytes.contains('"'));
        LoadDBServer();
        QCOMPARE(shared::connectionString(), plain);
    }
};

// Runs the slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(tst_sharedconnection)
#include "tst_sharedconnection.moc"
