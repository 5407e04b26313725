/*
 * Runs the norvix-studio executable named by NORVIX_STUDIO as a child process against a throwaway
 * site built inside a QTemporaryDir, and checks the site's databases through a db::Connection held
 * by the test itself. Each test seeds rows, starts a headless command (bill-pass or room-charge)
 * with --app-dir pointing at that folder, then compares balances, watermarks or charge rows with
 * totals it worked out while seeding. runUntilFinished kills and restarts the child at growing
 * random delays until one run exits on its own, so work resumed after a hard kill is checked
 * against the same totals. m_random is seeded once and shared by every test, so the amounts and
 * delay bounds a test draws depend on the tests run before it.
 */
#include "BillingFixture.h"

#include <QTest>

#include "billing/BillingText.h"
#include "config/Settings.h"
#include "config/SharedConnection.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

// The headless commands on the real executable (NORVIX_STUDIO): killed (SIGKILL) at random
// moments and started again until they finish, every row must be applied exactly once; a
// failed pass gives a non-zero exit status; --watch ends on SIGTERM.
class tst_billing_headless : public QObject {
    Q_OBJECT

    QRandomGenerator m_random{20261212};

    // kills counts runs stopped by SIGKILL, runs counts every started child, and finished is set
    // only by a run that exits normally with code 0.
    struct Runs {
        int kills = 0;
        int runs = 0;
        bool finished = false;
    };

    // Runs the command again and again, killing it after a random delay, until one run ends by itself.
    Runs runUntilFinished(const QString &appDir, const QStringList &command)
    {
        Runs r;
        const QString exe = qEnvironmentVariable("NORVIX_STUDIO");
        // The cap of 1000 runs bounds the loop; if it is reached, finished stays false and the
        // caller's QVERIFY(r.finished) fails.
        while (!r.finished && r.runs < 1000) {
            QProcess p;
            // Standard output is discarded while standard error is forwarded, so the child's error
            // messages appear in the test log.
            p.setStandardOutputFile(QProcess::nullDevice());
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(exe, QStringList{QStringLiteral("--app-dir"), appDir} + command);
            if (!p.waitForStarted())
                qFatal("cannot start %s", qPrintable(exe));
            ++r.runs;
            // Later runs get longer, so a loaded machine still lets one finish.
            const int delay = 1 + int(m_random.bounded(40 + 4 * r.runs));
            if (p.waitForFinished(delay)) {
                // An unclean exit aborts the whole test binary through qFatal rather than failing
                // only this test.
                if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                    qFatal("%s ended with %d", qPrintable(command.join(u' ')), p.exitCode());
                r.finished = true;
            } else {
                p.kill();
                // Waiting without a limit reaps the killed child before the next one starts, so no
                // two children work on the site at once.
                p.waitForFinished(-1);
                ++r.kills;
            }
        }
        return r;
    }

    // Creates the site's database folder "db" inside dir, stores its connection string under dir
    // for the child to find, opens conn on the same string and returns dir's path as the --app-dir
    // value.
    static QString appDir(QTemporaryDir &dir, db::Connection &conn)
    {
        const QString cs = billingtest::createSite(dir.filePath(QStringLiteral("db")));
        SaveDBServer(dir.path(), cs);
        conn.open(cs);
        return dir.path();
    }

    // A site with a daily-bill row to apply but no row of hospital 1 to hold the watermarks:
    // every pass fails.
    static QString appWithoutWatermarkRow(QTemporaryDir &dir)
    {
        db::Connection conn;
        const QString app = appDir(dir, conn);
        conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, Amount) VALUES ('P1', 'D', 1)"));
        // The UPDATE has no WHERE clause, so every hospital row moves to ID 2 and none keeps ID 1.
        conn.execute(QStringLiteral("UPDATE Patient_DATA..tbHospitalInfo SET HospitalID = 2"));
        return app;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A QSKIP in initTestCase skips every test of the class.
        if (qEnvironmentVariableIsEmpty("NORVIX_STUDIO"))
            QSKIP("NORVIX_STUDIO does not name the norvix-studio executable");
    }

    // Returns only the exit code after waiting up to 60 s; standard error stays a separate channel
    // and is read after the wait when errors is given.
    static int run(const QString &appDir, const QStringList &command, QString *errors = nullptr)
    {
        QProcess p;
        p.start(qEnvironmentVariable("NORVIX_STUDIO"), QStringList{QStringLiteral("--app-dir"), appDir} + command);
        p.waitForFinished(60000);
        if (errors)
            *errors = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    }

    void exitStatus()
    {
        QTemporaryDir dir;
        db::Connection conn;
        const QString app = appDir(dir, conn);
        QString errors;
        // The test expects three distinct codes: 2 from room-charge in --test-mode, 0 from a pass
        // on an untouched site, 1 from a pass that fails.
        QCOMPARE(run(app, {QStringLiteral("room-charge"), QStringLiteral("--test-mode")}, &errors), 2);
        QCOMPARE(run(app, {QStringLiteral("bill-pass"), QStringLiteral("--until-idle")}), 0);
        conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, Amount) VALUES ('P1', 'D', 1)"));
        // With a row to apply and tbPatient2 dropped, the pass must fail and its error text must
        // name where it failed.
        conn.execute(QStringLiteral("DROP TABLE Patient_DATA..tbPatient2"));
        QCOMPARE(run(app, {QStringLiteral("bill-pass"), QStringLiteral("--until-idle")}, &errors), 1);
        QVERIFY2(errors.contains(QStringLiteral("in NORVIX_Management_Studio.frmBillUpdater.Process at line 46")), qPrintable(errors));
        // With tbPatient2 still dropped and a patient whose RoomID is NULL, room-charge must also
        // end with 1.
        conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, RoomID, [Room-In]) VALUES ('P1', '2024-01-01', NULL, 0)"));
        QCOMPARE(run(app, {QStringLiteral("room-charge")}, &errors), 1);
    }

    // Without the row that holds the watermarks a pass can move nothing: --until-idle ends at
    // once with a failure instead of applying the same rows for ever.
    void untilIdleEndsWhenTheWatermarkRowIsMissing()
    {
        QTemporaryDir dir;
        const QString app = appWithoutWatermarkRow(dir);
        QProcess p;
        p.start(qEnvironmentVariable("NORVIX_STUDIO"), {QStringLiteral("--app-dir"), app, QStringLiteral("bill-pass"), QStringLiteral("--until-idle")});
        // The 20 s limit is what catches a pass that keeps repeating instead of ending.
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardError()).contains(QStringLiteral("no row with HOSPITALID '1'")));
    }

    void watchEndsOnSigterm()
    {
        QTemporaryDir dir;
        db::Connection conn;
        const QString app = appDir(dir, conn);
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(qEnvironmentVariable("NORVIX_STUDIO"), {QStringLiteral("--app-dir"), app, QStringLiteral("bill-pass"), QStringLiteral("--watch")});
        QVERIFY(p.waitForStarted());
        QVERIFY(!p.waitForFinished(1500));   // idle: the next pass is 50 s away
        // terminate sends SIGTERM; a normal exit with code 0 shows the signal was handled rather
        // than ending the process.
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // A pass that fails in --watch mode is tried again later each time: the log does not get
    // the same error every second (the waits are 2 s, 4 s, 8 s ... up to the idle pace).
    void watchWaitsLongerAfterEachFailure()
    {
        QTemporaryDir dir;
        const QString app = appWithoutWatermarkRow(dir);
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(qEnvironmentVariable("NORVIX_STUDIO"), {QStringLiteral("--app-dir"), app, QStringLiteral("bill-pass"), QStringLiteral("--watch")});
        QVERIFY(p.waitForStarted());
        QVERIFY(!p.waitForFinished(4500));   // passes at about 0 s and 2 s; the next is at 6 s
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
        const qsizetype failures = errors.count(QStringLiteral("no row with HOSPITALID '1'"));
        // One failure either side of the expected two absorbs a slow start or a late terminate.
        QVERIFY2(failures >= 1 && failures <= 3, qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("The next pass is in 2 s.")), qPrintable(errors));
    }

    // Amounts are kept in ten-thousandths: 12345 cents is inserted as 123.45 and expected as
    // 1234500. About three rows in four are debits to hospital, the rest credits. Rows 0, 5, ...,
    // 995 add 200 stock-card rows; an IS row adds to both hospital and pharma, and a PC row, about
    // one in three, subtracts from both.
    void feedRowsAreAppliedExactlyOnce()
    {
        QTemporaryDir dir;
        db::Connection conn;
        const QString app = appDir(dir, conn);
        const int patients = 30;
        QHash<QString, qint64> hospital, credit, pharma;   // expected, in ten-thousandths
        // Every seeded row is committed before the first child starts.
        conn.beginTrans();
        for (int i = 0; i < patients; ++i)
            conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient2 (IDNum, CreditLine) VALUES (?, ?)"),
                         {QStringLiteral("P%1").arg(i), i % 3 == 0 ? 0 : 5000});
        for (int row = 0; row < 1000; ++row) {
            const QString id = QStringLiteral("P%1").arg(m_random.bounded(patients));
            const qint64 cents = 1 + m_random.bounded(99999);
            const bool debit = m_random.bounded(4) != 0;
            (debit ? hospital : credit)[id] += cents * 100;
            conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount) VALUES (?, ?, 'LB', ?)"),
                         {id, debit ? QStringLiteral("D") : QStringLiteral("C"), double(cents) / 100});
            if (row % 5 == 0) {
                const bool back = m_random.bounded(3) == 0;
                const qint64 e4 = (back ? -1 : 1) * cents * 100;
                hospital[id] += e4;
                pharma[id] += e4;
                conn.execute(QStringLiteral("INSERT INTO Inventory..tbInvStockCard (IDnum, SummaryCode, RevenueID, Quantity, Amount) "
                                            "VALUES (?, ?, 'PH', 1, ?)"), {id, back ? QStringLiteral("PC") : QStringLiteral("IS"), double(cents) / 100});
            }
        }
        conn.commitTrans();

        const Runs r = runUntilFinished(app, {QStringLiteral("bill-pass"), QStringLiteral("--until-idle")});
        qInfo("bill-pass: %d runs, %d killed", r.runs, r.kills);
        QVERIFY(r.finished);
        // Fewer than three kills would let the test pass without showing that an interrupted pass
        // resumes correctly.
        QVERIFY2(r.kills >= 3, "the feed finished before it could be interrupted");
        // Both watermarks must end at the number of seeded rows: 1000 bill rows and 200 stock-card
        // rows.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT Last_tbBillDailyBill_SequenceNum FROM Patient_DATA..tbHospitalInfo")).toInt(), 1000);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT Last_tbInvStockCard_SequenceNum FROM Patient_DATA..tbHospitalInfo")).toInt(), 200);
        for (int i = 0; i < patients; ++i) {
            const QString id = QStringLiteral("P%1").arg(i);
            const db::ResultSet rs = conn.driver()->query(QStringLiteral(
                "SELECT BILL_Hospital, BILL_Credit, BILL_Pharma FROM Patient_DATA..tbPatient2 WHERE IDNum = ?"), false, {id});
            const db::Row &row = rs.rows.first();
            // Stored values are compared in the same ten-thousandths unit as the expected totals,
            // so the check uses integers.
            QCOMPARE(billing::toE4(row.at(0)), hospital.value(id));
            QCOMPARE(billing::toE4(row.at(1)), credit.value(id));
            QCOMPARE(billing::toE4(row.at(2)), pharma.value(id));
        }
    }

    // Two workstations running the updater on one site at the same time: each row is applied
    // by exactly one of them.
    void twoUpdatersApplyEachRowOnce()
    {
        QTemporaryDir dir;
        db::Connection conn;
        const QString app = appDir(dir, conn);
        // Every fourth row also gets a stock-card row, so 400 bill rows give 100 stock-card rows.
        const int patients = 10, rows = 400;
        QHash<QString, qint64> hospital, pharma;
        conn.beginTrans();
        for (int i = 0; i < patients; ++i)
            conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient2 (IDNum) VALUES (?)"), {QStringLiteral("P%1").arg(i)});
        for (int row = 0; row < rows; ++row) {
            const QString id = QStringLiteral("P%1").arg(m_random.bounded(patients));
            const qint64 cents = 1 + m_random.bounded(99999);
            hospital[id] += cents * 100;
            conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount) VALUES (?, 'D', 'LB', ?)"),
                         {id, double(cents) / 100});
            if (row % 4 == 0) {
                hospital[id] += cents * 100;
                pharma[id] += cents * 100;
                conn.execute(QStringLiteral("INSERT INTO Inventory..tbInvStockCard (IDnum, SummaryCode, RevenueID, Quantity, Amount) "
                                            "VALUES (?, 'IS', 'PH', 1, ?)"), {id, double(cents) / 100});
            }
        }
        conn.commitTrans();

        QProcess a, b;
        QList<QProcess *> both{&a, &b};
        // Both children are started before either is waited on, so their passes overlap.
        for (QProcess *p : both)
            p->start(qEnvironmentVariable("NORVIX_STUDIO"),
                     {QStringLiteral("--app-dir"), app, QStringLiteral("bill-pass"), QStringLiteral("--until-idle")});
        int applied = 0, skipped = 0;
        for (QProcess *p : both) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitCode() == 0, qPrintable(QString::fromLocal8Bit(p->readAllStandardError())));
            const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
            skipped += int(out.count(QStringLiteral("already applied by another updater")));
            // applied counts every line of standard output, skip notices included.
            applied += int(out.count(u'\n'));
        }
        qInfo("two updaters: %d rows skipped as the other's", skipped);
        QVERIFY(applied > 0);
        // Watermarks and balances, not the printed counts, show that each row was applied once.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT Last_tbBillDailyBill_SequenceNum FROM Patient_DATA..tbHospitalInfo")).toInt(), rows);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT Last_tbInvStockCard_SequenceNum FROM Patient_DATA..tbHospitalInfo")).toInt(), rows / 4);
        for (int i = 0; i < patients; ++i) {
            const QString id = QStringLiteral("P%1").arg(i);
            const db::ResultSet rs = conn.driver()->query(QStringLiteral(
                "SELECT BILL_Hospital, BILL_Pharma FROM Patient_DATA..tbPatient2 WHERE IDNum = ?"), false, {id});
            QCOMPARE(billing::toE4(rs.rows.first().at(0)), hospital.value(id));
            QCOMPARE(billing::toE4(rs.rows.first().at(1)), pharma.value(id));
        }
    }

    // A commit across two database files goes through a super-journal beside the folder's main
    // file; a run killed during it leaves that file (and the journals that name it). The next
    // run that finds the folder otherwise unused clears them, so they never pile up.
    void killedCommitsLeaveNothingBehind()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("db"));
        {
            db::Connection conn;
            appDir(dir, conn);
            // A priced room and 400 patients admitted 30 days ago give room-charge enough work for
            // kills to land inside a commit.
            conn.execute(QStringLiteral("INSERT INTO Build_File..tbCoRoom (RoomID, RoomRate, RevenueID) VALUES ('R1', 100, 'RB')"));
            conn.beginTrans();
            for (int i = 0; i < 400; ++i)
                conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, RoomID, [Room-In]) VALUES (?, ?, 'R1', 0)"),
                             {QStringLiteral("K%1").arg(i), QDateTime::currentDateTime().addDays(-30)});
            conn.commitTrans();
        }   // no connection of this process holds the folder from here on
        const auto leftovers = [&] {
            // Matches super-journal files (-mj) and rollback journals, hidden files included.
            return QDir(folder).entryList({QStringLiteral("*-mj*"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden);
        };
        const QString exe = qEnvironmentVariable("NORVIX_STUDIO");
        int kills = 0, killsLeavingFiles = 0;
        // Stops after 60 kills, or sooner once three kills have left journal files.
        while (kills < 60 && killsLeavingFiles < 3) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(exe, {QStringLiteral("--app-dir"), dir.path(), QStringLiteral("room-charge")});
            QVERIFY(p.waitForStarted());
            // Each run gets between 150 and 549 ms before it is killed.
            if (p.waitForFinished(150 + int(m_random.bounded(400))))
                break;   // all charged: nothing more to interrupt
            p.kill();
            p.waitForFinished(-1);
            ++kills;
            if (!leftovers().isEmpty())
                ++killsLeavingFiles;
        }
        qInfo("%d kills, %d left journal files", kills, killsLeavingFiles);
        if (killsLeavingFiles == 0)
            QSKIP("no kill landed inside a commit on this machine");
        // A plain bill-pass on a folder no other connection holds must clear every leftover file.
        QCOMPARE(run(dir.path(), {QStringLiteral("bill-pass")}), 0);
        QCOMPARE(leftovers(), QStringList());
    }

    void roomChargesAreMadeExactlyOnce()
    {
        QTemporaryDir dir;
        db::Connection conn;
        const QString app = appDir(dir, conn);
        conn.execute(QStringLiteral("INSERT INTO Build_File..tbCoRoom (RoomID, RoomRate, RevenueID) VALUES ('R1', 750.5, 'RB')"));
        // The child runs on the real clock: each stay has k whole periods due, the next one 21 hours away.
        const QDateTime now = QDateTime::currentDateTime();
        // base is the current time with its fractional seconds dropped.
        const QDateTime base(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        const int patients = 300;
        QHash<QString, int> days;
        conn.beginTrans();
        for (int i = 0; i < patients; ++i) {
            const QString id = QStringLiteral("A%1").arg(i);
            // Each stay lasts 2 to 5 days. Admission is that many days plus 3 hours before base,
            // so that many whole periods are due and the next is 21 hours away.
            days[id] = 2 + m_random.bounded(4);
            conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, RoomID, [Room-In]) VALUES (?, ?, 'R1', 0)"),
                         {id, base.addDays(-days[id]).addSecs(-3 * 3600)});
        }
        conn.commitTrans();

        const Runs r = runUntilFinished(app, {QStringLiteral("room-charge")});
        qInfo("room-charge: %d runs, %d killed", r.runs, r.kills);
        QVERIFY(r.finished);
        QVERIFY2(r.kills >= 3, "the pass finished before it could be interrupted");
        for (int i = 0; i < patients; ++i) {
            const QString id = QStringLiteral("A%1").arg(i);
            // For example, with 3 days, admission is 3 days and 3 hours ago: three charges dated
            // the admission day and the two days after it, and a RoomChargeDate 3 days after
            // admission.
            const QDateTime admission = base.addDays(-days[id]).addSecs(-3 * 3600);
            const db::ResultSet rs = conn.driver()->query(QStringLiteral(
                "SELECT RefNum, Amount FROM Billing..tbBillDailyBill WHERE IDNum = ? ORDER BY SequenceNumber"), false, {id});
            QStringList expected, got;
            for (int d = 0; d < days[id]; ++d)
                expected.append(billing::sqlDateText(admission.date().addDays(d)));
            for (const db::Row &row : rs.rows) {
                got.append(row.at(0).toString());
                // Each charge row must carry the room rate, 750.5.
                QCOMPARE(row.at(1).toDouble(), 750.5);
            }
            // Rows come back in SequenceNumber order, so the charges must be in date order with no
            // day missing or repeated.
            QCOMPARE(got, expected);
            QCOMPARE(conn.scalar(QStringLiteral("SELECT RoomChargeDate FROM Patient_DATA..tbPatient WHERE IDNum = ?"), {id}).toDateTime(),
                     admission.addDays(days[id]));
        }
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_billing_headless)
#include "tst_billing_headless.moc"
