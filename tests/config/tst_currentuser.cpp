/*
 * Tests the current-user component end to end: each test builds a fresh instance through the
 * object factory and drives it only through its public calls. Tests that touch the program folder,
 * dialogs or shared connection build a SiteFixture, which sets all three up in its constructor and
 * resets them in its destructor. Sign-in tests queue answers in a ScriptedPrompt and install it
 * with setSignInPrompt only around ShowMain. They then compare the connected flag, the problem
 * texts the prompt received and the dialog texts. Tests that need a real database call
 * REQUIRE_EMBEDDED_ENGINE, so a build without the engine skips them instead of failing.
 */
#include "SiteFixture.h"

#include "config/ConfigError.h"
#include "config/CurrentUser.h"
#include "config/ObjectFactory.h"
#include "config/SignIn.h"

#include <QRegularExpression>
#include <QTest>

// The current-user component: creation by identifier, Crypt, the sign-in against the
// password table, the radiology revenue list and the update hand-over.
class tst_currentuser : public QObject {
    Q_OBJECT

    struct ScriptedPrompt : SignInPrompt {
        // Consumed front first, one per askCredentials call; std::nullopt stands for the user
        // cancelling the prompt.
        QList<std::optional<SignInCredentials>> answers;
        QStringList problems;
        std::optional<SignInCredentials> askCredentials(const QString &problem) override
        {
            // Every call is recorded, so a test can check both how often the component asked and
            // which problem text it showed each time; the data below expects an empty text on the
            // first ask.
            problems.append(problem);
            // An exhausted queue answers as a cancel, so a component that asks more often than
            // scripted stops instead of looping.
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        }
    };

    static std::shared_ptr<clsCurrentUser> newUser()
    {
        return createObjectAs<clsCurrentUser>(QStringLiteral("Norvix_User.clsCurrentUser"));
    }

    // A password database with the administrator account the admin window writes.
    static void createPasswordTable(db::Connection &c)
    {
        // The table is named with the Password.. prefix while the test connection is opened on the
        // database named password.
        c.execute(QStringLiteral("CREATE TABLE Password..tbPasswordMaster (EmployeeID varchar(10), LastName varchar(50), Password varchar(20))"));
        c.execute(QStringLiteral("INSERT INTO Password..tbPasswordMaster (EmployeeID,LastName,Password) VALUES ('8', 'test', '7DA2')"));
        // The doubled quote stores O'Neil, and the password holds a blank, for the row in
        // signIn_data that checks neither breaks the lookup.
        c.execute(QStringLiteral("INSERT INTO Password..tbPasswordMaster (EmployeeID,LastName,Password) VALUES ('O''Neil', 'x', 'p w')"));
    }

private Q_SLOTS:
    void createdByItsIdentifier()
    {
        QVERIFY(newUser());
        // The identifier differs only in letter case and createObject returns a base pointer, so
        // the cast checks that lookup ignores case and still yields this type.
        QVERIFY(std::dynamic_pointer_cast<clsCurrentUser>(createObject(QStringLiteral("norvix_user.CLSCURRENTUSER"))));
    }

    void unknownIdentifierFailsClearly()
    {
        try {
            // Reaching the next line means an unknown identifier produced an object instead of a
            // ConfigError.
            createObject(QStringLiteral("Norvix_User.clsNoSuch"));
            QFAIL("created an unknown component");
        } catch (const ConfigError &e) {
            QVERIFY(e.description().contains(QStringLiteral("Norvix_User.clsNoSuch")));
        }
    }

    // The rows hold what list input would split, trim or mangle: commas, quotes, blanks, line
    // breaks, non-ASCII text including a character outside the BMP, and one long value.
    void cryptRoundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("connection string") << "PROVIDER=SQLOLEDB;Server=10.0.0.5;uid=sa;pwd= ;database=password";
        QTest::newRow("empty") << "";
        QTest::newRow("commas") << "a,b,,c,";
        QTest::newRow("quotes") << "pwd=\"it's\";x='1'";
        QTest::newRow("non-ASCII") << "Jos\u00e9 \u00d1and\u00fa \u6771\u4eac \U0001F600";
        QTest::newRow("line breaks and blanks") << "  one\r\ntwo\n\tthree  ";
        QTest::newRow("long") << QString(5000, u'x') + QStringLiteral(",end");
    }

    void cryptRoundTrip()
    {
        QFETCH(QString, plain);
        const auto user = newUser();
        const QString line = user->Crypt(QStringLiteral("E"), plain);
        // One line that list input reads back whole: no comma, quote, blank or line break.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9._-]+$")).match(line).hasMatch(), qPrintable(line));
        QCOMPARE(user->Crypt(QStringLiteral("D"), line), plain);
        // A fresh nonce each time, and another instance deciphers it too.
        const QString again = user->Crypt(QStringLiteral("E"), plain);
        QVERIFY(again != line);
        QCOMPARE(newUser()->Crypt(QStringLiteral("D"), again), plain);
    }

    void cryptRejectsAlteredOrForeignLines_data()
    {
        QTest::addColumn<QString>("line");
        // A single valid enciphered line is made while the data is built, and each row damages a
        // copy of it in one way.
        const QString good = newUser()->Crypt(QStringLiteral("E"), QStringLiteral("PROVIDER=SQLOLEDB;Server=x"));
        auto flipped = [&good](qsizetype at) {
            QString s = good;
            // Choosing B when the character is already A, and A otherwise, guarantees the
            // character really changes.
            s[at] = s.at(at) == u'A' ? u'B' : u'A';
            return s;
        };
        QTest::newRow("character in the middle changed") << flipped(good.size() / 2);
        QTest::newRow("last character changed") << flipped(good.size() - 1);
        // Index 4 is the first character after the four-character prefix that the "without its
        // prefix" row removes and the "other version prefix" row replaces.
        QTest::newRow("first data character changed") << flipped(4);
        QTest::newRow("cut short") << good.left(good.size() - 3);
        QTest::newRow("one character more") << good + u'A';
        QTest::newRow("without its prefix") << good.mid(4);
        QTest::newRow("other version prefix") << QStringLiteral("NX2.") + good.mid(4);
        QTest::newRow("plain text") << "PROVIDER=SQLOLEDB;Server=x";
        QTest::newRow("empty") << "";
        // The prefix is right, but the rest holds characters outside the base64 alphabet.
        QTest::newRow("not base64") << "NX1.@@@@";
    }

    void cryptRejectsAlteredOrForeignLines()
    {
        QFETCH(QString, line);
        try {
            newUser()->Crypt(QStringLiteral("D"), line);
            QFAIL("an altered line was accepted");
        } catch (const ConfigError &e) {
            // Every kind of damage must produce exactly this one message, so callers cannot tell
            // the failures apart.
            QCOMPARE(e.description(), QStringLiteral("The enciphered text is damaged or was not made by this program."));
        }
    }

    void cryptUnknownMode()
    {
        // Any mode other than E or D throws; the lower-case e and d calls below show the mode
        // letter ignores case.
        QVERIFY_THROWS_EXCEPTION(ConfigError, newUser()->Crypt(QStringLiteral("X"), QStringLiteral("a")));
        const QString line = newUser()->Crypt(QStringLiteral("e"), QStringLiteral("a"));
        QCOMPARE(newUser()->Crypt(QStringLiteral("d"), line), QStringLiteral("a"));
    }

    void signIn_data()
    {
        QTest::addColumn<QStringList>("tries");   // "user|password", or "cancel"
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("boxes");
        const QString wrong = QStringLiteral("Wrong user name or password.");
        QTest::newRow("right at once") << QStringList{"8|7DA2"} << true << QStringList{""} << QStringList{};
        // The lower-case password is rejected, so the password comparison is case-sensitive, while
        // a user name with blanks around it is still accepted.
        QTest::newRow("wrong, then right") << QStringList{"8|7da2", " 8 |7DA2"} << true << QStringList{"", wrong} << QStringList{};
        QTest::newRow("quote in the user name") << QStringList{"O'Neil|p w"} << true << QStringList{""} << QStringList{};
        QTest::newRow("unknown user, then cancel") << QStringList{"9|7DA2", "cancel"} << false << QStringList{"", wrong} << QStringList{};
        QTest::newRow("cancel") << QStringList{"cancel"} << false << QStringList{""} << QStringList{};
        // After the third wrong answer the prompt is not asked a fourth time, and a single failure
        // box is shown instead.
        QTest::newRow("three wrong")
            << QStringList{"8|a", "8|b", "8|c"} << false << QStringList{"", wrong, wrong} << QStringList{"Sign-in failed."};
    }

    void signIn()
    {
        QFETCH(QStringList, tries);
        QFETCH(bool, connected);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, boxes);
        REQUIRE_EMBEDDED_ENGINE();

        SiteFixture site;
        site.createDatabase(QStringLiteral("password"));
        db::Connection c;
        c.open(site.connectionString());
        createPasswordTable(c);

        ScriptedPrompt prompt;
        for (const QString &t : tries)
            prompt.answers.append(t == u"cancel" ? std::nullopt
                                                 : std::optional(SignInCredentials{t.section(u'|', 0, 0), t.section(u'|', 1)}));
        // The prompt is cleared again right after ShowMain, so no later test sees a pointer to
        // this stack object.
        setSignInPrompt(&prompt);
        const auto user = newUser();
        user->setPasswordDeptCode(QStringLiteral("18"));
        user->setexepath(site.folder());
        // The component gets its connection directly here, unlike signInUsesTheSharedConnection,
        // which gives it none.
        user->setSQLConnection(&c);
        user->ShowMain();
        setSignInPrompt(nullptr);

        QCOMPARE(user->Connected(), connected);
        QCOMPARE(prompt.problems, problems);
        QCOMPARE(site.dialogs.texts(), boxes);
    }

    void signInUsesTheSharedConnection()
    {
        REQUIRE_EMBEDDED_ENGINE();
        SiteFixture site;
        site.createDatabase(QStringLiteral("password"));
        SaveDBServer(site.connectionString());
        OpenDB();
        QVERIFY(shared::isConnected());
        // The password table is written through the shared connection, the same one the component
        // must find by itself.
        createPasswordTable(shared::connection());

        ScriptedPrompt prompt;
        prompt.answers.append(SignInCredentials{QStringLiteral("8"), QStringLiteral("7DA2")});
        setSignInPrompt(&prompt);
        const auto user = newUser();
        // Neither setSQLConnection nor setexepath is called, so ShowMain has to use the shared
        // connection that OpenDB opened.
        user->ShowMain();
        setSignInPrompt(nullptr);
        QVERIFY(user->Connected());
        // The employee ID comes from the matched row of the password table.
        QCOMPARE(user->employeeId(), QStringLiteral("8"));
    }

    void signInWithoutAPromptOrDatabase()
    {
        SiteFixture site;
        const auto user = newUser();
        // With no prompt installed, ShowMain shows one box and reports not connected, without
        // touching the database.
        user->ShowMain();
        QVERIFY(!user->Connected());
        QCOMPARE(site.dialogs.texts(), QStringList{QStringLiteral("Sign-in is not available without the console window.")});

        // With a prompt but no DBServer.txt: OpenDB's two boxes, then the component's own.
        ScriptedPrompt prompt;
        setSignInPrompt(&prompt);
        user->ShowMain();
        setSignInPrompt(nullptr);
        QVERIFY(!user->Connected());
        // A missing database is detected before the prompt is ever asked.
        QVERIFY(prompt.problems.isEmpty());
        // Dialog texts add up over the whole test, so mid(1) skips the box from the first ShowMain
        // call.
        QCOMPARE(site.dialogs.texts().mid(1),
                 (QStringList{QStringLiteral("File not found ") + site.dbServerPath(), QStringLiteral("no database specified."),
                              QStringLiteral("Sign-in needs the database, which is not connected.")}));
    }

    void radiologyRevenues()
    {
        REQUIRE_EMBEDDED_ENGINE();
        SiteFixture site;
        site.createDatabase(QStringLiteral("radiology"));
        db::Connection c;
        c.open(site.connectionString(QStringLiteral("radiology")));
        // Columns in another order than the list gives them.
        c.execute(QStringLiteral("CREATE TABLE RADIOLOGY..tbRadiologyRevenues (Status varchar(1), RequestTable varchar(50), "
                                 "Description varchar(50), ResultTable varchar(50), RevenueID varchar(2))"));
        c.execute(QStringLiteral("INSERT INTO RADIOLOGY..tbRadiologyRevenues VALUES ('A', 'tbXRRequest', NULL, 'tbXRResult', 'XR')"));
        c.execute(QStringLiteral("INSERT INTO RADIOLOGY..tbRadiologyRevenues VALUES ('A', 'tbCTRequest', 'CT Scan', 'tbCTResult', 'CT')"));

        const auto user = newUser();
        user->setSQLConnection(&c);
        const auto classes = user->NORVIXClasses();
        // A size of -1 means no revenues have been loaded yet.
        QCOMPARE(classes->tbRadiologyrevenuesSize(), -1);   // nothing loaded yet
        classes->LoadRevenues();
        // Two rows give 1, because the size is the last row index.
        QCOMPARE(classes->tbRadiologyrevenuesSize(), 1);    // walked "for i = 0 to size"
        // Row 0 is CT although XR was inserted first, and columns 0 to 3 come back as RevenueID,
        // ResultTable, RequestTable and Description whatever the table's column order.
        QCOMPARE(classes->GetRadiologyRevenue(0, 0), QStringLiteral("CT"));
        QCOMPARE(classes->GetRadiologyRevenue(0, 1), QStringLiteral("tbCTResult"));
        QCOMPARE(classes->GetRadiologyRevenue(0, 2), QStringLiteral("tbCTRequest"));
        QCOMPARE(classes->GetRadiologyRevenue(0, 3), QStringLiteral("CT Scan"));
        QCOMPARE(classes->GetRadiologyRevenue(1, 2), QStringLiteral("tbXRRequest"));
        // The NULL description reads back as a null QString.
        QCOMPARE(classes->GetRadiologyRevenue(1, 3), QString());
        // Row 2 and column 4 are both one past the last valid index, and either one throws.
        QVERIFY_THROWS_EXCEPTION(ConfigError, classes->GetRadiologyRevenue(2, 0));
        QVERIFY_THROWS_EXCEPTION(ConfigError, classes->GetRadiologyRevenue(0, 4));
    }

    void getUpdatesHandsOver()
    {
        SiteFixture site;
        const auto user = newUser();
        // Without a handler, GetUpdates only shows one box saying updates are not available.
        user->GetUpdates(site.folder(), QStringLiteral("1Rodedaduro Studio"), QStringLiteral("NORVIX Management Studio.exe"), true);
        QCOMPARE(site.dialogs.texts().size(), 1);
        QVERIFY(site.dialogs.texts().first().contains(QStringLiteral("not available")));

        QStringList call;
        // The restart flag is recorded as text, so the whole call compares as a single string
        // list.
        clsCurrentUser::setUpdatesHandler([&call](const QString &folder, const QString &sub, const QString &exe, bool restart) {
            call = {folder, sub, exe, restart ? QStringLiteral("True") : QStringLiteral("False")};
        });
        user->GetUpdates(site.folder(), QStringLiteral("1Rodedaduro Studio"), QStringLiteral("NORVIX Management Studio.exe"), true);
        // The handler is static, so it is reset before any other test runs.
        clsCurrentUser::setUpdatesHandler(nullptr);
        QCOMPARE(call, (QStringList{site.folder(), QStringLiteral("1Rodedaduro Studio"),
                                    QStringLiteral("NORVIX Management Studio.exe"), QStringLiteral("True")}));
        // Still one box: with a handler installed, GetUpdates passes its four arguments on
        // unchanged and shows nothing.
        QCOMPARE(site.dialogs.texts().size(), 1);
    }
};

// Runs without a GUI application; the fixture's scripted dialogs capture every box.
QTEST_GUILESS_MAIN(tst_currentuser)
#include "tst_currentuser.moc"
