/*
 * Drives the bill-totals passes of billing::Process and the maintenance tools for their
 * watermarks. Start runs one pass for a typed patient ID, or starts m_timer1. Each tick of that
 * timer runs a pass unless one is already running, then logs a Done Checking line, and each
 * successful pass sets the interval to the next tick. Process holds m_gate for the pass, so Stop
 * is seen through stopRequested and a close asked for during a pass waits until it ends. The ID
 * box and the two feed check boxes are restored on load and saved as they change.
 */
#include "billing/frmBillUpdater.h"
#include "ui_frmBillUpdater.h"

#include "app/modWin.h"
#include "billing/BillUpdaterTools.h"
#include "billing/BillingText.h"
#include "billing/FeedPass.h"
#include "billing/TimerEnabled.h"
#include "config/Settings.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
#include "db/DbError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Settings section for the check boxes; the ID box is saved under section "last" instead.
const QString Section = QStringLiteral("BillUpdater");
// lblRunning's background alternates between this colour and White on each tick.
const QColor ButtonFace(0xF0, 0xF0, 0xF0);   // &H8000000F
const QColor White(0xFF, 0xFF, 0xFF);

} // namespace

frmBillUpdater::frmBillUpdater(QWidget *parent)
    : billing::PassWindow(parent, billing::BusyInterval), m_ui(std::make_unique<Ui::frmBillUpdater>())
{
    m_ui->setupUi(this);
    attachControls(m_ui->Text1, m_ui->fraRunning);
    m_tmrRunning->start();
    QPalette pal = m_ui->lblRunning->palette();
    pal.setColor(QPalette::Window, ButtonFace);
    m_ui->lblRunning->setPalette(pal);
    attachPanelToggle(m_ui->Frame2, [this] { Frame2_Click(); });

    // load runs before the connections below are made, so restoring txtIDNum does not write the
    // setting straight back.
    load();

    connect(m_timer1, &QTimer::timeout, this, &frmBillUpdater::Timer1_Timer);
    connect(m_ui->cmdStart, &QPushButton::clicked, this, &frmBillUpdater::Start);
    connect(m_ui->cmdStop, &QPushButton::clicked, this, &frmBillUpdater::stopPasses);
    connect(m_ui->cmdRun, &QPushButton::clicked, this, &frmBillUpdater::cmdRun_Click);
    connect(m_ui->cmdSetLastSeqNum_0, &QPushButton::clicked, this, [this] { cmdSetLastSeqNum_Click(0); });
    connect(m_ui->cmdSetLastSeqNum_1, &QPushButton::clicked, this, [this] { cmdSetLastSeqNum_Click(1); });
    connect(m_ui->cmdInquire, &QPushButton::clicked, this, &frmBillUpdater::cmdInquire_Click);
    connect(m_ui->cmdTest, &QPushButton::clicked, this, &frmBillUpdater::cmdTest_Click);
    connect(m_ui->cmdFixDB, &QPushButton::clicked, this, &frmBillUpdater::cmdFixDB_Click);
    connect(m_ui->cmdGetSequenceNum, &QPushButton::clicked, this, &frmBillUpdater::cmdGetSequenceNum_Click);
    for (int i = 0; i < 2; ++i) {
        QCheckBox *box = i == 0 ? m_ui->chkOkeyRev_0 : m_ui->chkOkeyRev_1;
        // Only a click saves, as "1" or "0" under chkOkeyRev0 or chkOkeyRev1; setChecked during
        // load emits no clicked signal.
        connect(box, &QCheckBox::clicked, this, [box, i] {
            SaveSetting(AppTitle, Section, QStringLiteral("chkOkeyRev") + QString::number(i),
                        box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        });
    }
    connect(m_ui->txtIDNum, &QLineEdit::textChanged, this,
            [](const QString &t) { SaveSetting(AppTitle, QStringLiteral("last"), QStringLiteral("txtIDNum"), t); });
}

frmBillUpdater::~frmBillUpdater() = default;

// A failing load step is reported, the schema is repaired, and loading goes on.
void frmBillUpdater::loadStep(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        platform::dialogs().message(db::errorDescription(e));
        cmdFixDB_Click();
    }
}

void frmBillUpdater::load()
{
    // Each part of loading is its own step, so a failure is reported and repaired without skipping
    // the parts after it.
    loadStep([this] { setWindowTitle(windowTitle() + QStringLiteral(" v") + QStringLiteral(NORVIX_VERSION)); });
    loadStep([this] { m_ui->txtIDNum->setText(GetSetting(AppTitle, QStringLiteral("last"), QStringLiteral("txtIDNum"))); });
    loadStep([this] {
        // The boxes keep their text when no watermarks are read.
        if (const auto marks = billing::readWatermarks(shared::connection())) {
            m_ui->txtLastSequenceNum_0->setText(QString::number(marks->dailyBill));
            m_ui->txtLastSequenceNum_1->setText(QString::number(marks->stockCard));
        }
    });
    loadStep([this] {
        m_ui->chkOkeyRev_0->setChecked(GetSetting(AppTitle, Section, QStringLiteral("chkOkeyRev0"), QStringLiteral("0")) == QLatin1String("1"));
        m_ui->chkOkeyRev_1->setChecked(GetSetting(AppTitle, Section, QStringLiteral("chkOkeyRev1"), QStringLiteral("0")) == QLatin1String("1"));
    });
    loadStep([this] { RestoreWindowPlacement(this); });
}

void frmBillUpdater::Process()
{
    // A pass already in progress makes this call do nothing.
    if (!m_gate.enter())
        return;
    billing::FeedPassOptions options;
    options.idNum = m_ui->txtIDNum->text();
    options.writeIcu = m_ui->chkOkeyRev_0->isChecked();
    options.writeDiet = m_ui->chkOkeyRev_1->isChecked();
    billing::FeedPassView view;
    // The view callbacks let the pass show its progress and watermarks here without knowing the
    // widgets; feed 0 is the daily-bill box, and any other feed is the stock-card box.
    view.showComputing = [this](bool on) { m_ui->lblComputing->setVisible(on); };
    view.showHasData = [this](bool on) { m_ui->lblHasData->setVisible(on); };
    view.showWatermark = [this](int feed, qint64 seq) {
        (feed == 0 ? m_ui->txtLastSequenceNum_0 : m_ui->txtLastSequenceNum_1)->setText(QString::number(seq));
    };
    view.processEvents = [] { QCoreApplication::processEvents(); };
    view.stopRequested = [this] { return m_gate.stopRequested(); };
    const billing::FeedPassResult r = billing::Process(shared::connection(), m_log, options, view);
    const bool closeHeld = m_gate.leave();
    if (r.failed) {
        // Nobody may be at the workstation: the log box and the program log, never a modal box.
        WriteLog(r.error);
        ReconnectDB();
    } else {
        // Only a successful pass sets the next tick's interval; after a failure the old interval
        // stays.
        m_timer1->setInterval(r.interval);
    }
    if (closeHeld)
        close();
}

void frmBillUpdater::Start()
{
    // A typed ID gets one direct pass and leaves the timer and the stop request as they are.
    if (!m_ui->txtIDNum->text().isEmpty()) {
        Process();
        return;
    }
    // Each Start begins at BusyInterval; later passes may change the interval.
    m_timer1->setInterval(billing::BusyInterval);
    m_timer1->start();
    billing::setTimerEnabled(m_tmrRunning, m_timer1->isActive());
    m_gate.clearStop();
}

void frmBillUpdater::Timer1_Timer()
{
    // Events processed during a pass can deliver a tick; that tick is dropped rather than nesting
    // a second pass.
    if (m_gate.running())
        return;
    Process();
    QString dots = m_ui->lblRunning->text() + u'.';
    // The label gains one dot per tick and empties when it would reach eleven characters: ten dots
    // plus one gives an empty label.
    if (dots.size() >= 11)
        dots.clear();
    m_ui->lblRunning->setText(dots);
    // A pass's last line has no line end of its own: the time goes on a line of its own, not
    // onto the end of that line's amount, where "30.00" and "12/2/2024" would read as one.
    const QString log = m_log.text();
    const QString lineStart = log.isEmpty() || log.endsWith(QStringLiteral("\r\n")) ? QString() : QStringLiteral("\r\n");
    m_log.append(lineStart + billing::dateText(platform::clock().now()) + QStringLiteral(" Done Checking\r\n"));
    QPalette pal = m_ui->lblRunning->palette();
    // Swapping the background on each tick makes the label flash while the timer runs.
    pal.setColor(QPalette::Window, pal.color(QPalette::Window) == ButtonFace ? White : ButtonFace);
    m_ui->lblRunning->setPalette(pal);
}

void frmBillUpdater::cmdRun_Click()
{
    // With the ID cleared, the next Start takes the timer path instead of a single pass.
    m_ui->txtIDNum->clear();
    stopPasses();
}

void frmBillUpdater::Frame2_Click()
{
    // Showing the panel unlocks the watermark buttons and boxes; hiding it leaves them unlocked.
    if (m_ui->Frame1->isHidden()) {
        m_ui->Frame1->show();
        m_ui->cmdSetLastSeqNum_0->setEnabled(true);
        m_ui->cmdSetLastSeqNum_1->setEnabled(true);
        m_ui->txtLastSequenceNum_0->setReadOnly(false);
        m_ui->txtLastSequenceNum_1->setReadOnly(false);
    } else {
        m_ui->Frame1->hide();
    }
}

void frmBillUpdater::report(const std::exception &e)
{
    platform::dialogs().message(db::errorDescription(e));
}

void frmBillUpdater::cmdSetLastSeqNum_Click(int index)
{
    try {
        // Index 0 sends the daily-bill box's text and index 1 the stock-card box's, the same order
        // load fills them in.
        billing::setWatermark(shared::connection(), index,
                              (index == 0 ? m_ui->txtLastSequenceNum_0 : m_ui->txtLastSequenceNum_1)->text());
    } catch (const std::exception &e) {
        report(e);
    }
}

void frmBillUpdater::cmdInquire_Click()
{
    // The log is cleared first, so it holds only the lines of this inquiry.
    m_log.clear();
    try {
        for (const QString &line : billing::inquireTotals(shared::connection(), m_ui->txtIDNum->text()))
            m_log.logLine(line);
    } catch (const std::exception &e) {
        report(e);
    }
}

void frmBillUpdater::cmdTest_Click()
{
    try {
        billing::testPatientQuery(shared::connection(), m_ui->txtIDNum->text());
        // OK is shown only when the patient query ran without throwing.
        platform::dialogs().message(QStringLiteral("OK"));
    } catch (const std::exception &e) {
        report(e);
    }
}

void frmBillUpdater::cmdFixDB_Click()
{
    // Also run by loadStep after any failed load step, so a repair can end with a Done. box while
    // the window is loading.
    billing::fixBillUpdaterDb(shared::connection());
    platform::dialogs().message(QStringLiteral("Done."));
}

void frmBillUpdater::cmdGetSequenceNum_Click()
{
    if (!platform::dialogs().yesNo(QStringLiteral("Init sets the bill totals of every admitted patient, and of every patient "
                                                  "admitted on or after the start date, to 0 and moves both watermarks back "
                                                  "to that date. Continue?"),
                                   windowTitle()))
        return;
    try {
        const billing::InitOutcome out = billing::initFromStartDate(
            shared::connection(), m_ui->txtStartDate->text(), m_ui->txtLastSequenceNum_0->text(),
            m_ui->txtLastSequenceNum_1->text());
        m_ui->txtStartDate->setText(out.startDate);
        if (out.foundAdmitted)
            m_ui->txtLastIDNum->setText(out.lastIdNum);
        // Events are processed so the new start date and ID repaint before the statement is
        // logged.
        QCoreApplication::processEvents();
        m_log.logLine(out.zeroStatement);
        m_ui->txtLastSequenceNum_0->setText(out.dailyBox);
        m_ui->txtLastSequenceNum_1->setText(out.stockBox);
        // The daily-bill value found, if any, is also shown in a message box.
        if (out.dailyFound)
            platform::dialogs().message(QStringLiteral("set to ") + QString::number(*out.dailyFound));
    } catch (const std::exception &e) {
        report(e);
    }
}
