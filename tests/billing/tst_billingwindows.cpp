/*
 * Drives the bill-updater and room-accommodation windows as real widgets against a throwaway
 * billing site, and checks what they show, save as settings, write to the database and log. Each
 * test first builds a WindowSite. It points settings, the program folder, dialogs, the log view
 * and the shared connection at a temporary folder, and its destructor undoes them. Windows must be
 * created after it so that they load from that site. Timers are fired by hand through tick. One
 * settable clock is installed for the whole run, so timestamps and charge periods are fixed.
 * Controls are looked up by object name through child.
 */
#include "BillingFixture.h"
#include "WindowKeysAndLayout.h"
#include "WholeCaptions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include "billing/frmBillRoomAccomodation.h"
#include "billing/frmBillUpdater.h"
#include "config/CapturedLog.h"
#include "config/Settings.h"
#include "config/SharedConnection.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

// A program folder whose DBServer.txt points at a small billing site, opened as the shared
// connection, with dialogs, program log and clock captured.
struct WindowSite {
    // Declared first, so it is destroyed last, after every member and setting that points into the
    // folder.
    QTemporaryDir dir;
    // Records every box the windows show, in order, and answers from a queue that tests fill with
    // queue(); tests read shown or texts() and clear shown between steps.
    platform::ScriptedDialogs dialogs;
    // Stands in as the program log view; tests read its content to see what a window wrote there.
    CapturedLog log;
    // A connection of the test's own, used to seed and inspect the site apart from the windows'
    // shared connection.
    db::Connection conn;
    // The order matters: the settings root comes before any setting is saved, and the folder and
    // its DBServer.txt are in place before OpenDB opens the shared connection.
    WindowSite()
    {
        settings::setSettingsRoot(dir.filePath(QStringLiteral("settings")));
        const QString cs = billingtest::createSite(dir.filePath(QStringLiteral("db")));
        platform::setProgramFolder(dir.path());
        SaveDBServer(dir.path(), cs);
        platform::setDialogs(&dialogs);
        setLogViewProvider([this] { return &log; });
        // Clears whatever shared state an earlier test left, so that OpenDB starts from this site
        // only.
        shared::resetSharedStateForTests();
        OpenDB();
        conn.open(cs);
    }
    // Resets the global hooks so that none of them still points at the dialogs, log or folder of a
    // site being destroyed.
    ~WindowSite()
    {
        shared::resetSharedStateForTests();
        setLogViewProvider(nullptr);
        platform::setDialogs(nullptr);
        platform::setProgramFolder(QString());
    }
};

// Fires a window timer the way its interval would.
void tick(QTimer *t) { QMetaObject::invokeMethod(t, "timeout"); }

// Finds a descendant by object name. qFatal ends the whole run, so a renamed control fails at once
// with its name instead of crashing later on a null pointer.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

// The two billing windows on real widgets: load, Start/Stop orders, timers, maintenance buttons.
class tst_billingwindows : public QObject {
    Q_OBJECT

    platform::SettableClock m_clock{QDateTime(QDate(2024, 12, 2), QTime(23, 0))};

private Q_SLOTS:
    // Installs the clock once for every test. A test that moves it must set it back to the start
    // time, as roomWindowRunsEveryTenthTick does at its end.
    void initTestCase()
    {
        platform::setClock(&m_clock);
    }
    void cleanupTestCase() { platform::setClock(nullptr); }

    // A NULL stock-card watermark is expected to show as 0 and the bill watermark as its stored
    // 12. Check boxes load from the BillUpdater section (chkOkeyRevN) and the patient box from the
    // "last" section. Loading starts only the blinker, not timer1.
    void updaterLoadsSettingsAndWatermarks()
    {
        WindowSite site;
        site.conn.execute(QStringLiteral("UPDATE Patient_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = 12, "
                                         "Last_tbInvStockCard_SequenceNum = NULL"));
        SaveSetting(AppTitle, QStringLiteral("BillUpdater"), QStringLiteral("chkOkeyRev1"), QStringLiteral("1"));
        SaveSetting(AppTitle, QStringLiteral("last"), QStringLiteral("txtIDNum"), QStringLiteral("P7"));
        frmBillUpdater w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Patient Bill Update v") + QStringLiteral(NORVIX_VERSION));
        QCOMPARE(child<QLabel>(&w, "lblTitle")->text(), QStringLiteral("NORVIX Patient Bill Compiler (do not close)"));
        QCOMPARE(child<QLineEdit>(&w, "txtLastSequenceNum_0")->text(), QStringLiteral("12"));
        QCOMPARE(child<QLineEdit>(&w, "txtLastSequenceNum_1")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(&w, "txtIDNum")->text(), QStringLiteral("P7"));
        QVERIFY(!child<QCheckBox>(&w, "chkOkeyRev_0")->isChecked());
        QVERIFY(child<QCheckBox>(&w, "chkOkeyRev_1")->isChecked());
        QVERIFY(!w.timer1()->isActive());
        QVERIFY(w.runningTimer()->isActive());
        QVERIFY(site.dialogs.shown.isEmpty());

        // Clicking a box saves its setting at once, without any Save step.
        child<QCheckBox>(&w, "chkOkeyRev_0")->click();
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("BillUpdater"), QStringLiteral("chkOkeyRev0")), QStringLiteral("1"));
    }

    // Swaps tbHospitalInfo for a table without the watermark columns. Loading is then expected to
    // show one error naming the missing column, run Update DB (which adds the columns and says
    // "Done."), and still finish loading the settings.
    void updaterLoadFailureRepairsAndGoesOn()
    {
        WindowSite site;
        site.conn.execute(QStringLiteral("DROP TABLE Patient_DATA..tbHospitalInfo"));
        site.conn.execute(QStringLiteral("CREATE TABLE Patient_DATA..tbHospitalInfo (HospitalID int NOT NULL PRIMARY KEY)"));
        site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbHospitalInfo VALUES (1)"));
        SaveSetting(AppTitle, QStringLiteral("BillUpdater"), QStringLiteral("chkOkeyRev0"), QStringLiteral("1"));
        frmBillUpdater w;
        QCOMPARE(site.dialogs.texts().size(), 2);
        QVERIFY(site.dialogs.texts().first().contains(QStringLiteral("Last_tbBillDailyBill_SequenceNum")));
        QCOMPARE(site.dialogs.texts().last(), QStringLiteral("Done."));
        QVERIFY(child<QCheckBox>(&w, "chkOkeyRev_0")->isChecked());   // loading went on
        // Update DB created the watermark columns.
        QVERIFY(site.conn.scalar(QStringLiteral("SELECT Last_tbInvStockCard_SequenceNum FROM Patient_DATA..tbHospitalInfo")).isNull());
    }

    // Seeds one daily-bill row and one stock-card row for P1, so the first pass has something to
    // list from both tables.
    void updaterStartTickStop()
    {
        WindowSite site;
        site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient2 (IDNum) VALUES ('P1')"));
        site.conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount) VALUES ('P1', 'D', 'LB', 5)"));
        site.conn.execute(QStringLiteral("INSERT INTO Inventory..tbInvStockCard (IDnum, SummaryCode, RevenueID, Quantity, Amount) "
                                         "VALUES ('P1', 'PH', '1', 2, 30)"));
        frmBillUpdater w;
        auto *lblRunning = child<QLabel>(&w, "lblRunning");
        const QColor before = lblRunning->palette().color(QPalette::Window);
        // Start runs timer1 at 1000 ms; the blinker keeps going.
        child<QPushButton>(&w, "cmdStart")->click();
        QVERIFY(w.timer1()->isActive());
        QCOMPARE(w.timer1()->interval(), 1000);
        QVERIFY(w.runningTimer()->isActive());
        // The first tick runs a pass. It lists P1's rows with running totals and moves the bill
        // watermark to 1, the sequence of the single seeded row.
        tick(w.timer1());
        QVERIFY(w.logText().startsWith(QStringLiteral("\r\nP1\tD\tLB\t        5.00\t        5.00")));
        // The time stands on a line of its own, after the pass's last amount.
        QVERIFY2(w.logText().endsWith(QStringLiteral("       30.00\r\n12/2/2024 11:00:00 PM Done Checking\r\n")), qPrintable(w.logText()));
        QCOMPARE(child<QLineEdit>(&w, "txtLastSequenceNum_0")->text(), QStringLiteral("1"));
        QVERIFY(child<QLabel>(&w, "lblHasData")->isVisibleTo(&w));
        QVERIFY(!child<QLabel>(&w, "lblComputing")->isVisibleTo(&w));
        QCOMPARE(w.timer1()->interval(), 1000);
        QCOMPARE(lblRunning->text(), QStringLiteral("."));
        // A pass that found data shows lblHasData and changes lblRunning's background.
        QVERIFY(lblRunning->palette().color(QPalette::Window) != before);
        // The second tick finds no new rows. The test expects the interval to grow to 50000 ms and
        // the background to return to its first colour.
        tick(w.timer1());
        QCOMPARE(w.timer1()->interval(), 50000);
        QCOMPARE(lblRunning->palette().color(QPalette::Window), before);
        // Each tick adds one dot. Two ticks so far plus eight more make ten dots, and the eleventh
        // tick empties the label.
        for (int i = 2; i < 10; ++i)
            tick(w.timer1());
        QCOMPARE(lblRunning->text(), QStringLiteral(".........."));
        tick(w.timer1());
        QCOMPARE(lblRunning->text(), QString());

        // Stop sets a stop request that stays set. It stops both timers and hides the running
        // frame.
        child<QPushButton>(&w, "cmdStop")->click();
        QVERIFY(w.stopRequested());
        QVERIFY(!w.timer1()->isActive());
        QVERIFY(!w.runningTimer()->isActive());
        QVERIFY(!child<QFrame>(&w, "fraRunning")->isVisibleTo(&w));

        // After Stop a listing Start lists nothing: the stop request still stands.
        child<QLineEdit>(&w, "txtIDNum")->setText(QStringLiteral("P1"));
        child<QPushButton>(&w, "cmdStart")->click();
        QVERIFY(!w.logText().contains(QStringLiteral("P1\tD")));
        QVERIFY(w.stopRequested());
        QVERIFY(!w.timer1()->isActive());
        // RUN empties the patient box (and its setting) and stops.
        child<QPushButton>(&w, "cmdRun")->click();
        QCOMPARE(child<QLineEdit>(&w, "txtIDNum")->text(), QString());
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("last"), QStringLiteral("txtIDNum"), QStringLiteral("x")), QString());
        // With the patient box empty, Start is the timed run again. It clears the stop request and
        // restarts timer1.
        child<QPushButton>(&w, "cmdStart")->click();
        QVERIFY(!w.stopRequested());
        QVERIFY(w.timer1()->isActive());
    }

    // P1 has a hospital total of 1200.5 and a credit of 200. Two daily-bill rows are seeded: X's
    // before P1's admission and P1's after it.
    void updaterMaintenancePanel()
    {
        WindowSite site;
        site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient2 (IDNum, BILL_Hospital, BILL_Credit) VALUES ('P1', 1200.5, 200)"));
        site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate) VALUES ('P1', '2024-11-30 08:15:00')"));
        site.conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, TransDate, DrCr, Amount) VALUES ('X', '2024-11-29 09:00:00', 'D', 1)"));
        site.conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, TransDate, DrCr, Amount) VALUES ('P1', '2024-11-30 09:00:00', 'D', 1)"));
        frmBillUpdater w;
        auto *frame1 = child<QGroupBox>(&w, "Frame1");
        QVERIFY(frame1->isHidden());
        // Frame1, the maintenance panel, stays hidden until Frame2 is clicked. Opening it enables
        // the set-sequence buttons and makes the watermark boxes editable.
        QTest::mouseClick(child<QFrame>(&w, "Frame2"), Qt::LeftButton);
        QVERIFY(!frame1->isHidden());
        QVERIFY(child<QPushButton>(&w, "cmdSetLastSeqNum_1")->isEnabled());
        QVERIFY(!child<QLineEdit>(&w, "txtLastSequenceNum_0")->isReadOnly());

        child<QLineEdit>(&w, "txtIDNum")->setText(QStringLiteral("P1"));
        child<QPushButton>(&w, "cmdInquire")->click();
        // Totals right-aligned with two decimals; a NULL total leaves the bare label.
        QVERIFY2(w.logText().startsWith(QStringLiteral("\r\n-------------\r\nBILL_Hospital                1200.50\r\n"
                                                       "BILL_Pharma             \r\nBILL_Doctor             \r\n"
                                                       "BILL_Credit                   200.00\r\n")),
                 qPrintable(w.logText()));
        // The inquiry ends with the last total label, which here is NULL and bare, with no line
        // break after it.
        QVERIFY(w.logText().endsWith(QStringLiteral("\r\nBILL_Discount           ")));

        // Update DB is run twice and must say "Done." both times, so it can be repeated on a site
        // that already has its columns.
        child<QPushButton>(&w, "cmdFixDB")->click();
        child<QPushButton>(&w, "cmdFixDB")->click();
        QCOMPARE(site.dialogs.texts(), (QStringList{QStringLiteral("Done."), QStringLiteral("Done.")}));
        site.dialogs.shown.clear();

        // The box text goes to the database as a bigint value, and the engine's conversion error
        // comes back as the only box shown.
        child<QLineEdit>(&w, "txtLastSequenceNum_0")->setText(QStringLiteral("1; DROP"));
        child<QPushButton>(&w, "cmdSetLastSeqNum_0")->click();
        QCOMPARE(site.dialogs.texts(), QStringList{QStringLiteral("Error converting data type varchar to bigint.")});
        site.dialogs.shown.clear();

        // Init asks first; No changes nothing.
        const QString initQuestion = QStringLiteral(
            "Init sets the bill totals of every admitted patient, and of every patient admitted on or after the start date, "
            "to 0 and moves both watermarks back to that date. Continue?");
        // With no answer queued, the question gets No. The start box keeps its default, and
        // neither a total nor the watermark changes.
        child<QPushButton>(&w, "cmdGetSequenceNum")->click();
        QCOMPARE(site.dialogs.texts(), QStringList{initQuestion});
        QCOMPARE(site.dialogs.shown.first().buttons, platform::Buttons::YesNo);
        QCOMPARE(child<QLineEdit>(&w, "txtStartDate")->text(), QStringLiteral("1/1/2022"));
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT BILL_Hospital FROM Patient_DATA..tbPatient2")).toDouble(), 1200.5);
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT Last_tbBillDailyBill_SequenceNum FROM Patient_DATA..tbHospitalInfo")).toInt(), 0);
        site.dialogs.shown.clear();

        // Init: the earliest admitted patient's admission is the start date.
        site.dialogs.queue(platform::Answer::Yes);
        child<QPushButton>(&w, "cmdGetSequenceNum")->click();
        QCOMPARE(child<QLineEdit>(&w, "txtStartDate")->text(), QStringLiteral("11/30/2024 8:15:00 AM"));
        QCOMPARE(child<QLineEdit>(&w, "txtLastIDNum")->text(), QStringLiteral("P1"));
        // With two daily-bill rows seeded, the test expects the bill watermark at 2, shown in a
        // box and written to tbHospitalInfo, and P1's totals zeroed.
        QCOMPARE(site.dialogs.texts(), (QStringList{initQuestion, QStringLiteral("set to 2")}));
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT Last_tbBillDailyBill_SequenceNum FROM Patient_DATA..tbHospitalInfo")).toInt(), 2);
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT BILL_Hospital FROM Patient_DATA..tbPatient2")).toDouble(), 0.0);
        // The log holds the SQL that Init ran, with the start date taken from P1's admission.
        QVERIFY(w.logText().contains(QStringLiteral(" where admdate >=CONVERT(DATETIME,'11/30/2024 8:15:00 AM')")));
    }

    // P1 is admitted at 22:00 the day before the clock's 23:00, so 25 hours have passed and one
    // day is due. The room window starts timer1 at load, every 60000 ms, and counts ticks.
    void roomWindowRunsEveryTenthTick()
    {
        WindowSite site;
        site.conn.execute(QStringLiteral("INSERT INTO Build_File..tbCoRoom (RoomID, RoomRate) VALUES ('R1', 800)"));
        site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, RoomID, [Room-In]) VALUES ('P1', '2024-12-01 22:00:00', 'R1', 0)"));
        frmBillRoomAccomodation w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Room Accomodation Charging"));
        QCOMPARE(child<QLineEdit>(&w, "txtStartDate")->text(), QStringLiteral("10/1/2024"));
        QVERIFY(w.timer1()->isActive());
        QCOMPARE(w.timer1()->interval(), 60000);
        // Nine ticks only count. The tenth runs a pass and sets the count back to 0.
        for (int i = 0; i < 9; ++i)
            tick(w.timer1());
        QCOMPARE(w.tickCount(), 9);
        QVERIFY(w.logText().isEmpty());
        tick(w.timer1());
        QCOMPARE(w.tickCount(), 0);
        QVERIFY(w.logText().contains(QStringLiteral("...Charged room R1 at rate:800.00")));

        // Stop, then Start: the immediate pass ends before its first patient.
        m_clock.set(QDateTime(QDate(2024, 12, 3), QTime(23, 0)));
        // With the clock one day later, this tick counts 0 to 1 but does not run a pass.
        tick(w.timer1());
        child<QPushButton>(&w, "cmdStop")->click();
        QVERIFY(!w.timer1()->isActive());
        QVERIFY(!child<QFrame>(&w, "fraRunning")->isVisibleTo(&w));
        child<QPushButton>(&w, "cmdStart")->click();
        QVERIFY(w.logText().isEmpty());
        // The immediate pass of Start posts nothing, so only the first day's row exists.
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill")).toInt(), 1);
        QVERIFY(!w.stopRequested());
        QVERIFY(w.timer1()->isActive());
        QVERIFY(w.runningTimer()->isActive());
        QCOMPARE(w.tickCount(), 1);   // Start and Stop leave the count alone
        // Nine ticks take the count from 1 to 10. That pass charges the day that came due when the
        // clock moved, which makes two rows.
        for (int i = 0; i < 9; ++i)
            tick(w.timer1());
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill")).toInt(), 2);
        // Puts the shared clock back for the tests that follow.
        m_clock.set(QDateTime(QDate(2024, 12, 2), QTime(23, 0)));
    }

    // A close that arrives between rows stops the pass there, and the window closes once the
    // pass has ended: never a window torn down under a pass that is still posting.
    void closeDuringPassWaitsForTheRowBoundary()
    {
        // Three patients, so a pass that stops between rows leaves visible work undone.
        const QStringList patients{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
        {
            WindowSite site;
            for (const QString &id : patients) {
                site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient2 (IDNum) VALUES ('%1')").arg(id));
                site.conn.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount) "
                                                 "VALUES ('%1', 'D', 'LB', 5)").arg(id));
            }
            frmBillUpdater w;
            w.show();
            child<QPushButton>(&w, "cmdStart")->click();
            // The zero-delay close runs only when the pass hands control to the event loop between
            // rows. So the first patient is posted (watermark 1, hospital total 5) and the others
            // are not.
            QTimer::singleShot(0, &w, &QWidget::close);
            tick(w.timer1());
            QVERIFY(!w.isVisible());
            QVERIFY(!w.passRunning());
            QCOMPARE(site.conn.scalar(QStringLiteral("SELECT Last_tbBillDailyBill_SequenceNum FROM Patient_DATA..tbHospitalInfo")).toInt(), 1);
            QCOMPARE(site.conn.scalar(QStringLiteral("SELECT SUM(BILL_Hospital) FROM Patient_DATA..tbPatient2")).toDouble(), 5.0);
        }
        {
            WindowSite site;
            site.conn.execute(QStringLiteral("INSERT INTO Build_File..tbCoRoom (RoomID, RoomRate) VALUES ('R1', 800)"));
            for (const QString &id : patients)
                site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, RoomID, [Room-In]) "
                                                 "VALUES ('%1', '2024-12-01 22:00:00', 'R1', 0)").arg(id));
            frmBillRoomAccomodation w;
            w.show();
            // Queued before Start, because Start runs its pass at once. The test expects one
            // patient charged and one RoomChargeDate set before the window closes.
            QTimer::singleShot(0, &w, &QWidget::close);
            child<QPushButton>(&w, "cmdStart")->click();
            QVERIFY(!w.isVisible());
            QVERIFY(!w.passRunning());
            QCOMPARE(site.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill")).toInt(), 1);
            QCOMPARE(site.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_DATA..tbPatient WHERE RoomChargeDate IS NOT NULL")).toInt(), 1);
        }
    }

    // P1 stays three days and an hour between admission and discharge, at a rate of 800.
    void roomWindowTools()
    {
        WindowSite site;
        site.conn.execute(QStringLiteral("INSERT INTO Build_File..tbCoRoom (RoomID, RoomRate) VALUES ('R1', 800)"));
        site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, DcrDate, RoomID, [Room-In]) "
                                         "VALUES ('P1', '2024-10-05 08:00:00', '2024-10-08 09:00:00', 'R1', 0)"));
        frmBillRoomAccomodation w;
        // Update DB on a site that has both: two error boxes, then "Done.".
        child<QPushButton>(&w, "cmdFixDB")->click();
        QCOMPARE(site.dialogs.texts().size(), 3);
        QCOMPARE(site.dialogs.texts().last(), QStringLiteral("Done."));
        site.dialogs.shown.clear();

        // Replay with equal dates runs nothing; over two days it runs two test-mode passes.
        child<QCheckBox>(&w, "chktbBillDailyBill_RA")->setChecked(true);
        child<QLineEdit>(&w, "txtStartDate")->setText(QStringLiteral("10/3/2024"));
        child<QLineEdit>(&w, "txtEndDate")->setText(QStringLiteral("10/3/2024"));
        child<QPushButton>(&w, "cmdCheckDates")->click();
        QVERIFY(child<QCheckBox>(&w, "chkTestMode")->isChecked());
        QVERIFY(w.logText().isEmpty());
        child<QLineEdit>(&w, "txtEndDate")->setText(QStringLiteral("10/5/2024"));
        child<QPushButton>(&w, "cmdCheckDates")->click();
        // After a replay, the start box has moved up to the end date.
        QCOMPARE(child<QLineEdit>(&w, "txtStartDate")->text(), QStringLiteral("10/5/2024"));
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill_RA")).toInt(), 3);
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill")).toInt(), 0);

        // Reset asks first; No changes nothing.
        child<QLineEdit>(&w, "txtStartDate")->setText(QStringLiteral("10/1/2024"));
        const QString resetQuestion = QStringLiteral(
            "Reset clears the last room-charge date of every patient admitted after 10/1/2024 and deletes every row of "
            "Billing..tbBillDailyBill_RA. Continue?");
        child<QPushButton>(&w, "cmdResetLastCharged")->click();
        QCOMPARE(site.dialogs.texts(), QStringList{resetQuestion});
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill_RA")).toInt(), 3);
        QVERIFY(!site.conn.scalar(QStringLiteral("SELECT RoomChargeDate FROM Patient_DATA..tbPatient")).isNull());
        site.dialogs.shown.clear();
        // Only a queued Yes lets Reset clear RoomChargeDate and empty the copy table.
        site.dialogs.queue(platform::Answer::Yes);
        child<QPushButton>(&w, "cmdResetLastCharged")->click();
        QCOMPARE(site.dialogs.texts(), (QStringList{resetQuestion, QStringLiteral("DONE.")}));
        QCOMPARE(site.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill_RA")).toInt(), 0);
        QVERIFY(site.conn.scalar(QStringLiteral("SELECT RoomChargeDate FROM Patient_DATA..tbPatient")).isNull());

        // Check Compute simulates P1's stay to discharge. Three whole days at 800 make 2400,
        // written to the program log.
        child<QLineEdit>(&w, "txtLastIDNum")->setText(QStringLiteral("P1"));
        child<QPushButton>(&w, "cmdCheckCompute")->click();
        QVERIFY(site.log.content.startsWith(QStringLiteral("RoomChagesTotal 2400.00")));
    }

    // A long log line in a narrow window: no date, time or amount is broken over two lines,
    // and the end of the line can be scrolled to.
    void roomLogNeverSplitsAValue()
    {
        WindowSite site;
        // A rate of 1234.5 shows as 1234.50, which makes one of the longer amounts in the log
        // line.
        site.conn.execute(QStringLiteral("INSERT INTO Build_File..tbCoRoom (RoomID, RoomRate) VALUES ('R1', 1234.5)"));
        site.conn.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, RoomID, [Room-In], RoomChargeDate) "
                                         "VALUES ('P1', '2024-11-28 22:00:00', 'R1', 0, '2024-11-30 22:00:00')"));
        frmBillRoomAccomodation w;
        // A 360 px width is narrower than the log line, so a wrapping log box would have to break
        // it.
        w.resize(360, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The tenth tick runs the pass that writes the patient's line.
        for (int i = 0; i < 10; ++i)
            tick(w.timer1());
        QCoreApplication::processEvents();
        auto *text1 = child<QPlainTextEdit>(&w, "Text1");
        QVERIFY2(w.logText().contains(QStringLiteral("Last charged: 11/30/2024 10:00:00 PM")), qPrintable(w.logText()));
        QVERIFY(w.logText().contains(QStringLiteral("at rate:1234.50")));

        // Matches a date with an optional time, or an amount with two decimals: each value that
        // must stay on one visual line.
        static const QRegularExpression value(QStringLiteral(
            "\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d{2}:\\d{2} [AP]M)?|\\d+\\.\\d{2}"));
        int values = 0;
        for (QTextBlock block = text1->document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            QVERIFY(layout->lineCount() >= 1);
            for (auto m = value.globalMatch(block.text()); m.hasNext();) {
                const QRegularExpressionMatch v = m.next();
                // The visual line that holds a value's first character must also hold its last
                // one.
                const QTextLine line = layout->lineForTextPosition(int(v.capturedStart()));
                QVERIFY2(v.capturedEnd() <= line.textStart() + line.textLength(),
                         qPrintable(QStringLiteral("\"%1\" is split in: %2").arg(v.captured(), block.text())));
                ++values;
            }
        }
        QCOMPARE(values, 3);   // admission, last charge, rate
        // The window is narrower than the lines: what does not fit is reached by scrolling.
        QVERIFY(text1->horizontalScrollBar()->maximum() > 0);
    }

    // The keyboard: Tab follows the reading order, every button and check box has a mnemonic
    // of its own, every text box is labelled, and Frame2 opens the maintenance panel from
    // the keyboard as a click does.
    void keyboardReachesEverything()
    {
        WindowSite site;
        frmBillUpdater updater;
        frmBillRoomAccomodation room;
        // Both windows share the PassWindow base. The casts give the initializer list a single
        // element type.
        for (billing::PassWindow *w : {static_cast<billing::PassWindow *>(&updater), static_cast<billing::PassWindow *>(&room)}) {
            w->resize(900, 700);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            auto *frame1 = child<QGroupBox>(w, "Frame1");
            QVERIFY(frame1->isHidden());
            auto *frame2 = child<QFrame>(w, "Frame2");
            // Frame2 must take Tab focus, or the keyboard could never reach the key that opens the
            // panel.
            QVERIFY(frame2->focusPolicy() & Qt::TabFocus);
            QTest::keyClick(frame2, Qt::Key_Space);
            QVERIFY(!frame1->isHidden());
            QCoreApplication::processEvents();
            // Each helper returns its findings as text, and an empty list means nothing was found
            // wrong.
            QCOMPARE(tabOrderProblems(w), QStringList());
            QCOMPARE(mnemonicProblems(w), QStringList());
            QCOMPARE(unlabelledInputs(w), QStringList());
            // Tab leaves the log box instead of typing a tab into it.
            QVERIFY(child<QPlainTextEdit>(w, "Text1")->tabChangesFocus());
            // Return on the focused Frame2 closes the panel again, as a second click would.
            QTest::keyClick(frame2, Qt::Key_Return);
            QVERIFY(frame1->isHidden());
            w->hide();
        }
    }

    // With a 14 pt system font, in the room a 1920x1080 screen at 150 % leaves, every caption
    // and value of both windows shows whole, the maintenance panel open.
    void captionsWholeWithALargeFont()
    {
        WindowSite site;
        // Sets a 14 pt system font before either window is built, so their layouts use it.
        captions::LargeFont large(14);
        frmBillUpdater updater;
        frmBillRoomAccomodation room;
        for (billing::PassWindow *w : {static_cast<billing::PassWindow *>(&updater), static_cast<billing::PassWindow *>(&room)}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTest::mouseClick(child<QFrame>(w, "Frame2"), Qt::LeftButton);
            // About the widest text the start box has to show in full.
            child<QLineEdit>(w, "txtStartDate")->setText(QStringLiteral("12/31/2024 11:59:59 PM"));
            QCoreApplication::processEvents();
            // 1920 / 1.5 = 1280 px wide and 1080 / 1.5 = 720 px high. The height bound of 690
            // keeps 30 px of that height free.
            QVERIFY2(w->width() <= 1280 && w->height() <= 690, qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
            QCOMPARE(captions::clipped(w), QStringList());
            w->hide();
        }
    }

    // The blinking "Running" frame keeps its place while hidden: nothing else in the window
    // moves under the pointer from one blink to the next.
    void blinkingMovesNothing()
    {
        WindowSite site;
        frmBillUpdater updater;
        frmBillRoomAccomodation room;
        for (billing::PassWindow *w : {static_cast<billing::PassWindow *>(&updater), static_cast<billing::PassWindow *>(&room)}) {
            w->resize(900, 600);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // The log box lines its columns up in a fixed-pitch face.
            auto *text1 = child<QPlainTextEdit>(w, "Text1");
            // Checks the face the box actually resolved to, not only the family it asked for.
            QVERIFY(QFontDatabase::isFixedPitch(QFontInfo(text1->font()).family()));
            auto *fraRunning = child<QFrame>(w, "fraRunning");
            // Records the window-relative rectangle of every visible widget outside the running
            // frame.
            auto places = [w, fraRunning] {
                QList<QRect> r;
                for (QWidget *c : w->findChildren<QWidget *>())
                    if (c->isVisible() && c != fraRunning && !fraRunning->isAncestorOf(c))
                        r.append(QRect(c->mapTo(w, QPoint(0, 0)), c->size()));
                return r;
            };
            // The baseline is taken with the frame shown. Two blinks then cover both a hide and a
            // show.
            fraRunning->show();
            QCoreApplication::processEvents();
            const QList<QRect> shown = places();
            for (int blink = 0; blink < 2; ++blink) {
                tick(w->runningTimer());
                QCoreApplication::processEvents();
                QCOMPARE(places(), shown);
            }
            w->hide();
        }
    }
};

// The windows need a full widget application, not a core one.
QTEST_MAIN(tst_billingwindows)
#include "tst_billingwindows.moc"
