/*
 * Tests the db-update --status command. Each case fills a fixture's local script store and update
 * server, then runs the command through runDbUpdateCommand with its output captured into strings.
 * It checks the exit code and the report lines, and that the run marked nothing and left the
 * database version alone. The status helper resets shared state and the program folder around
 * every run, so consecutive runs in one test do not see each other's connections.
 */
#include "DbUpdateFixture.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "dbupdate/DbUpdateCommands.h"
#include "dbupdate/DoUpdate.h"
#include "dbupdate/UpdateServerConn.h"
#include "dbupdate/UpdateStatus.h"
#include "platform/ProgramFolder.h"

#include <QTest>

// db-update --status: the state of the scripts, read without changing anything.
class tst_dbupdate_status : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

    // Runs --status followed by the extra arguments. Standard output and error text are joined
    // into *printed, so callers search a single string. Closing the update server connection and
    // resetting shared state afterwards lets the next call start from scratch.
    static int status(DbUpdateFixture &fx, const QStringList &extra, QString *printed)
    {
        shared::resetSharedStateForTests();
        platform::setProgramFolder(fx.siteFolder());
        // Points the saved database server at the fixture's embedded site folder, so the command
        // reads the fixture's Build_File store.
        SaveDBServer(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=Build_File").arg(fx.siteFolder()));
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const int rc = runDbUpdateCommand(QStringList{QStringLiteral("--status")} + extra, out, err);
        out.flush();
        *printed = outText + errText;
        UpdateServerConn().close();
        shared::resetSharedStateForTests();
        platform::setProgramFolder(QString());
        return rc;
    }

private Q_SLOTS:
    // Keeps every settings::write in these tests inside a temporary root that lives as long as the
    // test object.
    void initTestCase() { settings::setSettingsRoot(m_settings.path()); }

    void exitStatusAndReport_data()
    {
        // The local store entry "3:0:-", for example, is version 3 with RunStatus 0 and a NULL
        // Success.
        QTest::addColumn<QStringList>("local");     // version:RunStatus:Success, "-" for NULL
        QTest::addColumn<int>("rc");
        QTest::addColumn<QStringList>("tsvLines");

        // Exit codes as the rows show them: 0 when nothing is pending, failed, interrupted or
        // newer; 2 for pending scripts or newer server scripts; 1 for any failed or interrupted
        // script, which wins over pending. The server holds three scripts, so local 1 and 2 leave
        // one newer.
        QTest::newRow("everything ran, a newer script on the server") << QStringList{"1:1:1", "2:1:1"} << 2
                                        << QStringList{"newest_local\t2", "pending\t0", "failed\t0", "server_newer\t1"};
        QTest::newRow("everything ran, nothing newer") << QStringList{"1:1:1", "2:1:1", "3:1:1"} << 0
                                                       << QStringList{"pending\t0", "failed\t0", "interrupted\t0", "server_newer\t0"};
        // Both a NULL RunStatus and RunStatus 0 count as pending, so versions 2 and 3 give pending
        // 2. Local version 3 leaves nothing newer on the server.
        QTest::newRow("pending") << QStringList{"1:1:1", "2:-:-", "3:0:-"} << 2
                                 << QStringList{"pending\t2", "failed\t0", "script\t2\tpending\ttest", "server_newer\t0"};
        QTest::newRow("failed beats pending") << QStringList{"1:1:0", "2:-:-"} << 1
                                              << QStringList{"failed\t1", "script\t1\tfailed\ttest", "pending\t1"};
        // RunStatus 1 with a NULL Success is reported as interrupted, not failed.
        QTest::newRow("started, never finished") << QStringList{"1:1:-"} << 1
                                                 << QStringList{"failed\t0", "interrupted\t1", "script\t1\tinterrupted\ttest"};
        QTest::newRow("failed beside interrupted") << QStringList{"1:1:0", "2:1:-", "3:1:1"} << 1
                                                   << QStringList{"failed\t1", "interrupted\t1", "script\t1\tfailed\ttest",
                                                                  "script\t2\tinterrupted\ttest"};
        // With no local rows, newest_local is blank and all three server scripts count as newer.
        QTest::newRow("empty store, scripts on the server") << QStringList{} << 2
                                                            << QStringList{"newest_local\t", "dbversion\t7", "server_newer\t3"};
    }

    void exitStatusAndReport()
    {
        QFETCH(QStringList, local);
        QFETCH(int, rc);
        QFETCH(QStringList, tsvLines);
        // The fixture's database version 7 is what both report forms must print, and it must still
        // be 7 after the run.
        DbUpdateFixture fx(7);
        for (const QString &entry : local) {
            const QStringList f = entry.split(u':');
            auto value = [](const QString &t) { return t == u"-" ? QVariant() : QVariant(t.toInt()); };
            fx.addLocalScript(f.at(0), QStringLiteral("SELECT 1"), value(f.at(1)), value(f.at(2)));
        }
        for (int i = 0; i < 3; ++i)
            fx.addServerScript(QStringLiteral("SELECT 1"));
        settings::write(settings::UpdateServer, fx.serverHost());

        // Counts the scripts marked as run beforehand, to prove that --status marks none.
        const QString before = fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates WHERE RunStatus = 1")).toString();
        QString printed;
        QCOMPARE(status(fx, {QStringLiteral("--tsv")}, &printed), rc);
        const QStringList lines = printed.split(u'\n');
        for (const QString &line : tsvLines)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + printed));
        // Nothing was run or marked.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates WHERE RunStatus = 1")).toString(), before);
        QCOMPARE(fx.dbversion().toInt(), 7);

        // The same state without --tsv gives the human report, with the same exit code.
        QCOMPARE(status(fx, {}, &printed), rc);
        QVERIFY2(printed.startsWith(QStringLiteral("Database version: 7\n")), qPrintable(printed));
        // Settings persist across test functions, so the default update server is written back.
        settings::write(settings::UpdateServer, settings::DefaultUpdateServer);
    }

    // The runner leaves a failed run apart from an interrupted one, and the report says which.
    void runnerMarksAFailedRun()
    {
        DbUpdateFixture fx(1);
        fx.addLocalScript(QStringLiteral("1"), QStringLiteral("SELECT * FROM Build_File.dbo.tbNowhere"));
        fx.addLocalScript(QStringLiteral("2"), QStringLiteral("SELECT 2"), 1);   // its process was killed
        DoUpdate runner(fx.env);
        // Running script 1 hits a missing table, so cmdRunUpdate fails and the row's Success
        // becomes 0.
        runner.Mode = 1;
        runner.fields.version = QStringLiteral("1");
        runner.fields.script = QStringLiteral("SELECT * FROM Build_File.dbo.tbNowhere");
        QVERIFY(!runner.cmdRunUpdate(0));
        QCOMPARE(fx.localStatus(QStringLiteral("1"), "Success").toString(), QStringLiteral("0"));
        QString printed;
        // The update server path does not exist, so the report rests on the local store alone. The
        // failed script gives exit 1.
        QCOMPARE(status(fx, {QStringLiteral("--update-server"), QStringLiteral("embedded:") + fx.siteFolder() + QStringLiteral("/nowhere")},
                        &printed),
                 1);
        QVERIFY2(printed.contains(QStringLiteral("Failed scripts (ran, ended with an error): 1\n  1 (failed) test\n")), qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("Interrupted scripts (started, never finished): 1\n  2 (interrupted) test\n")),
                 qPrintable(printed));
    }

    // A server that cannot be reached changes neither the exit code nor the counts; the report
    // only says it was not read.
    void unreachableServerIsSaidNotCounted()
    {
        DbUpdateFixture fx(1);
        fx.addLocalScript(QStringLiteral("1"), QStringLiteral("SELECT 1"), 1, 1);
        QString printed;
        QCOMPARE(status(fx, {QStringLiteral("--update-server"), QStringLiteral("embedded:") + fx.siteFolder() + QStringLiteral("/nowhere")},
                        &printed),
                 0);
        QVERIFY2(printed.contains(QStringLiteral("Update server: not read (")), qPrintable(printed));
    }
};

QTEST_MAIN(tst_dbupdate_status)
#include "tst_dbupdate_status.moc"
