/*
 * Runs room-charge passes from a timer and offers tools to test, reset and repair the room-charge
 * data. A pass runs on every tenth tick of m_timer1, and Start and the date check also run passes
 * directly. Every pass goes through ChargeRoomAccomodation, which holds m_gate for its length: a
 * second pass is refused, Stop is seen through stopRequested, and a close asked for during the
 * pass happens afterwards. Pass failures go to the program log, not to a dialog.
 */
#include "billing/frmBillRoomAccomodation.h"
#include "ui_frmBillRoomAccomodation.h"

#include "app/modWin.h"
#include "billing/BillingText.h"
#include "billing/RoomCharge.h"
#include "billing/RoomChargeTools.h"
#include "billing/TimerEnabled.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QTimer>

frmBillRoomAccomodation::frmBillRoomAccomodation(QWidget *parent)
    : billing::PassWindow(parent, 60000), m_ui(std::make_unique<Ui::frmBillRoomAccomodation>())
{
    m_ui->setupUi(this);
    attachControls(m_ui->Text1, m_ui->fraRunning);
    attachPanelToggle(m_ui->Frame2, [this] { m_ui->Frame1->setVisible(m_ui->Frame1->isHidden()); });

    connect(m_timer1, &QTimer::timeout, this, &frmBillRoomAccomodation::Timer1_Timer);
    connect(m_ui->cmdStart, &QPushButton::clicked, this, &frmBillRoomAccomodation::cmdStart_Click);
    connect(m_ui->cmdStop, &QPushButton::clicked, this, &frmBillRoomAccomodation::stopPasses);
    connect(m_ui->cmdFixDB, &QPushButton::clicked, this, &frmBillRoomAccomodation::cmdFixDB_Click);
    connect(m_ui->cmdResetLastCharged, &QPushButton::clicked, this, &frmBillRoomAccomodation::cmdResetLastCharged_Click);
    connect(m_ui->cmdCheckDates, &QPushButton::clicked, this, &frmBillRoomAccomodation::cmdCheckDates_Click);
    connect(m_ui->cmdCheckCompute, &QPushButton::clicked, this, &frmBillRoomAccomodation::cmdCheckCompute_Click);
    // cmdRun ("Check Room Charges") and cmdInit have no action.

    RestoreWindowPlacement(this);
    m_ui->txtStartDate->setText(QStringLiteral("10/1/2024"));
    // Charging needs no Start: the first pass comes ten ticks after load.
    m_timer1->start();
    m_tmrRunning->start();
}

frmBillRoomAccomodation::~frmBillRoomAccomodation() = default;

bool frmBillRoomAccomodation::ChargeRoomAccomodation()
{
    // m_gate admits one pass at a time; a refused call changes nothing and returns false.
    if (!m_gate.enter())
        return false;
    billing::RoomChargeOptions options;
    options.testMode = m_ui->chkTestMode->isChecked();
    options.startDate = m_ui->txtStartDate->text();
    options.copyTable = m_ui->chktbBillDailyBill_RA->isChecked();
    billing::PassControl control;
    // Events are processed during the pass so the window stays live and a Stop click can reach
    // m_gate.
    control.processEvents = [] { QCoreApplication::processEvents(); };
    control.stopRequested = [this] { return m_gate.stopRequested(); };
    const billing::RoomChargeResult r = billing::ChargeRoomAccomodation(shared::connection(), m_log, options, control);
    // leave reports whether a close arrived while the pass ran; the window closes only after the
    // gate is released.
    const bool closeHeld = m_gate.leave();
    // Passes run by the timer with nobody at the workstation: failures go to the program log.
    if (r.failed) {
        WriteLog(r.error);
        ReconnectDB();
    } else if (r.skippedOnError > 0) {
        WriteLog(QStringLiteral("Room charges: %1 patient(s) could not be charged; see the notes in the window.")
                     .arg(r.skippedOnError));
    }
    if (closeHeld)
        close();
    // True once a pass has run, whether or not it failed, so the date check keeps stepping after a
    // failed pass.
    return true;
}

void frmBillRoomAccomodation::Timer1_Timer()
{
    ++m_tickCount;
    // With 60-second ticks, ticks one to nine only count; the tenth resets the count to 0 and runs
    // a pass, so there is about one pass every ten minutes.
    if (m_tickCount >= 10) {
        m_tickCount = 0;
        ChargeRoomAccomodation();
    }
}

void frmBillRoomAccomodation::StartCharging()
{
    // The pass runs before the stop request is cleared: after a Stop it ends at once.
    ChargeRoomAccomodation();
    billing::setTimerEnabled(m_timer1, true);
    // Clearing the stop request after the pass lets the passes of later ticks run to their end.
    m_gate.clearStop();
    billing::setTimerEnabled(m_tmrRunning, m_timer1->isActive());
}

void frmBillRoomAccomodation::cmdStart_Click()
{
    StartCharging();
    billing::setTimerEnabled(m_timer1, true);
}

void frmBillRoomAccomodation::cmdFixDB_Click()
{
    for (const QString &error : billing::fixRoomChargeDb(shared::connection()))
        platform::dialogs().message(error);
    platform::dialogs().message(QStringLiteral("Done."));
}

void frmBillRoomAccomodation::cmdResetLastCharged_Click()
{
    const QString question = QStringLiteral("Reset clears the last room-charge date of every patient admitted after %1 "
                                            "and deletes every row of Billing..tbBillDailyBill_RA. Continue?")
                                 .arg(m_ui->txtStartDate->text());
    if (!platform::dialogs().yesNo(question, windowTitle()))
        return;
    try {
        billing::resetLastCharged(shared::connection(), m_ui->txtStartDate->text());
        platform::dialogs().message(QStringLiteral("DONE."));
    } catch (const std::exception &e) {
        platform::dialogs().message(db::errorDescription(e));
    }
}

void frmBillRoomAccomodation::cmdCheckDates_Click()
{
    // Every pass of the date walk runs in test mode, because the box is ticked before the first
    // one.
    m_ui->chkTestMode->setChecked(true);
    for (;;) {
        const QDateTime start = billing::toDateTime(m_ui->txtStartDate->text());
        const QDateTime end = billing::toDateTime(m_ui->txtEndDate->text());
        if (!start.isValid() || !end.isValid()) {
            platform::dialogs().message(QStringLiteral("Conversion failed when converting date and/or time from character string."));
            return;
        }
        // Stops when the start date reaches the end date or a pass is refused. Example: a start on
        // the 1st and an end on the 3rd run passes for the 1st and the 2nd; the end date itself
        // gets no pass.
        if (!(start.date() < end.date()) || !ChargeRoomAccomodation())
            return;
        m_ui->txtStartDate->setText(billing::shortDateText(start.date().addDays(1)));
    }
}

void frmBillRoomAccomodation::cmdCheckCompute_Click()
{
    try {
        billing::RoomChargeSimulation simulation(
            shared::connection(), m_log, [](const QString &entry) { WriteLog(entry, false); },
            [] { QCoreApplication::processEvents(); });
        // The simulation starts from txtLastIDNum and writes to the window's log box and to the
        // program log; any exception it throws is shown in a dialog.
        simulation.run(m_ui->txtLastIDNum->text());
    } catch (const std::exception &e) {
        platform::dialogs().message(db::errorDescription(e));
    }
}
