#pragma once

#include "billing/PassGate.h"
#include "billing/WindowLogBox.h"

#include <QWidget>
#include <memory>

namespace Ui { class frmBillUpdater; }
class QTimer;

// The bill-totals updater window: starts, repeats and stops the passes of billing::Process
// and holds the updater's maintenance panel.
class frmBillUpdater : public QWidget {
    Q_OBJECT
public:
    explicit frmBillUpdater(QWidget *parent = nullptr);
    ~frmBillUpdater() override;

    // Start Compute: one listing pass when a patient ID is typed, else the pass timer runs.
    void Start();

    bool stopRequested() const { return m_gate.stopRequested(); }
    bool passRunning() const { return m_gate.running(); }
    QString logText() const { return m_log.text(); }   // Text1 with its CR LF line ends
    QTimer *timer1() const { return m_timer1; }
    QTimer *runningTimer() const { return m_tmrRunning; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void loadStep(const std::function<void()> &step);
    void Process();
    void Timer1_Timer();
    void tmrRunning_Timer();
    void cmdStop_Click();
    void cmdRun_Click();
    void Frame2_Click();
    void cmdSetLastSeqNum_Click(int index);
    void cmdInquire_Click();
    void cmdTest_Click();
    void cmdFixDB_Click();
    void cmdGetSequenceNum_Click();
    void report(const std::exception &e);

    std::unique_ptr<Ui::frmBillUpdater> m_ui;
    billing::WindowLogBox m_log;
    QTimer *m_timer1;
    QTimer *m_tmrRunning;
    billing::PassGate m_gate;
};
