#pragma once

#include "billing/PassGate.h"
#include "billing/WindowLogBox.h"

#include <QWidget>
#include <memory>

namespace Ui { class frmBillRoomAccomodation; }
class QTimer;

// The room-charge window: a pass of billing::ChargeRoomAccomodation every tenth tick of its
// 60-second timer from load, Start and Stop, and the processor's test tools.
class frmBillRoomAccomodation : public QWidget {
    Q_OBJECT
public:
    explicit frmBillRoomAccomodation(QWidget *parent = nullptr);
    ~frmBillRoomAccomodation() override;

    // Runs a pass, then lets the timer run and clears the stop request.
    void StartCharging();

    bool stopRequested() const { return m_gate.stopRequested(); }
    int tickCount() const { return m_tickCount; }
    bool passRunning() const { return m_gate.running(); }
    QString logText() const { return m_log.text(); }
    QTimer *timer1() const { return m_timer1; }
    QTimer *runningTimer() const { return m_tmrRunning; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One pass with the window's options; false when another pass is still running.
    bool ChargeRoomAccomodation();
    void Timer1_Timer();
    void cmdStart_Click();
    void cmdStop_Click();
    void cmdFixDB_Click();
    void cmdResetLastCharged_Click();
    void cmdCheckDates_Click();
    void cmdCheckCompute_Click();

    std::unique_ptr<Ui::frmBillRoomAccomodation> m_ui;
    billing::WindowLogBox m_log;
    QTimer *m_timer1;
    QTimer *m_tmrRunning;
    qint16 m_tickCount = 0;
    billing::PassGate m_gate;
};
