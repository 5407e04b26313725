#pragma once

#include "billing/PassGate.h"
#include "billing/WindowLogBox.h"

#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace billing {

// What the two processor windows share: the log box Text1, Timer1 that drives the passes,
// the blinking "running" indicator, Stop, and a close that waits for the pass under way.
class PassWindow : public QWidget {
    Q_OBJECT
public:
    bool stopRequested() const { return m_gate.stopRequested(); }
    bool passRunning() const { return m_gate.running(); }
    QString logText() const { return m_log.text(); }   // Text1 with its CR LF line ends
    QTimer *timer1() const { return m_timer1; }
    QTimer *runningTimer() const { return m_tmrRunning; }

protected:
    PassWindow(QWidget *parent, int timer1Interval);
    // Once setupUi has made them: the log box and the indicator tmrRunning blinks.
    void attachControls(QPlainTextEdit *text1, QWidget *fraRunning);
    // The pass under way ends between rows; the timers and the indicator stop.
    void stopPasses();
    void closeEvent(QCloseEvent *event) override;

    WindowLogBox m_log{nullptr};
    QTimer *m_timer1;
    QTimer *m_tmrRunning;
    PassGate m_gate;

private:
    QWidget *m_fraRunning = nullptr;
};

} // namespace billing
