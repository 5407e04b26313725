/*
 * Exercises billing::Process, the pass that carries new tbBillDailyBill and tbInvStockCard rows
 * into each patient's running totals and flags in tbPatient2. Each test builds a fresh Site,
 * inserts rows through the helpers and runs one or more passes with a StringLogBox that collects
 * the log text. It then checks the totals, the two watermarks in tbHospitalInfo, the counts in the
 * result and the log. Setting FeedPassOptions::idNum gives a listing for one patient, and the
 * other options turn on extra department flags. The FeedPassView hooks let a test act between
 * rows.
 */
#include "BillingFixture.h"

#include <QTest>

#include "billing/BillingText.h"
#include "billing/FeedPass.h"

// The running bill-totals pass on small sites: where each row's amount goes, the credit
// line and its flags, the batches, the listing, and what a failure leaves behind.
class tst_billfeed : public QObject {
    Q_OBJECT

    static void addPatient(billingtest::Site &s, const QString &id, const QVariant &creditLine = QVariant(),
                           const QVariant &promissory = QVariant())
    {
        // An invalid QVariant for creditLine or promissory is how the tests leave those columns
        // NULL. Every other column of the new row starts NULL.
        s.exec(QStringLiteral("INSERT INTO Patient_DATA..tbPatient2 (IDNum, CreditLine, withpromisorynote) VALUES (?, ?, ?)"),
               {id, creditLine, promissory});
    }
    static void addDaily(billingtest::Site &s, const QString &id, const QString &drcr, const QString &code, double amount)
    {
        // Each call takes the next SequenceNumber, so on a fresh site the n-th call is row n.
        s.exec(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount) VALUES (?, ?, ?, ?)"),
               {id, drcr, code, amount});
    }
    static void addStock(billingtest::Site &s, const QString &id, const QString &summary, double amount)
    {
        // Every stock row has revenue code PH and quantity 1, which is why the expected listing
        // lines read "P1\tPH\t1".
        s.exec(QStringLiteral("INSERT INTO Inventory..tbInvStockCard (IDnum, SummaryCode, RevenueID, Quantity, Amount) "
                              "VALUES (?, ?, 'PH', 1, ?)"), {id, summary, amount});
    }
    // col is pasted into the SQL text, while the id is bound, so col must be a plain column name.
    static QVariant column(billingtest::Site &s, const QString &col, const QString &id = QStringLiteral("P1"))
    {
        return s.value(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM Patient_DATA..tbPatient2 WHERE IDNum=?"), {id});
    }
    // Feed 0 is the daily-bill watermark and any other value is the stock-card one. The query has
    // no WHERE, so it returns whatever single value the engine gives for the table.
    // watermarksLiveInTheRowOfHospitalOne relies on this to show that a row other than hospital 1
    // is left alone.
    static QVariant watermark(billingtest::Site &s, int feed)
    {
        return s.value(feed == 0 ? QStringLiteral("SELECT Last_tbBillDailyBill_SequenceNum FROM Patient_DATA..tbHospitalInfo")
                                 : QStringLiteral("SELECT Last_tbInvStockCard_SequenceNum FROM Patient_DATA..tbHospitalInfo"));
    }
    // Default options and an empty view give a plain applying pass with no hooks.
    static billing::FeedPassResult pass(billingtest::Site &s, billing::StringLogBox &log,
                                        const billing::FeedPassOptions &o = {}, const billing::FeedPassView &v = {})
    {
        return billing::Process(s.conn, log, o, v);
    }

private Q_SLOTS:
    // Each row posts one daily debit, credit or professional row of 100 and names the one total
    // expected to hold it. Matching on DrCr and code is exact: a leading blank or lower case in
    // the code sends a P row to BILL_DoctorOther. Lower-case d, an unknown DrCr, and the codes FD
    // and PO under P change no total.
    void classification_data()
    {
        QTest::addColumn<QString>("drcr");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("total");   // empty: no total changes
        QTest::newRow("D any") << "D" << "LB" << "BILL_Hospital";
        QTest::newRow("C any") << "C" << "PY" << "BILL_Credit";
        for (const char *c : {"MD", "SU", "PD", "OB"})
            QTest::newRow(qPrintable(QStringLiteral("P %1").arg(QLatin1String(c)))) << "P" << c << "BILL_Doctor";
        QTest::newRow("P MF") << "P" << "MF" << "BILL_DoctorPHIC";
        QTest::newRow("P FP") << "P" << "FP" << "BILL_DoctorPayment";
        QTest::newRow("P SC") << "P" << "SC" << "BILL_Discount";
        QTest::newRow("P BC") << "P" << "BC" << "BILL_Discount";
        QTest::newRow("P SM") << "P" << "SM" << "BILL_DoctorSeniorDisc";
        QTest::newRow("P FD") << "P" << "FD" << "";
        QTest::newRow("P PO") << "P" << "PO" << "";
        QTest::newRow("P other") << "P" << "AN" << "BILL_DoctorOther";
        QTest::newRow("P empty code") << "P" << "" << "BILL_DoctorOther";
        QTest::newRow("P code with blank") << "P" << " MD" << "BILL_DoctorOther";
        QTest::newRow("P code lower case") << "P" << "md" << "BILL_DoctorOther";
        QTest::newRow("lower-case d") << "d" << "LB" << "";
        QTest::newRow("other DRCR") << "X" << "LB" << "";
    }
    void classification()
    {
        QFETCH(QString, drcr);
        QFETCH(QString, code);
        QFETCH(QString, total);
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        addDaily(s, QStringLiteral("P1"), drcr, code, 100);
        billing::StringLogBox log;
        // The first patient has no credit line, so only the totals and the watermark matter here.
        const auto r = pass(s, log);
        QVERIFY(!r.failed);
        // Every one of the eight is written, from NULL to 0; BILL_Pharma is not one of them.
        for (const QString &c : {"BILL_Hospital", "BILL_Doctor", "BILL_Credit", "BILL_DoctorPHIC", "BILL_DoctorSeniorDisc",
                                 "BILL_DoctorOther", "BILL_DoctorPayment", "BILL_Discount"})
            QCOMPARE(column(s, c).toDouble(), c == total ? 100.0 : 0.0);
        QVERIFY(column(s, QStringLiteral("BILL_Pharma")).isNull());
        // The watermark moves to 1 even when the row changed no total, so an unclassified row is
        // not read again by the next pass.
        QCOMPARE(watermark(s, 0).toLongLong(), 1);
        // D, C and P rows are logged, the others are not.
        QCOMPARE(log.text().contains(QStringLiteral("P1\t") + drcr), drcr == "D" || drcr == "C" || drcr == "P");
    }

    // PC subtracts the amount and any other summary code adds it, and lower-case pc counts as
    // other. For example, IS takes 500 and 200 to 550 and 250, while PC takes them to 450 and 150.
    void stockCardSign_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<double>("change");
        QTest::newRow("PC returns") << "PC" << -50.0;
        QTest::newRow("issue") << "IS" << 50.0;
        QTest::newRow("lower-case pc") << "pc" << 50.0;
    }
    void stockCardSign()
    {
        QFETCH(QString, summary);
        QFETCH(double, change);
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        s.exec(QStringLiteral("UPDATE Patient_DATA..tbPatient2 SET BILL_Hospital = 500, BILL_Pharma = 200"));
        addStock(s, QStringLiteral("P1"), summary, 50);
        billing::StringLogBox log;
        QVERIFY(!pass(s, log).failed);
        QCOMPARE(column(s, QStringLiteral("BILL_Hospital")).toDouble(), 500 + change);
        QCOMPARE(column(s, QStringLiteral("BILL_Pharma")).toDouble(), 200 + change);
        QCOMPARE(watermark(s, 1).toLongLong(), 1);
        // The stock listing line ends with the signed change in the amount column, so a PC row
        // shows -50.00.
        QVERIFY(log.text().endsWith(QStringLiteral("P1\tPH\t1\t       50.00\t\t") + billing::amountColumn(billing::amountText(change))));
    }

    void creditLine_data()
    {
        QTest::addColumn<QVariant>("creditLine");
        QTest::addColumn<QVariant>("promissory");
        QTest::addColumn<QVariant>("okeyLabBefore");
        QTest::addColumn<QVariant>("flags");        // expected OkeyLab, OkeyXray and CreditLimitReached
        QTest::addColumn<bool>("reachedLine");
        // Before the row: BILL_Hospital 1100, BILL_Credit 200; the row adds a debit of 100.
        QTest::newRow("balance exactly at the limit") << QVariant(1000) << QVariant() << QVariant() << QVariant(0) << true;
        QTest::newRow("balance below the limit") << QVariant(1000.01) << QVariant() << QVariant() << QVariant(1) << false;
        QTest::newRow("no limit: 0") << QVariant(0) << QVariant() << QVariant() << QVariant(1) << false;
        QTest::newRow("no limit: NULL") << QVariant() << QVariant() << QVariant() << QVariant(1) << false;
        // The limit is zero after rounding, so it counts as no limit and the flags are set to 1.
        QTest::newRow("limit rounding to 0") << QVariant(0.5) << QVariant() << QVariant() << QVariant(1) << false;
        // 1.5 rounds to a nonzero limit, but the balance of 1000 is compared with 1.5 itself, so
        // the line is reached.
        QTest::newRow("limit 1.5 rounds to 2 but compares as 1.5") << QVariant(1.5) << QVariant() << QVariant() << QVariant(0) << true;
        QTest::newRow("promissory note keeps the flags") << QVariant(10) << QVariant(1) << QVariant() << QVariant() << false;
        // When OkeyLab is already 0, the test expects all three flags left as they were (the 7
        // case), although the reached line is still logged.
        QTest::newRow("OkeyLab already false") << QVariant(1000) << QVariant() << QVariant(0) << QVariant(7) << true;
        QTest::newRow("OkeyLab true becomes false") << QVariant(1000) << QVariant() << QVariant(1) << QVariant(0) << true;
    }
    // The balance after the row is BILL_Hospital minus BILL_Credit, 1200 - 200 = 1000. Against a
    // limit of 1000 it is reached, so the flags go to 0. Against 1000.01 it is within, so they go
    // to 1.
    void creditLine()
    {
        QFETCH(QVariant, creditLine);
        QFETCH(QVariant, promissory);
        QFETCH(QVariant, okeyLabBefore);
        QFETCH(QVariant, flags);
        QFETCH(bool, reachedLine);
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"), creditLine, promissory);
        // 7 (1 in the bit column OkeyXray, which the pass would set to 0) marks a flag the pass must not touch.
        s.exec(QStringLiteral("UPDATE Patient_DATA..tbPatient2 SET BILL_Hospital = 1100, BILL_Credit = 200, OkeyLab = ?, "
                              "OkeyXray = 1, CreditLimitReached = 7"), {okeyLabBefore});
        addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 100);
        billing::StringLogBox log;
        QVERIFY(!pass(s, log).failed);
        QCOMPARE(column(s, QStringLiteral("BILL_Hospital")).toDouble(), 1200.0);
        // There are three kinds of expectation. A NULL means the flags are not written at all. A 7
        // means the existing flags are untouched. Otherwise all three columns equal the expected
        // value.
        if (flags.isNull()) {
            QVERIFY(column(s, QStringLiteral("OkeyLab")).isNull());
            QCOMPARE(column(s, QStringLiteral("CreditLimitReached")).toInt(), 7);
        } else if (flags.toInt() == 7) {
            QCOMPARE(column(s, QStringLiteral("OkeyLab")).toInt(), okeyLabBefore.toInt());
            QCOMPARE(column(s, QStringLiteral("OkeyXray")).toInt(), 1);
            QCOMPARE(column(s, QStringLiteral("CreditLimitReached")).toInt(), 7);
        } else {
            QCOMPARE(column(s, QStringLiteral("OkeyLab")).toInt(), flags.toInt());
            QCOMPARE(column(s, QStringLiteral("OkeyXray")).toInt(), flags.toInt());
            // Within the credit line, not its negation.
            QCOMPARE(column(s, QStringLiteral("CreditLimitReached")).toInt(), flags.toInt());
        }
        // The reached line shows the new total and the credit line as amountText formats it, and
        // it appears only when the limit is reached.
        const QString line = QStringLiteral("P1\t BILL:1200.00\t Credit line:") + billing::amountText(creditLine.toDouble())
            + QStringLiteral("\t Credit Limit Reached.");
        QCOMPARE(log.text().contains(line), reachedLine);
    }

    void departmentBoxes_data()
    {
        QTest::addColumn<bool>("icu");
        QTest::addColumn<bool>("diet");
        QTest::newRow("neither") << false << false;
        QTest::newRow("ICU") << true << false;
        QTest::newRow("Dietary") << false << true;
        QTest::newRow("both") << true << true;
    }
    // A credit line of 0 means no limit, so the debit sets OkeyOB to 1. OkeyICU and OkeyDiet are
    // written only when their options are on, and otherwise stay NULL.
    void departmentBoxes()
    {
        QFETCH(bool, icu);
        QFETCH(bool, diet);
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"), 0);
        addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 10);
        billing::StringLogBox log;
        billing::FeedPassOptions o;
        o.writeIcu = icu;
        o.writeDiet = diet;
        QVERIFY(!pass(s, log, o).failed);
        QCOMPARE(column(s, QStringLiteral("OkeyOB")).toInt(), 1);
        QCOMPARE(column(s, QStringLiteral("OkeyICU")).isNull(), !icu);
        QCOMPARE(column(s, QStringLiteral("OkeyDiet")).isNull(), !diet);
    }

    // Each pass takes at most 20 daily rows, so 45 rows go 20, 20, 5 and then 0. The suggested
    // interval is 1000 while rows were found and 50000 after an empty pass.
    void batchesOfTwenty()
    {
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        for (int i = 0; i < 45; ++i)
            addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 0.1);
        billing::StringLogBox log;
        QList<int> rows, intervals;
        for (int i = 0; i < 4; ++i) {
            const auto r = pass(s, log);
            QVERIFY(!r.failed);
            rows.append(r.dailyRows);
            intervals.append(r.interval);
        }
        // The fourth pass finds nothing left, because the watermark already stands at 45.
        QCOMPARE(rows, (QList<int>{20, 20, 5, 0}));
        QCOMPARE(intervals, (QList<int>{1000, 1000, 1000, 50000}));
        QCOMPARE(watermark(s, 0).toLongLong(), 45);
        // Ten-thousandths added as whole numbers: 45 x 0.1 is 4.5, not 4.4999...
        QCOMPARE(column(s, QStringLiteral("BILL_Hospital")).toDouble(), 4.5);
    }

    // With idNum set, the pass only lists that patient's rows. P2's row is absent from the log, no
    // total is written and neither watermark moves. The expected text is compared exactly, blank
    // lines and padding included.
    void listingSubtotals()
    {
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        addDaily(s, QStringLiteral("P1"), QStringLiteral("P"), QStringLiteral("MD"), 10);
        addDaily(s, QStringLiteral("P1"), QStringLiteral("P"), QStringLiteral("MD"), 20);
        addDaily(s, QStringLiteral("P1"), QStringLiteral("P"), QStringLiteral("SU"), 5);
        addDaily(s, QStringLiteral("P2"), QStringLiteral("D"), QStringLiteral("LB"), 99);
        addStock(s, QStringLiteral("P1"), QStringLiteral("PC"), 7);
        billing::StringLogBox log;
        billing::FeedPassOptions o;
        o.idNum = QStringLiteral("P1");
        const auto r = pass(s, log, o);
        QVERIFY(!r.failed);
        QCOMPARE(log.text(), QStringLiteral("\r\nP1\tP\tMD\t       10.00\t       10.00\r\nP1\tP\tMD\t       20.00\t       20.00\r\nSubTotal MD : 30.00\r\n\r\n"
                                            "P1\tP\tSU\t        5.00\t        0.00\r\n\r\n\r\nP1\tPH\t1\t        7.00\t\t       -7.00"));
        QVERIFY(column(s, QStringLiteral("BILL_Doctor")).isNull());
        QCOMPARE(watermark(s, 0).toLongLong(), 0);
        QCOMPARE(watermark(s, 1).toLongLong(), 0);
    }

    // Rows posted in any order are listed grouped by revenue code (then by date), so each
    // code gets one subtotal.
    void listingGroupsInterleavedCodes()
    {
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        // The rows are inserted with dates and RefNums out of order. The listing shows MD before
        // SU, and within SU the row of 2 before the row of 1, because the row of 2 has the earlier
        // date.
        const QStringList dates{QStringLiteral("2024-12-03 09:00:00"), QStringLiteral("2024-12-01 09:00:00"),
                                QStringLiteral("2024-12-02 09:00:00"), QStringLiteral("2024-12-01 10:00:00")};
        const QStringList codes{QStringLiteral("SU"), QStringLiteral("MD"), QStringLiteral("SU"), QStringLiteral("MD")};
        const QList<int> amounts{1, 10, 2, 20};
        for (int i = 0; i < 4; ++i)
            s.exec(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount, TransDate, RefNum) "
                                  "VALUES ('P1', 'P', ?, ?, ?, ?)"),
                   {codes.at(i), amounts.at(i), dates.at(i), QString::number(9 - i)});
        billing::StringLogBox log;
        billing::FeedPassOptions o;
        o.idNum = QStringLiteral("P1");
        QVERIFY(!pass(s, log, o).failed);
        QCOMPARE(log.text(), QStringLiteral("\r\nP1\tP\tMD\t       10.00\t       10.00\r\nP1\tP\tMD\t       20.00\t       20.00\r\nSubTotal MD : 30.00\r\n\r\n"
                                            "P1\tP\tSU\t        2.00\t        0.00\r\nP1\tP\tSU\t        1.00\t        0.00\r\n\r\n"));
    }

    // A stock-card row re-checks the credit line on the new BILL_Hospital, as a daily-bill row does.
    void stockCardRowChecksTheCreditLine_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("reachedLine");
        // Before: BILL_Hospital 900, BILL_Credit 0, CreditLine 1000, flags true; the row moves 100.
        QTest::newRow("issue reaches the limit") << "IS" << 0 << true;
        QTest::newRow("return stays within") << "PC" << 1 << false;
    }
    // From 900, an issue of 100 makes the balance 1000, which meets the limit, so the flags drop
    // to 0. A return makes it 800, which is within, so they stay 1.
    void stockCardRowChecksTheCreditLine()
    {
        QFETCH(QString, summary);
        QFETCH(int, flags);
        QFETCH(bool, reachedLine);
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"), 1000);
        s.exec(QStringLiteral("UPDATE Patient_DATA..tbPatient2 SET BILL_Hospital = 900, BILL_Credit = 0, OkeyLab = 1, "
                              "OkeyOB = 1, CreditLimitReached = 1"));
        addStock(s, QStringLiteral("P1"), summary, 100);
        billing::StringLogBox log;
        QVERIFY(!pass(s, log).failed);
        QCOMPARE(column(s, QStringLiteral("OkeyLab")).toInt(), flags);
        QCOMPARE(column(s, QStringLiteral("OkeyOB")).toInt(), flags);
        QCOMPARE(column(s, QStringLiteral("CreditLimitReached")).toInt(), flags);
        // The reached line for a stock row carries the same wording as for a daily-bill row.
        QCOMPARE(log.text().contains(QStringLiteral("P1\t BILL:1000.00\t Credit line:1000.00\t Credit Limit Reached.")), reachedLine);
    }

    // The apostrophe in the id must pass through both the applying pass and the one-patient
    // listing unchanged.
    void quotedIdIsAppliedLikeAnyOther()
    {
        billingtest::Site s;
        const QString id = QStringLiteral("O'B-1");
        addPatient(s, id);
        addDaily(s, id, QStringLiteral("D"), QStringLiteral("LB"), 75);
        addDaily(s, id, QStringLiteral("C"), QStringLiteral("PY"), 25);
        billing::StringLogBox log;
        QVERIFY(!pass(s, log).failed);
        QCOMPARE(column(s, QStringLiteral("BILL_Hospital"), id).toDouble(), 75.0);
        QCOMPARE(column(s, QStringLiteral("BILL_Credit"), id).toDouble(), 25.0);
        billing::FeedPassOptions o;
        o.idNum = id;
        QVERIFY(!pass(s, log, o).failed);
        QVERIFY(log.text().contains(QStringLiteral("SubTotal LB : 75.00")));
    }

    // A NULL watermark reports no data and stays NULL. Once it is reset to 0, the row for an
    // unknown patient is still counted and passed over.
    void watermarkEdges()
    {
        billingtest::Site s;
        addDaily(s, QStringLiteral("NOBODY"), QStringLiteral("D"), QStringLiteral("LB"), 10);
        billing::StringLogBox log;
        // A NULL watermark matches no row: the feed stands still.
        s.exec(QStringLiteral("UPDATE Patient_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = NULL"));
        auto r = pass(s, log);
        QCOMPARE(r.hasData, false);
        QVERIFY(watermark(s, 0).isNull());
        // A patient with no tbPatient2 row: nothing changes but the watermark.
        s.exec(QStringLiteral("UPDATE Patient_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = 0"));
        r = pass(s, log);
        QCOMPARE(r.dailyRows, 1);
        QCOMPARE(watermark(s, 0).toLongLong(), 1);
    }

    // processEvents runs after the first row is applied and sets stop, so stopRequested is true
    // before the second row. One row is counted, the watermark is 1 and the total is 1.
    void stopEndsBeforeTheNextRow()
    {
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        for (int i = 0; i < 5; ++i)
            addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 1);
        billing::StringLogBox log;
        bool stop = false;
        billing::FeedPassView v;
        v.stopRequested = [&] { return stop; };
        v.processEvents = [&] { stop = true; };   // Stop pressed while the first row was applied
        const auto r = pass(s, log, {}, v);
        QCOMPARE(r.dailyRows, 1);
        QCOMPARE(watermark(s, 0).toLongLong(), 1);
        QCOMPARE(column(s, QStringLiteral("BILL_Hospital")).toDouble(), 1.0);
    }

    // After row 1, another updater moves the watermark to 3. The pass skips rows 2 and 3 with one
    // log line each and applies rows 4 and 5, so three rows are counted, the total is 3 and the
    // watermark ends at 5.
    void rowsAnotherUpdaterAppliedAreLeftAlone()
    {
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        for (int i = 0; i < 5; ++i)
            addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 1);
        billing::StringLogBox log;
        billing::FeedPassView v;
        bool moved = false;
        // While the pass yields after its first row, a second updater applies rows 2 and 3.
        v.processEvents = [&] {
            if (!moved)
                s.exec(QStringLiteral("UPDATE Patient_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = 3"));
            moved = true;
        };
        const auto r = pass(s, log, {}, v);
        QVERIFY(!r.failed);
        QCOMPARE(r.dailyRows, 3);
        QCOMPARE(column(s, QStringLiteral("BILL_Hospital")).toDouble(), 3.0);
        QCOMPARE(watermark(s, 0).toLongLong(), 5);
        for (int seq : {2, 3})
            QVERIFY2(log.text().contains(QStringLiteral("\r\nSequenceNumber %1 was already applied by another updater; skipped.\r\n").arg(seq)),
                     qPrintable(log.text()));
        QCOMPARE(log.text().count(QStringLiteral("skipped.")), 2);
    }

    // The feeds read their watermarks from the row they move (HOSPITALID '1'), whatever other
    // rows the table holds.
    void watermarksLiveInTheRowOfHospitalOne()
    {
        // Five daily rows of 1 and five stock issues of 10 give 5 + 50 = 55 on BILL_Hospital. Both
        // of hospital 1's watermarks go from 0 to 5.
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        // The first row of the table is another one, further on.
        s.exec(QStringLiteral("UPDATE Patient_DATA..tbHospitalInfo SET HospitalID = 0, Last_tbBillDailyBill_SequenceNum = 3, "
                              "Last_tbInvStockCard_SequenceNum = 3"));
        s.exec(QStringLiteral("INSERT INTO Patient_DATA..tbHospitalInfo VALUES (1, 0, 0)"));
        for (int i = 0; i < 5; ++i) {
            addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 1);
            addStock(s, QStringLiteral("P1"), QStringLiteral("IS"), 10);
        }
        billing::StringLogBox log;
        const auto r = pass(s, log);
        QVERIFY(!r.failed);
        QCOMPARE(column(s, QStringLiteral("BILL_Hospital")).toDouble(), 55.0);
        QCOMPARE(watermark(s, 0).toLongLong(), 3);   // the first row is left as it was
        QCOMPARE(s.value(QStringLiteral("SELECT Last_tbBillDailyBill_SequenceNum FROM Patient_DATA..tbHospitalInfo WHERE HOSPITALID='1'")).toInt(), 5);
        QCOMPARE(s.value(QStringLiteral("SELECT Last_tbInvStockCard_SequenceNum FROM Patient_DATA..tbHospitalInfo WHERE HOSPITALID='1'")).toInt(), 5);
    }

    // A watermark that cannot move would have every later pass apply the same rows again (or
    // none, for ever): the pass stops at the first such row and says why.
    void watermarkThatCannotMoveStopsThePass_data()
    {
        // breakIt is plain SQLite run on the file with runOnFile. RAISE(IGNORE) in a BEFORE UPDATE
        // trigger drops the update silently, so the watermark stays at 0 without any error.
        // Renumbering the only row removes hospital 1 altogether.
        QTest::addColumn<QString>("breakIt");    // SQLite text run on patient_data.sqlite
        QTest::addColumn<int>("feed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no row of hospital 1") << "UPDATE tbHospitalInfo SET HospitalID = 2" << 0
                                              << "PATIENT_DATA..tbHospitalInfo has no row with HOSPITALID '1'";
        QTest::newRow("daily-bill update changes nothing")
            << "CREATE TRIGGER hold BEFORE UPDATE OF Last_tbBillDailyBill_SequenceNum ON tbHospitalInfo BEGIN SELECT RAISE(IGNORE); END"
            << 0 << "The watermark Last_tbBillDailyBill_SequenceNum did not move to 1; it stands at 0.";
        QTest::newRow("stock-card update changes nothing")
            << "CREATE TRIGGER hold BEFORE UPDATE OF Last_tbInvStockCard_SequenceNum ON tbHospitalInfo BEGIN SELECT RAISE(IGNORE); END"
            << 1 << "The watermark Last_tbInvStockCard_SequenceNum did not move to 1; it stands at 0.";
    }
    void watermarkThatCannotMoveStopsThePass()
    {
        QFETCH(QString, breakIt);
        QFETCH(int, feed);
        QFETCH(QString, message);
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        for (int i = 0; i < 3; ++i) {
            if (feed == 0)
                addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 1);
            else
                addStock(s, QStringLiteral("P1"), QStringLiteral("IS"), 1);
        }
        // The trigger or renumbering is put in place after the rows are inserted and before the
        // pass runs.
        billingtest::runOnFile(s, QStringLiteral("patient_data.sqlite"), breakIt);
        billing::StringLogBox log;
        const auto r = pass(s, log);
        QVERIFY(r.failed);
        QVERIFY2(r.error.contains(message), qPrintable(r.error));
        QVERIFY(log.text().contains(message));
        // The failing feed counts no rows, and BILL_Hospital stays NULL, so the total of the first
        // row is not kept when its watermark cannot move.
        QCOMPARE(feed == 0 ? r.dailyRows : r.stockRows, 0);
        QVERIFY(column(s, QStringLiteral("BILL_Hospital")).isNull());
    }

    // A session that has SET NOCOUNT ON reports no row counts; the watermark's move is read
    // all the same.
    void noCountOnTheSessionChangesNothing()
    {
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        for (int i = 0; i < 3; ++i) {
            addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 1);
            addStock(s, QStringLiteral("P1"), QStringLiteral("IS"), 10);
        }
        // NOCOUNT is set on s.conn, the same connection the pass uses.
        s.exec(QStringLiteral("SET NOCOUNT ON"));
        billing::StringLogBox log;
        const auto r = pass(s, log);
        QVERIFY2(!r.failed, qPrintable(r.error));
        QCOMPARE(r.dailyRows, 3);
        QCOMPARE(r.stockRows, 3);
        // Three daily rows of 1 and three stock issues of 10 give 3 + 30 = 33.
        QCOMPARE(column(s, QStringLiteral("BILL_Hospital")).toDouble(), 33.0);
        QCOMPARE(watermark(s, 0).toLongLong(), 3);
        QCOMPARE(watermark(s, 1).toLongLong(), 3);
        QVERIFY(!log.text().contains(QStringLiteral("skipped")));
    }

    // Subtotals restart at every change of revenue code, also after rows without one: the
    // amounts of rows with no code are never added to the next code's subtotal.
    void listingSubtotalRestartsAfterRowsWithoutCode()
    {
        // A NULL code and an empty code are listed first, with 5 and 7. The LB subtotal is 30, not
        // 42, because the rows without a code are not carried into it.
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        s.exec(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount) VALUES ('P1', 'D', NULL, 5)"));
        addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QString(), 7);
        addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 10);
        addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 20);
        addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("XR"), 1);
        billing::StringLogBox log;
        billing::FeedPassOptions o;
        o.idNum = QStringLiteral("P1");
        QVERIFY(!pass(s, log, o).failed);
        QCOMPARE(log.text(), QStringLiteral("\r\nP1\tD\t\t        5.00\t        5.00\r\nP1\tD\t\t        7.00\t        7.00\r\nP1\tD\tLB\t       10.00\t       10.00\r\nP1\tD\tLB\t       20.00\t       20.00\r\n"
                                            "SubTotal LB : 30.00\r\n\r\nP1\tD\tXR\t        1.00\t        1.00\r\n\r\n"));
    }

    // The patient has a NULL credit line, so the debit writes the flags, and the dropped OkeyOB
    // column makes that write fail.
    void failureLeavesTheRowUnapplied()
    {
        billingtest::Site s;
        addPatient(s, QStringLiteral("P1"));
        addDaily(s, QStringLiteral("P1"), QStringLiteral("D"), QStringLiteral("LB"), 10);
        // The flags are written only on a credit change; without the column that write fails.
        s.exec(QStringLiteral("ALTER TABLE Patient_DATA..tbPatient2 DROP COLUMN OkeyOB"));
        billing::StringLogBox log;
        bool computing = false;
        billing::FeedPassView v;
        v.showComputing = [&](bool on) { computing = on; };
        const auto r = pass(s, log, {}, v);
        QVERIFY(r.failed);
        // A failed pass suggests an interval of 0, and showComputing is left on because the steps
        // after the rows never ran.
        QCOMPARE(r.interval, 0);
        QVERIFY(computing);   // the end-of-pass steps did not run
        QVERIFY(log.text().contains(QStringLiteral("\r\nin NORVIX_Management_Studio.frmBillUpdater.Process at line 46")));
        // The totals and the watermark rolled back together.
        QCOMPARE(watermark(s, 0).toLongLong(), 0);
        QVERIFY(column(s, QStringLiteral("BILL_Hospital")).isNull());
    }
};

// No widgets are used, so the tests run under a core application.
QTEST_GUILESS_MAIN(tst_billfeed)
#include "tst_billfeed.moc"
