#include "DbUpdateFixture.h"
#include "admin/RecordingDriver.h"
#include "config/SharedConnection.h"
#include "dbupdate/UpdateDB.h"
#include "dbupdate/UpdateLock.h"

#include <QProcess>
#include <QTest>

// One database update at a time per database, across connections and processes.
class tst_dbupdate_lock : public QObject {
    Q_OBJECT

    static QString siteConnection(const DbUpdateFixture &fx)
    {
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=Build_File").arg(fx.siteFolder());
    }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../../norvix-studio"); }

    // Five scripts that each add their number to tbOnce, and the site's DBServer.txt for a
    // second workstation's process.
    static void fiveScripts(DbUpdateFixture &fx)
    {
        fx.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.tbOnce (script int)"));
        for (int i = 1; i <= 5; ++i)
            fx.addServerScript(QStringLiteral("INSERT INTO Build_File.dbo.tbOnce VALUES (%1)\r\nGO\r\n").arg(i));
        SaveDBServer(fx.siteFolder(), siteConnection(fx));
    }

    // Runs the other workstation's nightly update to its end: its exit code and output.
    static std::pair<int, QString> otherWorkstation(const DbUpdateFixture &fx)
    {
        QProcess p;
        p.start(program(), {QStringLiteral("--app-dir"), fx.siteFolder(), QStringLiteral("db-update"),
                            QStringLiteral("--update-server"), fx.serverHost()});
        if (!p.waitForFinished(120000))
            return {-1, QStringLiteral("did not finish")};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
    }

    // Calls `during` once, in the yield just before the cycle runs script 3.
    static void beforeScript3(DbUpdateFixture &fx, std::function<void()> during)
    {
        auto done = std::make_shared<bool>(false);
        fx.env.yield = [&fx, done, during] {
            if (!*done && !fx.log.isEmpty() && fx.log.last().startsWith(QStringLiteral("Running 3 "))) {
                *done = true;
                during();
            }
        };
    }

    // The job opens its lock's own connection through this, and `kept` points at it, so that
    // a test can end that session.
    static void keepLockConnection(DbUpdateFixture &fx, db::Connection *&kept)
    {
        fx.env.openLockConnection = [&fx, &kept] {
            auto c = std::make_unique<db::Connection>();
            c->open(siteConnection(fx));
            kept = c.get();
            return c;
        };
    }

    static void eachScriptRanOnce(DbUpdateFixture &fx)
    {
        const db::ResultSet rows = fx.local.query(QStringLiteral("SELECT script FROM Build_File.dbo.tbOnce ORDER BY script"));
        QStringList ran;
        for (const db::Row &r : rows.rows)
            ran << r.first().toString();
        QCOMPARE(ran, (QStringList{"1", "2", "3", "4", "5"}));
    }

private Q_SLOTS:
    void lockAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");     // what the lock call selects; invalid: no row
        QTest::addColumn<int>("outcome");
        using O = DatabaseUpdateLock::Outcome;
        QTest::newRow("granted") << QVariant(0) << int(O::Acquired);
        QTest::newRow("granted after waiting") << QVariant(1) << int(O::Acquired);
        QTest::newRow("held by another session") << QVariant(-1) << int(O::HeldElsewhere);
        QTest::newRow("deadlock victim") << QVariant(-3) << int(O::Failed);
        QTest::newRow("no row") << QVariant() << int(O::Failed);
        QTest::newRow("NULL") << QVariant(QMetaType(QMetaType::Int)) << int(O::Failed);
    }

    // SQL Server's side, through the recording driver: the lock call, and an answer that is
    // not a number (no row at all) is a failure, never a grant.
    void lockAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, outcome);
        const QString call = QStringLiteral(
            "DECLARE @result int; EXEC @result = [PATIENT_DATA]..sp_getapplock @Resource = N'NORVIX database update', "
            "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT @result AS result");
        RecordingServer server;
        db::ResultSet result;
        result.columns = {QStringLiteral("result")};
        if (answer.isValid())
            result.rows.append(db::Row{answer});
        server.results.insert(call, result);
        auto c = std::make_unique<db::Connection>();
        RecordingDriver::open(*c, server);
        DatabaseUpdateLock lock(std::move(c));
        QString error;
        QCOMPARE(int(lock.acquire(&error)), outcome);
        QCOMPARE(server.texts().first(), call);
        QCOMPARE(error.isEmpty(), outcome != int(DatabaseUpdateLock::Outcome::Failed));
        if (!answer.isValid())
            QCOMPARE(error, QStringLiteral("The update lock could not be taken (sp_getapplock gave no result)."));
    }

    void lockCheckAnswers_data()
    {
        QTest::addColumn<QVariant>("mode");       // what APPLOCK_MODE selects; invalid: no row
        QTest::addColumn<bool>("held");
        QTest::newRow("Exclusive") << QVariant(QStringLiteral("Exclusive")) << true;
        QTest::newRow("NoLock") << QVariant(QStringLiteral("NoLock")) << false;
        QTest::newRow("no row") << QVariant() << false;
    }

    // Before each script the cycle asks the server, in the lock's database, whether its
    // session still holds the lock.
    void lockCheckAnswers()
    {
        QFETCH(QVariant, mode);
        QFETCH(bool, held);
        const QString check = QStringLiteral(
            "EXEC [PATIENT_DATA].sys.sp_executesql N'SELECT APPLOCK_MODE(N''public'', @resource, N''Session'') AS mode', "
            "N'@resource nvarchar(255)', @resource = N'NORVIX database update'");
        RecordingServer server;
        server.results.insert(QStringLiteral(
            "DECLARE @result int; EXEC @result = [PATIENT_DATA]..sp_getapplock @Resource = N'NORVIX database update', "
            "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT @result AS result"),
            oneColumn(QStringLiteral("result"), {QStringLiteral("0")}));
        db::ResultSet answer;
        answer.columns = {QStringLiteral("mode")};
        if (mode.isValid())
            answer.rows.append(db::Row{mode});
        server.results.insert(check, answer);
        auto c = std::make_unique<db::Connection>();
        RecordingDriver::open(*c, server);
        DatabaseUpdateLock lock(std::move(c));
        QCOMPARE(lock.acquire(nullptr), DatabaseUpdateLock::Outcome::Acquired);
        QString error;
        QCOMPARE(lock.stillHeld(&error), held);
        QCOMPARE(server.texts().at(1), check);
        QCOMPARE(error.isEmpty(), mode.isValid());
    }

    // A failed billing pass reopens the shared connection (ReconnectDB) while the cycle
    // yields. The cycle's lock lives on a connection of its own: a second workstation that
    // tries meanwhile is turned away, and the cycle runs every script once, to the end.
    void aReconnectOfTheSharedConnectionKeepsTheLock()
    {
        if (!QFile::exists(program()))
            QSKIP("norvix-studio is not built beside the tests");
        DbUpdateFixture fx;
        fiveScripts(fx);
        std::pair<int, QString> other{-1, QString()};
        beforeScript3(fx, [&fx, &other] {
            fx.local.close();
            fx.local.open(siteConnection(fx));
            other = otherWorkstation(fx);
        });
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.AutoUpdateCycle();

        QVERIFY2(other.first == 4, qPrintable(other.second));
        QVERIFY(other.second.contains(DatabaseUpdateLock::HeldElsewhereText));
        QVERIFY(!job.workIncomplete());
        QVERIFY(fx.logged(QStringLiteral("The update lock was lost")).isEmpty());
        eachScriptRanOnce(fx);
    }

    // The lock's own session ends in the middle of the cycle (a dropped network, a driver
    // that silently logs in anew). A second workstation takes the lock and runs the scripts
    // left; this cycle finds its lock gone before script 3 and stops there.
    void aLostLockStopsTheCycle()
    {
        if (!QFile::exists(program()))
            QSKIP("norvix-studio is not built beside the tests");
        DbUpdateFixture fx;
        fiveScripts(fx);
        db::Connection *lockConnection = nullptr;
        keepLockConnection(fx, lockConnection);
        std::pair<int, QString> other{-1, QString()};
        beforeScript3(fx, [&fx, &other, &lockConnection] {
            lockConnection->close();
            lockConnection->open(siteConnection(fx));
            other = otherWorkstation(fx);
        });
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.AutoUpdateCycle();

        QVERIFY2(other.first == 0, qPrintable(other.second));
        QCOMPARE(fx.logged(QStringLiteral("The update lock was lost")),
                 QStringList{"The update lock was lost; the cycle stopped before script 3."});
        QCOMPARE(fx.log.last(), QStringLiteral("The update lock was lost; the cycle stopped before script 3."));
        QVERIFY(job.workIncomplete());
        eachScriptRanOnce(fx);
    }

    // Run All checks its lock before each script as the cycle does: its session lost after
    // script 2, it runs nothing more, and says so in the log and on screen.
    void aLostLockStopsRunAll()
    {
        DbUpdateFixture fx(50);
        for (int i = 1; i <= 5; ++i)
            fx.addServerScript(QStringLiteral("CREATE TABLE tbRunAll%1 (a int)").arg(i));
        db::Connection *lockConnection = nullptr;
        keepLockConnection(fx, lockConnection);
        bool dropped = false;
        fx.env.yield = [&] {
            if (!dropped && lockConnection && fx.dbversion().toInt() == 2) {
                dropped = true;
                lockConnection->close();
                lockConnection->open(siteConnection(fx));
            }
        };
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.filters.showAll = true;
        QVERIFY(job.ListUpdates(1));
        job.RunAll();

        const QString lost = QStringLiteral("The update lock was lost; Run All stopped before script 3.");
        QVERIFY(dropped);
        QCOMPARE(fx.log.last(), lost);
        QCOMPARE(fx.dialogs.shown.size(), 1);
        QCOMPARE(fx.dialogs.shown.first().text, lost);
        QCOMPARE(fx.dbversion().toInt(), 2);
        QCOMPARE(fx.server.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'tbRunAll%'")).toInt(), 2);
        QVERIFY(job.workIncomplete());
    }

    void lockBelongsToTheSessionAndGoesWithIt()
    {
        DbUpdateFixture fx;
        db::Connection other;
        other.open(siteConnection(fx));
        DatabaseUpdateLock mine(&fx.local);
        QCOMPARE(mine.acquire(nullptr), DatabaseUpdateLock::Outcome::Acquired);
        {
            DatabaseUpdateLock theirs(&other);
            QCOMPARE(theirs.acquire(nullptr), DatabaseUpdateLock::Outcome::HeldElsewhere);
            mine.release();
            QCOMPARE(theirs.acquire(nullptr), DatabaseUpdateLock::Outcome::Acquired);
            // A workstation that loses its connection gives the lock up with it.
            other.close();
            QCOMPARE(mine.acquire(nullptr), DatabaseUpdateLock::Outcome::Acquired);
        }
    }

    void cycleFindingTheLockTakenRunsNothing()
    {
        DbUpdateFixture fx;
        fx.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.tbOnce (n int)"));
        fx.addServerScript(QStringLiteral("INSERT INTO Build_File.dbo.tbOnce VALUES (1)\r\nGO\r\n"));
        db::Connection other;
        other.open(siteConnection(fx));
        DatabaseUpdateLock theirs(&other);
        QCOMPARE(theirs.acquire(nullptr), DatabaseUpdateLock::Outcome::Acquired);

        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.AutoUpdateCycle();
        QVERIFY(job.lockedOut());
        QCOMPARE(fx.log, QStringList{DatabaseUpdateLock::HeldElsewhereText});
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates")).toInt(), 0);

        theirs.release();
        fx.log.clear();
        job.AutoUpdateCycle();
        QVERIFY(!job.lockedOut());
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbOnce")).toInt(), 1);
    }

    // Work started by hand in the window takes the update lock as the cycle does: while
    // another workstation holds it, nothing is copied or run, and the log says why.
    void handWorkTurnedAwayWhileTheLockIsHeld_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("Execute Listed") << "Execute Listed";
        QTest::newRow("Get Updates") << "Get Updates";
        QTest::newRow("Run All") << "Run All";
    }

    void handWorkTurnedAwayWhileTheLockIsHeld()
    {
        QFETCH(QString, work);
        DbUpdateFixture fx;
        fiveScripts(fx);
        fx.addLocalScript(QStringLiteral("1"), QStringLiteral("INSERT INTO Build_File.dbo.tbOnce VALUES (1)\r\nGO\r\n"));
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        QVERIFY(job.ListUpdates(0));
        QVERIFY(job.ListUpdates(1));
        db::Connection other;
        other.open(siteConnection(fx));
        DatabaseUpdateLock theirs(&other);
        QCOMPARE(theirs.acquire(nullptr), DatabaseUpdateLock::Outcome::Acquired);
        fx.log.clear();

        if (work == QLatin1String("Execute Listed")) {
            QString refused;
            QVERIFY(!job.RunPendingUpdates(&refused));
            QCOMPARE(refused, DatabaseUpdateLock::HeldElsewhereText);
        } else if (work == QLatin1String("Get Updates")) {
            job.FetchUpdates();
        } else {
            job.RunAll();
        }
        QVERIFY(job.lockedOut());
        QCOMPARE(fx.log, QStringList{DatabaseUpdateLock::HeldElsewhereText});
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbOnce")).toInt(), 0);
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates")).toInt(), 1);
        QCOMPARE(fx.dbversion().toInt(), 0);
    }

    // While "Execute Listed" runs, another workstation's nightly cycle is turned away, so
    // no script runs twice.
    void executeListedHoldsTheLockWhileItRuns()
    {
        if (!QFile::exists(program()))
            QSKIP("norvix-studio is not built beside the tests");
        DbUpdateFixture fx;
        fiveScripts(fx);
        for (int i = 1; i <= 5; ++i)
            fx.addLocalScript(QString::number(i), QStringLiteral("INSERT INTO Build_File.dbo.tbOnce VALUES (%1)\r\nGO\r\n").arg(i));
        std::pair<int, QString> other{-1, QString()};
        beforeScript3(fx, [&fx, &other] { other = otherWorkstation(fx); });
        UpdateDB job(fx.env);
        QVERIFY(job.ListUpdates(0));
        QString error;
        QVERIFY2(job.RunPendingUpdates(&error), qPrintable(error));
        QVERIFY2(other.first == 4, qPrintable(other.second));
        QVERIFY(other.second.contains(DatabaseUpdateLock::HeldElsewhereText));
        QVERIFY(fx.log.contains(QStringLiteral("Update complete.")));
        eachScriptRanOnce(fx);
    }

    // The lock lost while the cycle copies the update server's scripts: it stops before the
    // next copy, and runs nothing.
    void aLostLockStopsTheCycleWhileItCopies()
    {
        DbUpdateFixture fx;
        fiveScripts(fx);
        db::Connection *lockConnection = nullptr;
        keepLockConnection(fx, lockConnection);
        bool dropped = false;
        fx.env.yield = [&] {
            if (!dropped && lockConnection
                && fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates")).toInt() == 2) {
                dropped = true;
                lockConnection->close();
                lockConnection->open(siteConnection(fx));
            }
        };
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.AutoUpdateCycle();

        QVERIFY(dropped);
        QCOMPARE(fx.logged(QStringLiteral("The update lock was lost")),
                 QStringList{"The update lock was lost; the cycle stopped before script 3."});
        // Only the first pass, which had nothing to copy, completed its fetch.
        QCOMPARE(fx.logged(QStringLiteral("Fetch complete.")).size(), 1);
        QCOMPARE(fx.log.at(fx.log.indexOf(QStringLiteral("Fetch complete.")) - 1), QStringLiteral("updates: 0"));
        QVERIFY(fx.logged(QStringLiteral("Running ")).isEmpty());
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates")).toInt(), 2);
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbOnce")).toInt(), 0);
        QVERIFY(job.workIncomplete());
    }

    // Two workstations' nightly cycles started in the same second on one database: every
    // script runs exactly once, and the one that found the lock taken says so and exits 4.
    void twoProcessesRunEachScriptOnce()
    {
        const QString program = tst_dbupdate_lock::program();
        if (!QFile::exists(program))
            QSKIP("norvix-studio is not built beside the tests");
        DbUpdateFixture fx;
        fx.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.tbOnce (script int)"));
        int scripts = 30;
        for (int i = 1; i <= scripts; ++i)
            fx.addServerScript(QStringLiteral("INSERT INTO Build_File.dbo.tbOnce VALUES (%1)\r\nGO\r\n").arg(i));
        SaveDBServer(fx.siteFolder(), siteConnection(fx));

        for (int round = 0; round < 3; ++round) {
            QProcess a, b;
            const QStringList args{QStringLiteral("--app-dir"), fx.siteFolder(), QStringLiteral("db-update"),
                                   QStringLiteral("--update-server"), fx.serverHost()};
            a.start(program, args);
            b.start(program, args);
            QVERIFY(a.waitForFinished(120000));
            QVERIFY(b.waitForFinished(120000));
            const QString outA = QString::fromLocal8Bit(a.readAllStandardOutput());
            const QString outB = QString::fromLocal8Bit(b.readAllStandardOutput());
            for (const auto &[p, out] : {std::pair{&a, outA}, std::pair{&b, outB}}) {
                QVERIFY2(p->exitCode() == 0 || p->exitCode() == 4, qPrintable(out));
                QCOMPARE(p->exitCode() == 4, out.contains(DatabaseUpdateLock::HeldElsewhereText));
            }
            QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbOnce")).toInt(), scripts);
            QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(DISTINCT script) FROM Build_File.dbo.tbOnce")).toInt(), scripts);
            // The next night: a few new scripts on the server.
            for (int i = 1; i <= 5; ++i)
                fx.addServerScript(QStringLiteral("INSERT INTO Build_File.dbo.tbOnce VALUES (%1)\r\nGO\r\n").arg(100 * (round + 1) + i));
            scripts += 5;
        }
    }
};

QTEST_MAIN(tst_dbupdate_lock)
#include "tst_dbupdate_lock.moc"
