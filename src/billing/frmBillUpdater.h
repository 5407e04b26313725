#pragma once

#include "billing/PassWindow.h"

#include <functional>
#include <memory>

namespace Ui { class frmBillUpdater; }

// The bill-totals updater window: starts, repeats and stops the passes of billing::Process
// and holds the updater's maintenance panel.
class frmBillUpdater : public billing::PassWindow {
    Q_OBJECT
public:
    explicit frmBillUpdater(QWidget *parent = nullptr);
    ~frmBillUpdater() override;

    // Start Compute: one listing pass when a patient ID is typed, else the pass timer runs.
    void Start();

private:
    void load();
    void loadStep(const std::function<void()> &step);
    void Process();
    void Timer1_Timer();
    void cmdRun_Click();
    void Frame2_Click();
    void cmdSetLastSeqNum_Click(int index);
    void cmdInquire_Click();
    void cmdTest_Click();
    void cmdFixDB_Click();
    void cmdGetSequenceNum_Click();
    void report(const std::exception &e);

    std::unique_ptr<Ui::frmBillUpdater> m_ui;
};
