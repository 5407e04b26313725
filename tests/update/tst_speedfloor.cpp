/*
 * Tests update::SpeedFloor, which gives up on a download when the bytes received over the last
 * window fall below a bytes-per-second floor. The main test feeds a running byte total at 1 s
 * steps and records the first step at which tooSlow returns true. Other tests check the message's
 * figures and that a zero limit turns the floor off.
 */
#include "update/SpeedFloor.h"

#include <QTest>

// The speed floor over a window: an average over the whole last window, so neither a burst
// now and then nor a slow start decides alone.
class tst_speedfloor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void givesUpOnlyBelowTheAverage_data()
    {
        QTest::addColumn<qint64>("burstBytes");   // sent at once every `everyMs`
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<int>("givesUpAtMs");     // -1: never within 10 windows
        // 1 KB/s over 60 s at 1 s checks.
        QTest::newRow("1 byte a second") << qint64(1) << 1000 << 60000;
        QTest::newRow("nothing at all") << qint64(0) << 1000 << 60000;
        QTest::newRow("2 KB a second") << qint64(2048) << 1000 << -1;
        // 60 × 1024 bytes in 60 s equals the floor exactly, and only falling below it gives up.
        QTest::newRow("exactly 1 KB a second") << qint64(1024) << 1000 << -1;
        // Bursts at 1 s and 59 s make 4096 bytes by 60 s, below 61440. With 120 KB bursts, every
        // 60 s window holds at least one burst, well over 60 KB.
        QTest::newRow("a 2 KB burst every 59 s") << qint64(2048) << 59000 << 60000;
        QTest::newRow("a 120 KB burst every 59 s") << qint64(120 * 1024) << 59000 << -1;
    }
    void givesUpOnlyBelowTheAverage()
    {
        QFETCH(qint64, burstBytes);
        QFETCH(int, everyMs);
        QFETCH(int, givesUpAtMs);
        // 1024 bytes/s over 60 s means a full window needs at least 61440 bytes.
        update::SpeedFloor floor(1024, 60);
        QCOMPARE(floor.checkIntervalMs(), 1000);
        qint64 bytes = 0;
        int gaveUp = -1;
        // Runs up to 600 s, ten windows, in 1 s steps, and stops at the first give-up.
        for (int ms = 1000; ms <= 600000 && gaveUp < 0; ms += 1000) {
            // Bursts land on multiples of everyMs. When bursts are rarer than the step, one also
            // lands at 1 s so the first window has a burst.
            if (ms % everyMs == 0 || (everyMs > 1000 && ms == 1000))
                bytes += burstBytes;
            if (floor.tooSlow(ms, bytes))
                gaveUp = ms;
        }
        QCOMPARE(gaveUp, givesUpAtMs);
    }

    void messageTakesItsFigures_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("message");
        QTest::newRow("default") << qint64(1024) << 60 << "the update server sent less than 1 KB/s for 60 s";
        QTest::newRow("in bytes") << qint64(500) << 2 << "the update server sent less than 500 bytes/s for 2 s";
    }
    void messageTakesItsFigures()
    {
        QFETCH(qint64, limit);
        QFETCH(int, seconds);
        QFETCH(QString, message);
        // A 1024 limit is shown as 1 KB/s, while 500 is shown in bytes/s.
        QCOMPARE(update::SpeedFloor(limit, seconds).message(), message);
    }

    void offWithoutALimit()
    {
        update::SpeedFloor floor(0, 60);
        QVERIFY(!floor.enabled());
        // A floor with a zero limit is never too slow, even after an hour with no bytes.
        QVERIFY(!floor.tooSlow(3600000, 0));
    }
};

QTEST_MAIN(tst_speedfloor)
#include "tst_speedfloor.moc"
