#include "DbUpdateFixture.h"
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

private Q_SLOTS:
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

    // Two workstations' nightly cycles started in the same second on one database: every
    // script runs exactly once, and the one that found the lock taken says so and exits 4.
    void twoProcessesRunEachScriptOnce()
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../../norvix-studio");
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
