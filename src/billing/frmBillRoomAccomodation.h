#pragma once

#include "billing/PassWindow.h"

#include <memory>

namespace Ui { class frmBillRoomAccomodation; }

// The room-charge window: a pass of billing::ChargeRoomAccomodation every tenth tick of its
// 60-second timer from load, Start and Stop, and the processor's test tools.
class frmBillRoomAccomodation : public billing::PassWindow {
    Q_OBJECT
public:
    explicit frmBillRoomAccomodation(QWidget *parent = nullptr);
    ~frmBillRoomAccomodation() override;

    // Runs a pass, then lets the timer run and clears the stop request.
    void StartCharging();

    int tickCount() const { return m_tickCount; }

private:
    // One pass with the window's options; false when another pass is still running.
    bool ChargeRoomAccomodation();
    void Timer1_Timer();
    void cmdStart_Click();
    void cmdFixDB_Click();
    void cmdResetLastCharged_Click();
    void cmdCheckDates_Click();
    void cmdCheckCompute_Click();

    std::unique_ptr<Ui::frmBillRoomAccomodation> m_ui;
    qint16 m_tickCount = 0;
};
