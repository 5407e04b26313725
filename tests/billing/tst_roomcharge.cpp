/*
 * Tests the room-charge pass, its tools and the amount formatting without widgets, on small
 * billingtest sites and a settable clock that passAt moves before each pass. The helpers seed
 * rooms and admissions, read back RefNums in sequence order, and read a patient's RoomChargeDate.
 * Periods count from the admission's time of day: a day is due once 24 hours have passed since the
 * last charge point. Its RefNum is the date the period began, and RoomChargeDate moves ahead by
 * whole days. After each pass the log box holds only that pass's lines, one per patient, each
 * ending in "----\r\n".
 */
#include "BillingFixture.h"

#include <QTest>

#include "billing/BillingText.h"
#include "billing/RoomCharge.h"
#include "db/DbError.h"
#include "billing/RoomChargeTools.h"
#include "platform/Clock.h"

// The room-charge pass on small sites with a set clock: the periods from the admission time
// of day, catching up, the discharge day, rates, and the copy table.
class tst_roomcharge : public QObject {
    Q_OBJECT

    platform::SettableClock m_clock;

    // Builds a local time; the year has a default, so most calls give only month, day and hour.
    static QDateTime at(int month, int day, int hour, int minute = 0, int year = 2024)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }
    // By default the room-in rate is 0 and the revenue code is RB. Tests pass QVariant() to get
    // NULLs.
    static void addRoom(billingtest::Site &s, const QString &room, const QVariant &rate, const QVariant &roomInRate = 0,
                        const QVariant &revenue = QStringLiteral("RB"))
    {
        s.exec(QStringLiteral("INSERT INTO Build_File..tbCoRoom (RoomID, RoomRate, RoomInRate, RevenueID) VALUES (?, ?, ?, ?)"),
               {room, rate, roomInRate, revenue});
    }
    // A string Room-In is inserted as NULL first and then written straight into
    // patient_data.sqlite. Single quotes in both values are doubled for that raw statement.
    static void admit(billingtest::Site &s, const QString &id, const QDateTime &adm, const QVariant &room = QStringLiteral("R1"),
                      const QVariant &roomIn = 0, const QVariant &lastCharged = QVariant(), const QVariant &discharge = QVariant())
    {
        // Text in the bit column is what a site made before the engine kept bit's 0 or 1 may
        // still hold: written into the file past the engine, as that version stored it.
        const bool legacyText = roomIn.typeId() == QMetaType::QString;
        s.exec(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, DcrDate, RoomID, [Room-In], RoomChargeDate) "
                              "VALUES (?, ?, ?, ?, ?, ?)"), {id, adm, discharge, room, legacyText ? QVariant() : roomIn, lastCharged});
        if (legacyText)
            billingtest::runOnFile(s, QStringLiteral("patient_data.sqlite"),
                                   QStringLiteral("UPDATE tbPatient SET \"Room-In\" = '%1' WHERE IDNum = '%2'")
                                       .arg(roomIn.toString().replace(u'\'', QStringLiteral("''")), QString(id).replace(u'\'', QStringLiteral("''"))));
    }
    // Goes through the driver and orders by SequenceNumber, so the list follows insertion order.
    static QStringList refNums(billingtest::Site &s, const QString &table = QStringLiteral("Billing..tbBillDailyBill"))
    {
        const db::ResultSet rs = s.conn.driver()->query(QStringLiteral("SELECT RefNum FROM ") + table + QStringLiteral(" ORDER BY SequenceNumber"), false);
        QStringList list;
        for (const db::Row &r : rs.rows)
            list.append(r.at(0).toString());
        return list;
    }
    static QDateTime lastCharged(billingtest::Site &s, const QString &id = QStringLiteral("P1"))
    {
        return s.value(QStringLiteral("SELECT RoomChargeDate FROM Patient_DATA..tbPatient WHERE IDNum=?"), {id}).toDateTime();
    }
    // Moves the clock to now first, because the pass takes its current time from the clock.
    billing::RoomChargeResult passAt(billingtest::Site &s, const QDateTime &now, billing::StringLogBox &log,
                                     const billing::RoomChargeOptions &o = {})
    {
        m_clock.set(now);
        return billing::ChargeRoomAccomodation(s.conn, log, o);
    }

private Q_SLOTS:
    void initTestCase() { platform::setClock(&m_clock); }
    void cleanupTestCase() { platform::setClock(nullptr); }

    // Amounts in the billing windows: two decimals, rounded half away from zero on the
    // ten-thousandths of a MONEY column, never "-0.00".
    void amountText_data()
    {
        // Worked cases: 0.005 rounds up to 0.01 and -7.125 rounds to -7.13, both away from zero.
        // -0.004 rounds to zero and loses its sign.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << "1500.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("one decimal") << 1200.5 << "1200.50";
        QTest::newRow("MONEY precision rounds up") << 0.005 << "0.01";
        QTest::newRow("MONEY precision rounds down") << 12.3449 << "12.34";
        QTest::newRow("negative") << -7.125 << "-7.13";
        QTest::newRow("negative that rounds to nothing") << -0.004 << "0.00";
        QTest::newRow("large") << 123456789012.34 << "123456789012.34";
    }
    void amountText()
    {
        QFETCH(double, amount);
        QTEST(billing::amountText(amount), "text");
    }

    // Admitted at 22:00. At 08:00 the next day 10 hours have passed and nothing is charged. At
    // 23:00 that day 25 hours have passed, so one period is charged and RoomChargeDate moves to
    // 22:00.
    void workedTimeline()
    {
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 1500);
        admit(s, QStringLiteral("P1"), at(12, 1, 22));
        billing::StringLogBox log;
        const QString head = QStringLiteral("P1\t12/1/2024 10:00:00 PM\tR1\t Last charged: ");

        passAt(s, at(12, 2, 8), log);
        QCOMPARE(log.text(), head + QStringLiteral("...Skipped elapsed hours:10----\r\n"));
        QVERIFY(refNums(s).isEmpty());

        passAt(s, at(12, 2, 23), log);
        QCOMPARE(log.text(), head + QStringLiteral("...Charged room R1 at rate:1500.00----\r\n"));
        QCOMPARE(refNums(s), QStringList{QStringLiteral("12/01/2024")});
        QCOMPARE(lastCharged(s), at(12, 2, 22));

        // Thirty-five hours after the last charge point, one period is charged. The line shows the
        // old charge point and the 11 hours left over, not the charge.
        passAt(s, at(12, 4, 9), log);
        QCOMPARE(log.text(), head + QStringLiteral("12/2/2024 10:00:00 PM...Skipped elapsed hours:11----\r\n"));
        QCOMPARE(refNums(s), (QStringList{QStringLiteral("12/01/2024"), QStringLiteral("12/02/2024")}));
        QCOMPARE(lastCharged(s), at(12, 3, 22));

        // The last charge point falls on the previous calendar day, and the test expects the
        // discharge notice to charge nothing here: 13 hours are logged as skipped.
        s.exec(QStringLiteral("INSERT INTO Station..tbNurseDischargeNotice (IDNum) VALUES ('P1')"));
        passAt(s, at(12, 4, 11), log);
        QCOMPARE(log.text(), head + QStringLiteral("12/3/2024 10:00:00 PM...Skipped elapsed hours:13----\r\n"));
        QCOMPARE(refNums(s).size(), 2);

        // The charge row as the bill-totals updater will read it.
        const db::ResultSet row = s.conn.driver()->query(QStringLiteral(
            "SELECT IDNum, Quantity, RevenueID, TransDate, DrCr, Amount, RoomID, HostName, UserID FROM Billing..tbBillDailyBill "
            "WHERE RefNum = '12/02/2024'"), false);
        // TransDate is the time of the pass that charged the day, not the period's date. Quantity
        // is 1, and host and user are SERVER.
        QCOMPARE(row.rows.first(), (db::Row{QStringLiteral("P1"), 1.0, QStringLiteral("RB"), at(12, 4, 9), QStringLiteral("D"),
                                            1500.0, QStringLiteral("R1"), QStringLiteral("SERVER"), QStringLiteral("SERVER")}));
    }

    // From 10:30 to 11:00 three days later is 72.5 hours. That makes three periods in one pass,
    // and RoomChargeDate lands 72 hours after admission.
    void catchUpAfterThreeDays()
    {
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 1500);
        admit(s, QStringLiteral("P1"), at(12, 1, 10, 30));
        billing::StringLogBox log;
        const auto r = passAt(s, at(12, 4, 11), log);
        QCOMPARE(r.rowsInserted, 3);
        QCOMPARE(refNums(s), (QStringList{QStringLiteral("12/01/2024"), QStringLiteral("12/02/2024"), QStringLiteral("12/03/2024")}));
        QCOMPARE(lastCharged(s), at(12, 4, 10, 30));
        QVERIFY(log.text().endsWith(QStringLiteral("...Charged room R1 at rate:1500.00----\r\n")));
        // The same pass again inserts nothing.
        QCOMPARE(passAt(s, at(12, 4, 11), log).rowsInserted, 0);
        QCOMPARE(refNums(s).size(), 3);
    }

    void rates_data()
    {
        // A NULL rate charges 0. Room-In of 1 or the text "True" picks RoomInRate. A NULL or empty
        // revenue code falls back to RA.
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<QVariant>("roomInRate");
        QTest::addColumn<QVariant>("revenue");
        QTest::addColumn<QVariant>("roomIn");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("code");
        QTest::newRow("room rate") << QVariant(1500.25) << QVariant(900) << QVariant("RB") << QVariant(0) << 1500.25 << "RB";
        QTest::newRow("NULL rate") << QVariant() << QVariant(900) << QVariant("RB") << QVariant(0) << 0.0 << "RB";
        QTest::newRow("room-in rate") << QVariant(1500) << QVariant(900) << QVariant("RB") << QVariant(1) << 900.0 << "RB";
        QTest::newRow("room-in as text") << QVariant(1500) << QVariant(900) << QVariant("RB") << QVariant("True") << 900.0 << "RB";
        QTest::newRow("no revenue code") << QVariant(1500) << QVariant(900) << QVariant() << QVariant(0) << 1500.0 << "RA";
        QTest::newRow("empty revenue code") << QVariant(1500) << QVariant(900) << QVariant("") << QVariant(0) << 1500.0 << "RA";
    }
    void rates()
    {
        QFETCH(QVariant, rate);
        QFETCH(QVariant, roomInRate);
        QFETCH(QVariant, revenue);
        QFETCH(QVariant, roomIn);
        QFETCH(double, amount);
        QFETCH(QString, code);
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), rate, roomInRate, revenue);
        admit(s, QStringLiteral("P1"), at(12, 1, 10), QStringLiteral("R1"), roomIn);
        billing::StringLogBox log;
        QCOMPARE(passAt(s, at(12, 2, 11), log).rowsInserted, 1);
        QCOMPARE(s.value(QStringLiteral("SELECT Amount FROM Billing..tbBillDailyBill")).toDouble(), amount);
        QCOMPARE(s.value(QStringLiteral("SELECT RevenueID FROM Billing..tbBillDailyBill")).toString(), code);
        QVERIFY(log.text().contains(QStringLiteral("at rate:") + billing::amountText(amount)));
    }

    // The last charge is at 08:00 and the pass runs at 15:00 the same day, so 7 hours have passed
    // and no full day is due.
    void dischargeDay_data()
    {
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QVariant>("billedDate");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<QString>("refNum");
        const QDateTime sameDay = at(12, 5, 8);
        QTest::newRow("no notice") << false << QVariant() << "...Skipped elapsed hours:7" << 0 << sameDay << "";
        QTest::newRow("notice pending") << true << QVariant() << "...Charged room R1 at rate:800.00" << 1 << sameDay << "12/05/2024";
        // Last charged a day earlier, 31 hours have passed and a full period is due. It is charged
        // even though the notice already has a billed date.
        QTest::newRow("already billed") << true << QVariant(at(12, 5, 9)) << "...Already has billed date." << 0 << sameDay << "";
        // The billed date only matters on the day count 0; a full period due is charged.
        QTest::newRow("already billed, a day due") << true << QVariant(at(12, 5, 9)) << "...Charged room R1 at rate:800.00" << 1
                                                   << at(12, 4, 8) << "12/04/2024";
    }
    void dischargeDay()
    {
        QFETCH(bool, notice);
        QFETCH(QVariant, billedDate);
        QFETCH(QString, note);
        QFETCH(int, rows);
        QFETCH(QDateTime, last);
        QFETCH(QString, refNum);
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 800);
        admit(s, QStringLiteral("P1"), at(12, 1, 8), QStringLiteral("R1"), 0, last);
        if (notice)
            s.exec(QStringLiteral("INSERT INTO Station..tbNurseDischargeNotice (IDNum, BilledDate) VALUES ('P1', ?)"), {billedDate});
        billing::StringLogBox log;
        passAt(s, at(12, 5, 15), log);
        QVERIFY2(log.text().endsWith(note + QStringLiteral("----\r\n")), qPrintable(log.text()));
        QCOMPARE(refNums(s).size(), rows);
        if (rows)
            QCOMPARE(refNums(s).first(), refNum);
        if (rows && !billedDate.isValid()) {
            // Later passes that day find the day charged; RoomChargeDate stays on the day.
            passAt(s, at(12, 5, 16), log);
            QVERIFY(log.text().contains(QStringLiteral("already charged.\r\n")));
            QCOMPARE(refNums(s).size(), 1);
            QCOMPARE(lastCharged(s), at(12, 5, 8));
        }
    }

    // A row with the period's RefNum already exists. The pass logs "already charged", inserts
    // nothing, and still moves RoomChargeDate a day ahead.
    void chargedDayIsNotChargedTwice()
    {
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 800);
        admit(s, QStringLiteral("P1"), at(12, 1, 8));
        s.exec(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, RefNum, Amount) VALUES ('P1', '12/01/2024', 800)"));
        billing::StringLogBox log;
        QCOMPARE(passAt(s, at(12, 2, 9), log).rowsInserted, 0);
        QVERIFY(log.text().contains(QStringLiteral("already charged.\r\n...Charged room R1")));
        QCOMPARE(lastCharged(s), at(12, 2, 8));
    }

    // OLD is admitted before the start date and is left out, so two patients are counted. P1 stays
    // two days and an hour, so it gets two periods.
    void testModeAndCopyTable()
    {
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 800);
        admit(s, QStringLiteral("OLD"), at(9, 1, 8), QStringLiteral("R1"), 0, QVariant(), at(9, 3, 9));
        admit(s, QStringLiteral("P1"), at(10, 2, 8), QStringLiteral("R1"), 0, QVariant(), at(10, 4, 9));
        // Charged past its discharge by an earlier run: a negative day count charges nothing.
        admit(s, QStringLiteral("P2"), at(10, 2, 8), QStringLiteral("R1"), 0, at(10, 9, 8), at(10, 4, 9));
        billing::RoomChargeOptions o;
        o.testMode = true;
        o.startDate = QStringLiteral("10/1/2024");
        o.copyTable = true;
        billing::StringLogBox log;
        const auto r = passAt(s, at(12, 31, 12), log, o);
        QCOMPARE(r.patients, 2);
        QCOMPARE(refNums(s, QStringLiteral("Billing..tbBillDailyBill_RA")),
                 (QStringList{QStringLiteral("10/02/2024"), QStringLiteral("10/03/2024")}));
        QVERIFY(refNums(s).isEmpty());
        // RoomChargeDate stops at 48 hours after admission, held by the discharge date, although
        // the clock is months later.
        QCOMPARE(lastCharged(s), at(10, 4, 8));
        QVERIFY(log.text().contains(QStringLiteral("P2\t10/2/2024 8:00:00 AM\tR1\t Last charged: 10/9/2024 8:00:00 AM"
                                                   "...Charged room R1 at rate:800.00----\r\n")));
        QCOMPARE(lastCharged(s, QStringLiteral("P2")), at(10, 9, 8));

        // Reset empties the copy table and clears the last charge date of patients admitted after
        // the start.
        billing::resetLastCharged(s.conn, QStringLiteral("10/1/2024"));
        QVERIFY(refNums(s, QStringLiteral("Billing..tbBillDailyBill_RA")).isEmpty());
        QVERIFY(lastCharged(s, QStringLiteral("P2")).isNull());
    }

    // A has no room and fails with Invalid use of Null. B's Room-In text fails with Type mismatch.
    // C's room is missing, and D is charged normally.
    void badRowIsSkippedAndThePassGoesOn()
    {
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 800);
        admit(s, QStringLiteral("A"), at(12, 1, 8), QVariant());
        admit(s, QStringLiteral("B"), at(12, 1, 8), QStringLiteral("R1"), QStringLiteral("maybe"));
        admit(s, QStringLiteral("C"), at(12, 1, 8), QStringLiteral("R9"));
        admit(s, QStringLiteral("D"), at(12, 1, 8));
        // Room-In is converted only when a day is charged: a patient not yet due is just skipped.
        admit(s, QStringLiteral("E"), at(12, 2, 8), QStringLiteral("R1"), QStringLiteral("maybe"));
        billing::StringLogBox log;
        const auto r = passAt(s, at(12, 2, 9), log);
        QVERIFY(!r.failed);
        // Only A and B count as errors; C's missing room is logged but not counted.
        QCOMPARE(r.skippedOnError, 2);
        // E, admitted an hour before the pass, is the last line, and it is only skipped.
        QVERIFY(log.text().endsWith(QStringLiteral("\tR1\t Last charged: ...Skipped elapsed hours:1----\r\n")));
        QVERIFY(log.text().contains(QStringLiteral("...Not charged: Invalid use of Null----\r\n")));
        QVERIFY(log.text().contains(QStringLiteral("...Not charged: Type mismatch----\r\n")));
        QVERIFY(log.text().contains(QStringLiteral(" Room not found:R9----\r\n")));
        QCOMPARE(refNums(s), QStringList{QStringLiteral("12/01/2024")});
        QCOMPARE(lastCharged(s, QStringLiteral("D")), at(12, 2, 8));
    }

    // A Room-In value that is no truth value stops only a patient who has a day to charge; one
    // with no day due reads as skipped and is no failure.
    void roomInMattersOnlyForAChargedDay_data()
    {
        QTest::addColumn<QDateTime>("admission");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QVariant>("roomIn");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("failures");
        // From 22:00 to 08:00 is 10 hours and to 23:00 the next day is 25 hours; from 08:00 to
        // 09:00 on one day is 1 hour.
        const QDateTime evening = at(12, 1, 22), nextMorning = at(12, 2, 8), nextNight = at(12, 2, 23);
        QTest::newRow("next day, not 24 hours, null") << evening << nextMorning << QVariant() << "...Skipped elapsed hours:10" << 0;
        QTest::newRow("next day, not 24 hours, text") << evening << nextMorning << QVariant(QStringLiteral("maybe"))
                                                      << "...Skipped elapsed hours:10" << 0;
        QTest::newRow("same day, null") << nextMorning << at(12, 2, 9) << QVariant() << "...Skipped elapsed hours:1" << 0;
        QTest::newRow("a day due, null") << evening << nextNight << QVariant() << "...Not charged: Invalid use of Null" << 1;
        QTest::newRow("a day due, text") << evening << nextNight << QVariant(QStringLiteral("maybe"))
                                         << "...Not charged: Type mismatch" << 1;
    }
    void roomInMattersOnlyForAChargedDay()
    {
        QFETCH(QDateTime, admission);
        QFETCH(QDateTime, now);
        QFETCH(QVariant, roomIn);
        QFETCH(QString, note);
        QFETCH(int, failures);
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 800);
        admit(s, QStringLiteral("P1"), admission, QStringLiteral("R1"), roomIn);
        billing::StringLogBox log;
        const auto r = passAt(s, now, log);
        QVERIFY(!r.failed);
        QCOMPARE(r.skippedOnError, failures);
        QVERIFY2(log.text().endsWith(note + QStringLiteral("----\r\n")), qPrintable(log.text()));
        QVERIFY(refNums(s).isEmpty());
    }

    // Both patients are admitted 49 hours before the pass, so each has two days due.
    void stopBeforeTheNextPatient()
    {
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 800);
        admit(s, QStringLiteral("A"), at(12, 1, 8));
        admit(s, QStringLiteral("B"), at(12, 1, 8));
        bool stop = false;
        billing::PassControl c;
        // The pass hands control to the event loop after a patient, and this stub sets the flag
        // there. The check before the next patient then ends the pass.
        c.stopRequested = [&] { return stop; };
        c.processEvents = [&] { stop = true; };
        billing::StringLogBox log;
        m_clock.set(at(12, 3, 9));
        const auto r = billing::ChargeRoomAccomodation(s.conn, log, {}, c);
        QCOMPARE(r.patients, 1);
        // A's two days are both posted before the flag is read, so B gets nothing.
        QCOMPARE(r.rowsInserted, 2);   // the patient being charged completes
    }

    void failedQueryEndsThePass()
    {
        billingtest::Site s;
        // With tbPatient gone, the pass's first query fails. The error text, ending in the
        // location where it happened, is returned and also written to the log.
        s.exec(QStringLiteral("DROP TABLE Patient_DATA..tbPatient"));
        billing::StringLogBox log;
        const auto r = passAt(s, at(12, 3, 9), log);
        QVERIFY(r.failed);
        QVERIFY(r.error.endsWith(QStringLiteral(
            "\r\nin NORVIX_Management_Studio.frmBillRoomAccomodation.ChargeRoomAccomodation at line 10")));
        QVERIFY(log.text().contains(r.error));
    }

    void simulationOfTwoDaysTwoHours()
    {
        billingtest::Site s;
        addRoom(s, QStringLiteral("R1"), 1000);
        // From 10:00 to 12:00 two days later is 50 hours: two whole days at 1000, making 2000.
        admit(s, QStringLiteral("P1"), at(12, 1, 10), QStringLiteral("R1"), 0, QVariant(), at(12, 3, 12));
        billing::StringLogBox log;
        QStringList entries;
        billing::RoomChargeSimulation sim(s.conn, log, [&](const QString &e) { entries.append(e); });
        sim.run(QStringLiteral("P1"));
        QCOMPARE(sim.total(), 2000.0);
        QCOMPARE(entries.first(), QStringLiteral("Admitted 12/1/2024 10:00:00 AM Discharged 12/3/2024 12:00:00 PM"));
        QCOMPARE(entries.mid(1, 2), (QStringList{QStringLiteral("P1\tRB\t12/01/2024\t12/2/2024\tD\t1000.00\tR1"),
                                                 QStringLiteral("P1\tRB\t12/01/2024\t12/3/2024\tD\t1000.00\tR1")}));
        QCOMPARE(entries.last(), QStringLiteral("RoomChagesTotal 2000.00"));
        // The simulation writes no rows and does not touch RoomChargeDate.
        QVERIFY(refNums(s).isEmpty());
        QVERIFY(lastCharged(s).isNull());
        // Without a discharge date the simulation fails instead of running for ever.
        admit(s, QStringLiteral("P2"), at(12, 1, 10));
        bool failed = false;
        try {
            sim.run(QStringLiteral("P2"));
        } catch (const db::DbError &) {
            failed = true;
        }
        QVERIFY(failed);
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(tst_roomcharge)
#include "tst_roomcharge.moc"
