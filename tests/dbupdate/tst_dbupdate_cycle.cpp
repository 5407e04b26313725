/*
 * Runs UpdateDB's automatic update cycle against a DbUpdateFixture that holds a local site
 * database and an update server, then checks the counts each listing logged, the resulting
 * dbversion, the DBUpdates flags and the log. Every test reads one settable clock, installed once
 * in initTestCase, so both the nightly timer and the "last month" start date come from fixed
 * instants. A test that moves the clock leaves it where it set it, so the tests after it see that
 * time. The helpers seed matching server and local scripts and collect the "updates: " counts from
 * the log. The headless tests drive runDbUpdateCommand on shared state that is reset before and
 * after each row, and the last test starts the built program as a separate process.
 */
#include "DbUpdateFixture.h"

#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "dbupdate/DbUpdateCommands.h"
#include "db/SampleHospital.h"
#include "dbupdate/UpdateDB.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>

namespace {

// Counts cycles: each one starts by resetting the filter boxes.
struct CountingView : UpdateDBView {
    // Stays zero until the first cycle; timerOncePerNight compares it after every tick to see
    // whether that tick started a cycle.
    int cycles = 0;
    void filtersChanged() override { ++cycles; }
};

QString lastMonth()
{
    // Counts back 30 days from the installed clock and formats month first. With the initTestCase
    // time of 12 Dec 2026 this gives "11/12/2026".
    return platform::clock().now().date().addDays(-30).toString(QStringLiteral("MM/dd/yyyy"));
}

// The site has copied and run server scripts 1..`copied`; the server holds 1..`total`. Each
// script adds its number to Build_File..tbApplied.
void catchUpSite(DbUpdateFixture &fx, int copied, int total)
{
    // The table must exist before any script runs, because every script inserts into it. Its row
    // count then tells scripts that really ran apart from rows that were only marked. With copied
    // 100 and total 145 it ends with 45 rows.
    fx.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.tbApplied (n int)"));
    for (int i = 1; i <= total; ++i) {
        // Each script ends with a GO line, so it forms its own batch.
        const QString script = QStringLiteral("INSERT INTO Build_File.dbo.tbApplied VALUES (%1)\r\nGO\r\n").arg(i);
        fx.addServerScript(script);
        // Only scripts 1..copied also get a local row, passed with the two "1" flags. The tests
        // expect those scripts not to run again: tbApplied gains only the server-only ones.
        if (i <= copied)
            fx.addLocalScript(QString::number(i), script, "1", "1");
    }
}

QStringList fetchCounts(const QStringList &log)
{
    // Keeps the log's order, so the list holds one count per listing pass.
    QStringList counts;
    for (const QString &l : log)
        if (l.startsWith(QLatin1String("updates: ")))
            counts << l.mid(9);
    return counts;
}

} // namespace

class tst_dbupdate_cycle : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    // Installed as the process clock in initTestCase and unhooked in cleanupTestCase, before this
    // object goes away.
    platform::SettableClock m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        settings::setSettingsRoot(m_settings.path());
        m_clock.set(QDateTime(QDate(2026, 12, 12), QTime(2, 0, 5)));
        platform::setClock(&m_clock);
    }
    void cleanupTestCase() { platform::setClock(nullptr); }

    // 100 run locally, 101..145 on the server, server grid empty at the start: four passes.
    void catchUpInFourPasses()
    {
        DbUpdateFixture fx(100);
        catchUpSite(fx, 100, 145);
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.filters.startDate = lastMonth();
        job.AutoUpdateCycle();

        // The counts add up to the 45 server-only scripts, 20 + 20 + 5, after a first listing that
        // found none.
        QCOMPARE(fetchCounts(fx.log), (QStringList{"0", "20", "20", "5"}));
        QCOMPARE(fx.dbversion().toInt(), 145);
        // 45 rows show that only scripts 101..145 ran; the first 100 were not executed again.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbApplied")).toInt(), 45);
        // All 145 rows end marked successful, the 100 seeded ones and the 45 fetched ones.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates WHERE Success = '1'")).toInt(), 145);
        // Nothing is left to fetch, so the server grid is empty when the cycle ends.
        QCOMPARE(job.grid[1].rowCount(), 0);
        QCOMPARE(job.lastVer[0], QStringLiteral("145"));
        QVERIFY(!job.cycleRunning());
        QVERIFY(!job.workIncomplete());
        QVERIFY(fx.dialogs.shown.isEmpty());
    }

    // Rows left in the server grid by a "Show All" listing are old scripts: copying them does
    // not raise the newest local version, yet the fresh listing after them must still be run.
    void staleServerGridAtStart()
    {
        DbUpdateFixture fx(20);
        catchUpSite(fx, 20, 25);
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.filters.startDate = lastMonth();
        job.filters.showAll = true;
        // With showAll the listing starts from the oldest script, so the first row is version 1
        // rather than 21.
        QVERIFY(job.ListUpdates(1));
        QCOMPARE(job.grid[1].cell(0, 0), QStringLiteral("1"));
        job.AutoUpdateCycle();

        // Two listings and no "stopped" line, even though copying the stale rows left the newest
        // version at 20 for a while.
        QCOMPARE(fetchCounts(fx.log), (QStringList{"20", "5"}));
        QVERIFY(fx.logged(QStringLiteral("Automatic update stopped")).isEmpty());
        QCOMPARE(fx.dbversion().toInt(), 25);
        // Only 21..25 ran, because 1..20 already had local rows.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbApplied")).toInt(), 5);
        QVERIFY(!job.workIncomplete());
    }

    // Copies that never raise the newest local version end the cycle with the reason.
    void cycleEndsWhenCopiesDoNotAdvance()
    {
        DbUpdateFixture fx(0);
        fx.local.execute(QStringLiteral("DROP TABLE Build_File.dbo.DBUpdates"));
        fx.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.DBUpdates (ID bigint IDENTITY (1, 1) NOT NULL, Version varchar(88), "
                                        "DateTime datetime, TYPE varchar(50), Script text, RunStatus varchar(1), Success varchar(1))"));
        // Three scripts with no GO line, versions 1 to 3 on the server.
        for (int i = 0; i < 3; ++i)
            fx.addServerScript(QStringLiteral("SELECT %1").arg(i));
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.AutoUpdateCycle();

        // The cycle lists once more after the copies and then gives up, instead of fetching the
        // same scripts again.
        QCOMPARE(fetchCounts(fx.log), (QStringList{"0", "3"}));
        // Script 1 is fetched exactly once, so the cycle did not loop over the same rows.
        QCOMPARE(fx.log.count(QStringLiteral("Getting update: 1 ")), 1);
        QVERIFY(fx.log.last().startsWith(QStringLiteral("Automatic update stopped: 3 scripts were fetched but the newest local version stayed at 0")));
        // Still true because nothing was run.
        QVERIFY(job.workIncomplete());
    }

    void stopEndsTheCycle()
    {
        DbUpdateFixture fx(0);
        catchUpSite(fx, 0, 30);
        // The yield hook reaches the job through this pointer, which is only filled once the job
        // exists.
        UpdateDB *running = nullptr;
        int yields = 0;
        // The fifth yield is the first row of the second pass's fetch: Stop pressed there.
        fx.env.yield = [&] { if (++yields == 5) running->StopRequested = true; };
        UpdateDB job(fx.env);
        running = &job;
        job.updateServer = fx.serverHost();
        job.AutoUpdateCycle();
        // The fetch stopped after its first copy; nothing was run, nothing listed again.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates")).toInt(), 1);
        // An empty RunStatus means the copied script was never run.
        QCOMPARE(fx.localStatus("1", "RunStatus").toString(), QString());
        QCOMPARE(fx.log.count(QStringLiteral("Update complete.")), 1);   // the first pass only
        QVERIFY(fx.logged(QStringLiteral("Automatic update stopped")).isEmpty());   // stopped by hand, not stuck
        QVERIFY(!job.cycleRunning());
    }

    // tmrAutoUpdate: once in the 02:00 hour, armed again from 03:00.
    void timerOncePerNight()
    {
        DbUpdateFixture fx;
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        CountingView view;
        job.view = &view;

        const QDate day(2026, 12, 12);
        // Trace: ticks before 02:00 do nothing; 02:00:05 starts one cycle and sets AutoUpdateDone;
        // later ticks in the same hour start nothing; from 03:00:00 the flag is cleared with no
        // cycle; 02:00:05 the next day runs the second cycle.
        const struct { QDate date; QTime time; int cycles; bool done; } ticks[] = {
            {day, QTime(1, 59, 0), 0, false},   {day, QTime(1, 59, 55), 0, false}, {day, QTime(2, 0, 5), 1, true},
            {day, QTime(2, 0, 10), 1, true},    {day, QTime(2, 59, 59), 1, true},  {day, QTime(3, 0, 0), 1, false},
            {day, QTime(3, 0, 5), 1, false},    {day.addDays(1), QTime(2, 0, 5), 2, true},
        };
        for (const auto &t : ticks) {
            m_clock.set(QDateTime(t.date, t.time));
            job.tmrAutoUpdateTick();
            QCOMPARE(view.cycles, t.cycles);
            QCOMPARE(job.AutoUpdateDone, t.done);
        }
    }

    // A tick that arrives while the cycle yields starts nothing.
    void tickDuringCycle()
    {
        DbUpdateFixture fx;
        catchUpSite(fx, 0, 3);
        UpdateDB *running = nullptr;
        int ticks = 0;
        // Every yield inside the cycle fires another timer tick on the same job, which tests
        // re-entry.
        fx.env.yield = [&] { ++ticks; running->tmrAutoUpdateTick(); };
        UpdateDB job(fx.env);
        running = &job;
        job.updateServer = fx.serverHost();
        job.filters.startDate = lastMonth();
        CountingView view;
        job.view = &view;
        // Inside the 02:00 hour, so the first tick below starts the cycle.
        m_clock.set(QDateTime(QDate(2026, 12, 12), QTime(2, 0, 5)));
        job.tmrAutoUpdateTick();
        // Proves the re-entrant ticks really happened during the cycle.
        QVERIFY(ticks > 0);
        // Still one cycle, so none of the ticks fired during yields started another.
        QCOMPARE(view.cycles, 1);
        QVERIFY(job.AutoUpdateDone);
        QCOMPARE(fx.dbversion().toInt(), 3);
    }

    // The sample hospital: 5 and 6 copied but pending, 7 to 9 new on the update server (the
    // site and its update server in one folder, as the demo site has them).
    void sampleHospital()
    {
        QTemporaryDir dir;
        db::createSampleHospital(dir.path());
        DbUpdateFixture fx;
        fx.local.close();
        // The local connection is reopened on the sample database. The fixture's server is closed
        // because updateServer now points at the same folder.
        fx.local.open(db::embeddedConnectionString(dir.path(), QStringLiteral("Build_File")));
        fx.server.close();
        UpdateDB job(fx.env);
        job.updateServer = QStringLiteral("embedded:") + dir.path();
        job.filters.startDate = lastMonth();
        job.AutoUpdateCycle();

        // No listing count before the copy, then scripts 7 to 9.
        QCOMPARE(fetchCounts(fx.log), (QStringList{"0", "3"}));
        QCOMPARE(fx.dbversion().toInt(), 9);
        QCOMPARE(job.lastVer[0], QStringLiteral("9"));
        const db::Recordset rs = fx.local.openRecordset(
            QStringLiteral("SELECT Version, RunStatus, Success FROM Build_File.dbo.DBUpdates ORDER BY ID"));
        QStringList status;
        for (db::Recordset r = rs; !r.eof(); r.moveNext())
            status << r.field(0).toString() + u':' + r.field(1).toString() + r.field(2).toString();
        QCOMPARE(status, (QStringList{"1:11", "2:11", "3:11", "4:11", "5:11", "6:11", "7:11", "8:11", "9:11"}));
        // Script 9 ran in Laboratory through its USE batch.
        QVERIFY(fx.logged(QStringLiteral("Executing update script. VER:9  USE [Laboratory]")).size() == 1);
        QVERIFY(fx.dialogs.shown.isEmpty());
    }

    // norvix-studio db-update: one cycle on the shared connection, the log on stdout.
    void headless_data()
    {
        QTest::addColumn<QString>("server");     // "fixture", "setting", "nowhere"
        QTest::addColumn<QString>("script");
        // The rows use 0 for success, 1 when a script or the run loop fails, and 3 when the update
        // server cannot be reached.
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("dbversionColumn");

        QTest::newRow("up to date") << "fixture" << "INSERT INTO Build_File.dbo.tbHeadless VALUES (1)" << 0 << "Update complete." << true;
        QTest::newRow("host from the setting") << "setting" << "INSERT INTO Build_File.dbo.tbHeadless VALUES (1)" << 0 << "Connected to update server." << true;
        QTest::newRow("failing script") << "fixture" << "INSERT INTO Build_File.dbo.nothere VALUES (1)" << 1 << "     ERR on ID:" << true;
        QTest::newRow("update server unreachable") << "nowhere" << "" << 3 << "Cannot connect to update server." << true;
        // Nothing could be run: fetched but pending is no success.
        QTest::newRow("run loop fails") << "fixture" << "INSERT INTO Build_File.dbo.tbHeadless VALUES (1)" << 1 << "dbversion" << false;
    }

    void headless()
    {
        QFETCH(QString, server);
        QFETCH(QString, script);
        QFETCH(int, rc);
        QFETCH(QString, printed);
        QFETCH(bool, dbversionColumn);

        DbUpdateFixture fx(0);
        fx.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.tbHeadless (n int)"));
        if (!dbversionColumn) {
            fx.local.execute(QStringLiteral("DROP TABLE PATIENT_DATA.dbo.tbHospitalInfo"));
            // Rebuilt with HospitalID only, so tbHospitalInfo has no dbversion column; the "run
            // loop fails" row expects the output to mention it.
            fx.local.execute(QStringLiteral("CREATE TABLE PATIENT_DATA.dbo.tbHospitalInfo (HospitalID int)"));
        }
        // The unreachable row has an empty script, so the server gets no script.
        if (!script.isEmpty())
            fx.addServerScript(script + QStringLiteral("\r\nGO\r\n"));
        // Clears shared state left by the previous data row before a new program folder and
        // connection are set.
        shared::resetSharedStateForTests();
        platform::setProgramFolder(fx.siteFolder());
        SaveDBServer(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=Build_File").arg(fx.siteFolder()));

        QStringList args;
        // "fixture" and "nowhere" pass the host on the command line; "setting" writes it to the
        // UpdateServer setting instead, and the command has to find it there.
        if (server == u"fixture")
            args << QStringLiteral("--update-server") << fx.serverHost();
        else if (server == u"nowhere")
            args << QStringLiteral("--update-server") << QStringLiteral("embedded:") + fx.siteFolder() + QStringLiteral("/nowhere");
        else
            settings::write(settings::UpdateServer, fx.serverHost());

        // Today at 02:00:05, inside the hour the nightly timer treats as the run hour.
        m_clock.set(QDateTime(QDate::currentDate(), QTime(2, 0, 5)));
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(runDbUpdateCommand(args, out, err), rc);
        out.flush();
        QVERIFY2(outText.contains(printed), qPrintable(outText));
        if (rc == 0)
            QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbHeadless")).toInt(), 1);
        // A failing script was still run, so RunStatus is "1". When dbversion is missing nothing
        // ran, so it stays empty.
        if (rc == 1)
            QCOMPARE(fx.localStatus("1", "RunStatus").toString(), dbversionColumn ? QStringLiteral("1") : QString());

        // Puts back the default server and the shared connection state, so later rows and tests do
        // not inherit this row's host or folder.
        settings::write(settings::UpdateServer, settings::DefaultUpdateServer);
        UpdateServerConn().close();
        shared::resetSharedStateForTests();
        platform::setProgramFolder(QString());
    }

    // The program itself, with --app-dir choosing the site.
    void headlessProgram()
    {
        // The built program is looked for two directories above the test binary; the test is
        // skipped when it is not there.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../../norvix-studio");
        if (!QFile::exists(program))
            QSKIP("norvix-studio is not built beside the tests");
        DbUpdateFixture fx(0);
        fx.addServerScript(QStringLiteral("CREATE TABLE Build_File.dbo.tbFromCron (n int)\r\nGO\r\n"));
        // This overload takes the site folder, so the connection string is saved where --app-dir
        // will point the program.
        SaveDBServer(fx.siteFolder(), QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=Build_File").arg(fx.siteFolder()));
        QProcess p;
        p.start(program, {QStringLiteral("--app-dir"), fx.siteFolder(), QStringLiteral("db-update"), QStringLiteral("--update-server"), fx.serverHost()});
        // Allows the child program up to 60 seconds to finish.
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("Getting update: 1 ")), qPrintable(out));
        // count(*) succeeds only if the script created tbFromCron, so 0 shows the table exists and
        // is empty.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbFromCron")).toInt(), 0);
        QCOMPARE(fx.dbversion().toInt(), 1);
    }
};

QTEST_MAIN(tst_dbupdate_cycle)
#include "tst_dbupdate_cycle.moc"
