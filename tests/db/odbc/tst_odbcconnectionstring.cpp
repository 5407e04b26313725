/*
 * Tests turning a stored connection string, in OLE DB, ADO or ODBC form, into the ODBC string for
 * the driver a platform offers: FreeTDS outside Windows, with host, port, TDS options and a
 * time-out, or a Microsoft driver on Windows. Each case builds its OdbcPlatform by hand: whether
 * it is Windows, the enumerated driver names, the FreeTDS library path and, optionally, the
 * FreeTDS version. Further tests cover how one pair is braced for each FreeTDS version, reading
 * that version from the library file, the error when no driver fits, and how diagnostic records
 * become one error text.
 */
#include "db/DbError.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcDiagnostics.h"

#include <QtTest>

using namespace db;
using namespace db::odbc;

class TestOdbcConnectionString : public QObject {
    Q_OBJECT

private:
    // FreeTDS is registered by name here, so DRIVER names it rather than the library path.
    static OdbcPlatform linuxWithFreeTds() { return {false, {"SQLite3", "FreeTDS"}, "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"}; }

private Q_SLOTS:
    void translate_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QStringList>("drivers");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");

        // The library path is expected in DRIVER only in the row where FreeTDS is not registered.
        const QString lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
        const QStringList tds{"FreeTDS"};
        // Every FreeTDS result carries these options after the server and port, and Timeout=30 at
        // the end from the seconds translate() passes.
        const QString tail = QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
        const QString timeout = QStringLiteral(";Timeout=30");

        // PROVIDER is dropped; Server, uid, pwd and database become SERVER, UID, PWD and DATABASE;
        // and PORT=1433 is added because no port was given.
        QTest::newRow("stored form") << false << tds << lib
            << "PROVIDER=SQLOLEDB;Server=db1;uid=sa;pwd=secret;database=Patient_Data"
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1433" + tail + ";UID=sa;PWD=secret;DATABASE=Patient_Data" + timeout;
        // "db1,1500" is split into SERVER=db1 and PORT=1500.
        QTest::newRow("keys in any case, host,port") << false << tds << lib
            << "provider=sqloledb;SERVER=db1,1500;UID=sa;PWD=secret;DATABASE=Billing"
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1500" + tail + ";UID=sa;PWD=secret;DATABASE=Billing" + timeout;
        // A named instance gets no PORT, unlike a plain host.
        QTest::newRow("named instance") << false << tds << lib
            << "PROVIDER=SQLOLEDB;Server=db1\\SQLEXPRESS;uid=sa;pwd=secret"
            << "DRIVER={FreeTDS};SERVER=db1\\SQLEXPRESS" + tail + ";UID=sa;PWD=secret" + timeout;
        // With both an instance and a port, the instance is dropped and PORT=1500 kept.
        QTest::newRow("instance and port: the port wins") << false << tds << lib
            << "Server=db1\\SQLEXPRESS,1500;uid=sa;pwd=secret"
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1500" + tail + ";UID=sa;PWD=secret" + timeout;
        // Data Source, User ID, Password and Initial Catalog map to the same keys as the short
        // names, and Provider=SQLOLEDB.1 is dropped too.
        QTest::newRow("ADO names") << false << tds << lib
            << "Provider=SQLOLEDB.1;Data Source=db1;User ID=admin;Password=pw;Initial Catalog=Updates"
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1433" + tail + ";UID=admin;PWD=pw;DATABASE=Updates" + timeout;
        // Blank and empty passwords are braced so they survive as values: "pwd= " becomes PWD={ },
        // and "pwd=" becomes PWD={}.
        QTest::newRow("password of one blank") << false << tds << lib
            << "PROVIDER=SQLOLEDB;Server=db1;uid=sa;pwd= ;database=master"
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1433" + tail + ";UID=sa;PWD={ };DATABASE=master" + timeout;
        QTest::newRow("empty password") << false << tds << lib
            << "PROVIDER=SQLOLEDB;Server=db1;uid=sa;pwd=;database=master"
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1433" + tail + ";UID=sa;PWD={};DATABASE=master" + timeout;
        // Parsing removes the stored braces, and they come back because the value holds a
        // semicolon.
        QTest::newRow("password with semicolon, quoted in the stored form") << false << tds << lib
            << "PROVIDER=SQLOLEDB;Server=db1;uid=sa;pwd={a;b=c};database=master"
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1433" + tail + ";UID=sa;PWD={a;b=c};DATABASE=master" + timeout;
        // No FreeTDS version is set, so ODBC's form is used and the brace is doubled.
        QTest::newRow("password with closing brace") << false << tds << lib
            << "PROVIDER=SQLOLEDB;Server=db1;uid=sa;pwd=x}y;database=master"
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1433" + tail + ";UID=sa;PWD={x}}y};DATABASE=master" + timeout;
        // "tcp:" is removed and "(local)" becomes localhost, with the given port.
        QTest::newRow("(local) and tcp: prefix") << false << tds << lib
            << "Server=tcp:(local),1433;uid=sa;pwd=p"
            << "DRIVER={FreeTDS};SERVER=localhost;PORT=1433" + tail + ";UID=sa;PWD=p" + timeout;
        // "." also becomes localhost, and the instance is kept.
        QTest::newRow("dot for this machine") << false << tds << lib
            << "Server=.\\SQLEXPRESS;uid=sa;pwd=p"
            << "DRIVER={FreeTDS};SERVER=localhost\\SQLEXPRESS" + tail + ";UID=sa;PWD=p" + timeout;
        // Without a registered FreeTDS, the library path goes into DRIVER unbraced.
        QTest::newRow("FreeTDS not registered: library path") << false << QStringList{"SQLite3"} << lib
            << "Server=db1;uid=sa;pwd=p"
            << "DRIVER=" + lib + ";SERVER=db1;PORT=1433" + tail + ";UID=sa;PWD=p" + timeout;
        // Driver 18 is picked over 17 and SQL Server. TrustServerCertificate=yes is added, the
        // instance stays in SERVER, and Windows strings get no Timeout.
        QTest::newRow("Windows, driver 18, instance") << true
            << QStringList{"SQL Server", "ODBC Driver 17 for SQL Server", "ODBC Driver 18 for SQL Server"} << QString()
            << "PROVIDER=SQLOLEDB;Server=db1\\SQLEXPRESS;uid=sa;pwd=p;database=Billing"
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db1\\SQLEXPRESS;TrustServerCertificate=yes;UID=sa;PWD=p;DATABASE=Billing";
        // On Windows the port stays in SERVER behind "tcp:" instead of going into a PORT key.
        QTest::newRow("Windows, driver 17, port") << true << QStringList{"SQL Server", "ODBC Driver 17 for SQL Server"} << QString()
            << "Server=db1,1500;uid=sa;pwd=p"
            << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=tcp:db1,1500;TrustServerCertificate=yes;UID=sa;PWD=p";
        // Nothing enumerated falls back to {SQL Server}, which gets no TrustServerCertificate, as
        // in the next row.
        QTest::newRow("Windows, nothing enumerated") << true << QStringList{} << QString()
            << "Server=db1;uid=sa;pwd=p"
            << "DRIVER={SQL Server};SERVER=db1;UID=sa;PWD=p";
        // Integrated Security=SSPI becomes Trusted_Connection=yes, and no UID or PWD is written.
        QTest::newRow("Windows, integrated security") << true << QStringList{"SQL Server"} << QString()
            << "Provider=SQLOLEDB;Data Source=db1;Integrated Security=SSPI;Initial Catalog=master"
            << "DRIVER={SQL Server};SERVER=db1;Trusted_Connection=yes;DATABASE=master";
        // A string that already names a driver is kept key for key. Only the braces around SQLite3
        // go, and the blank in the path is not braced.
        QTest::newRow("ODBC form passes through") << false << tds << lib
            << "Driver={SQLite3};Database=/tmp/a b.db"
            << "Driver=SQLite3;Database=/tmp/a b.db";
    }

    void translate()
    {
        QFETCH(bool, windows);
        QFETCH(QStringList, drivers);
        QFETCH(QString, library);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        const OdbcPlatform platform{windows, drivers, library};
        // The third argument is the seconds that end up as Timeout= in FreeTDS strings.
        QCOMPARE(translateConnectionString(ConnectionString::parse(stored), platform, 30), expected);
    }

    // FreeTDS bounds commit, rollback and the switch of autocommit only by the time-out of its
    // connection string; without it a silent server holds them until TCP gives up.
    void freeTdsStringCarriesTheCommandTimeout_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored form") << false << "PROVIDER=SQLOLEDB;Server=db1;uid=sa;pwd=p" << 45
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1433;TDS_Version=7.4;ClientCharset=UTF-8;UID=sa;PWD=p;Timeout=45";
        // 0 is written as it is.
        QTest::newRow("0 waits without end") << false << "Server=db1;uid=sa;pwd=p" << 0
            << "DRIVER={FreeTDS};SERVER=db1;PORT=1433;TDS_Version=7.4;ClientCharset=UTF-8;UID=sa;PWD=p;Timeout=0";
        QTest::newRow("ODBC form naming FreeTDS") << false << "Driver={FreeTDS};Server=db1;Port=1433;UID=sa;PWD=p" << 20
            << "Driver=FreeTDS;Server=db1;Port=1433;UID=sa;PWD=p;Timeout=20";
        // A driver given as the library path counts as FreeTDS and gets the time-out too.
        QTest::newRow("ODBC form naming the library") << false << "Driver=/usr/lib/odbc/libtdsodbc.so;Server=db1" << 20
            << "Driver=/usr/lib/odbc/libtdsodbc.so;Server=db1;Timeout=20";
        // A Timeout already in the string wins over the 20 passed in.
        QTest::newRow("a Timeout of its own is kept") << false << "Driver={FreeTDS};Server=db1;Timeout=5" << 20
            << "Driver=FreeTDS;Server=db1;Timeout=5";
        QTest::newRow("another driver gets none") << false << "Driver={SQLite3};Database=a.db" << 20
            << "Driver=SQLite3;Database=a.db";
        QTest::newRow("Windows driver gets none") << true << "Server=db1;uid=sa;pwd=p" << 20
            << "DRIVER={SQL Server};SERVER=db1;UID=sa;PWD=p";
    }

    void freeTdsStringCarriesTheCommandTimeout()
    {
        QFETCH(bool, windows);
        QFETCH(QString, stored);
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        // Rows for other platforms use linuxWithFreeTds; Windows rows enumerate only "SQL Server".
        const OdbcPlatform platform = windows ? OdbcPlatform{true, {"SQL Server"}, QString()} : linuxWithFreeTds();
        QCOMPARE(translateConnectionString(ConnectionString::parse(stored), platform, seconds), expected);
    }

    // Every pair of the translated string, not only the password, is written for the
    // installed FreeTDS; and a braced value is never last, where 1.3 would keep its brace.
    void translatedForFreeTds13()
    {
        OdbcPlatform platform = linuxWithFreeTds();
        // Under 1.3 a closing brace alone needs no braces, so uid and pwd go bare, while the
        // database, holding a semicolon, is braced.
        platform.freeTdsVersion = QStringLiteral("1.3.17");
        QCOMPARE(translateConnectionString(ConnectionString::parse("Server=db1;uid=a}b;pwd=x}y;database={Bill;ing}"),
                                           platform, 30),
                 QStringLiteral("DRIVER={FreeTDS};SERVER=db1;PORT=1433;TDS_Version=7.4;ClientCharset=UTF-8;"
                                "UID=a}b;PWD=x}y;DATABASE={Bill;ing};Timeout=30"));
    }

    // FreeTDS before 1.4 takes a braced value as it stands up to the first "};": a doubled
    // brace would reach the server doubled and the login fail.
    void closingBraceReachesFreeTdsAsItReadsIt_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");   // empty: refused
        QTest::newRow("1.3: unbraced when it can be") << "1.3.17" << "x}y" << "PWD=x}y";
        QTest::newRow("1.3: equals sign, unbraced") << "1.3.17" << "a=b}" << "PWD=a=b}";
        // Braced as it stands works because the value holds no "};": FreeTDS reads "{a}b;c}" up to
        // the final "};" and gets a}b;c.
        QTest::newRow("1.3: with a semicolon, braced as it stands") << "1.3.17" << "a}b;c" << "PWD={a}b;c}";
        // Braced for the blank as "{ }}". Followed by ";", the first "};" is the last brace, so
        // FreeTDS reads " }".
        QTest::newRow("1.3: ends in a brace, leading blank") << "1.3.17" << " }" << "PWD={ }}";
        // A value opening with a brace is braced: "{x}" becomes "{{x}}".
        QTest::newRow("1.3: opens with a brace") << "1.3.17" << "{x}" << "PWD={{x}}";
        QTest::newRow("1.3: no brace, ODBC's form") << "1.3.17" << "a;b" << "PWD={a;b}";
        // Neither form works: bare, the value ends at its semicolon, and braced as "{a};b}"
        // FreeTDS stops at the first "};" and reads "a".
        QTest::newRow("1.3: \"};\" cannot be written") << "1.3.17" << "a};b" << "";
        // From 1.4 on, the closing brace is doubled as ODBC does.
        QTest::newRow("1.4: doubled") << "1.4.1" << "x}y" << "PWD={x}}y}";
        QTest::newRow("1.4: \"};\" doubled") << "1.4.27" << "a};b" << "PWD={a}};b}";
        // An empty version counts as unknown and takes ODBC's form.
        QTest::newRow("unknown version: ODBC's form") << "" << "x}y" << "PWD={x}}y}";
    }

    void closingBraceReachesFreeTdsAsItReadsIt()
    {
        QFETCH(QString, version);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // A pair that cannot be written throws. Its description must name the key but never
        // contain the password.
        try {
            const QString text = freeTdsPair("PWD", password, version);
            QVERIFY2(!expected.isEmpty(), qPrintable(text));
            QCOMPARE(text, expected);
        } catch (const DbError &e) {
            QVERIFY2(expected.isEmpty(), qPrintable(e.description()));
            QVERIFY2(!e.description().contains(password), qPrintable(e.description()));
            QVERIFY(e.description().contains("PWD"));
        }
    }

    void freeTdsVersionFromItsLibrary_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("version");
        // The explicit length keeps the bytes past the embedded nul bytes; the version comes from
        // the "freetds v" mark.
        QTest::newRow("as built") << QByteArray("\x7f" "ELF...\0freetds v1.3.17\0/etc/freetds", 31) << "1.3.17";
        // Without the mark the version is empty.
        QTest::newRow("no mark") << QByteArray("\x7f" "ELF...") << "";
    }

    void freeTdsVersionFromItsLibrary()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, version);
        QTemporaryDir dir;
        QFile f(dir.filePath("libtdsodbc.so"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QCOMPARE(freeTdsVersionOf(f.fileName()), version);
        // A file that does not exist gives an empty version, not an error.
        QCOMPARE(freeTdsVersionOf(dir.filePath("missing.so")), QString());
    }

    void noDriverIsAnError()
    {
        // Not Windows, FreeTDS not enumerated and no library path: translation must throw and name
        // FreeTDS.
        const OdbcPlatform bare{false, {"SQLite3"}, QString()};
        try {
            translateConnectionString(ConnectionString::parse("Server=db1;uid=sa;pwd=p"), bare, 30);
            QFAIL("expected DbError");
        } catch (const DbError &e) {
            QVERIFY(e.description().contains("FreeTDS"));
        }
    }

    void errorText_data()
    {
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("expected");
        // The whole run of leading bracketed prefixes is removed.
        QTest::newRow("prefixes stripped")
            << QStringList{"42S02"} << QStringList{"[unixODBC][FreeTDS][SQL Server]Invalid object name 'x'."}
            << "Invalid object name 'x'.";
        // The 01000 record is left out because an error record sits beside it.
        QTest::newRow("information left out beside an error")
            << QStringList{"01000", "42000"}
            << QStringList{"[FreeTDS][SQL Server]Changed database context to 'Billing'.",
                           "[FreeTDS][SQL Server]Incorrect syntax near 'FORM'."}
            << "Incorrect syntax near 'FORM'.";
        // The repeated 08001 message appears once; the rest are joined by a newline in record
        // order.
        QTest::newRow("several errors, one per line, repeats dropped")
            << QStringList{"08S01", "08001", "08001"}
            << QStringList{"[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist",
                           "[FreeTDS][SQL Server]Unable to connect to data source",
                           "[FreeTDS][SQL Server]Unable to connect to data source"}
            << "Unable to connect: Adaptive Server is unavailable or does not exist\nUnable to connect to data source";
        // With only 01000 records, they are kept, so the text does not come out empty.
        QTest::newRow("only information: kept") << QStringList{"01000"} << QStringList{"[x]note"} << "note";
        // Only leading prefixes are stripped; "[t]" inside the message stays.
        QTest::newRow("brackets inside the text stay")
            << QStringList{"42S02"} << QStringList{"[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Invalid object name 'db.[t]'."}
            << "Invalid object name 'db.[t]'.";
    }

    void errorText()
    {
        QFETCH(QStringList, states);
        QFETCH(QStringList, messages);
        QFETCH(QString, expected);
        QList<DiagRecord> records;
        // Prefixes are stripped per record before errorText joins them.
        for (qsizetype i = 0; i < states.size(); ++i)
            records << DiagRecord{states.at(i), 0, stripPrefixes(messages.at(i))};
        QCOMPARE(odbc::errorText(records), expected);
    }
};

QTEST_GUILESS_MAIN(TestOdbcConnectionString)
#include "tst_odbcconnectionstring.moc"
