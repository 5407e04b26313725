#pragma once

#include "billing/PassGate.h"
#include "billing/WindowLogBox.h"

#include <QWidget>

#include <functional>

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
    // Frame2 opens and closes the maintenance panel: a click, or Space or Enter once Tab has
    // brought the keyboard to it.
    void attachPanelToggle(QWidget *frame2, std::function<void()> toggle);
    // The pass under way ends between rows; the timers and the indicator stop.
    void stopPasses();
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    WindowLogBox m_log{nullptr};
    QTimer *m_timer1;
    QTimer *m_tmrRunning;
    PassGate m_gate;

private:
    QWidget *m_fraRunning = nullptr;
    QWidget *m_frame2 = nullptr;
    std::function<void()> m_togglePanel;
};

} // namespace billing
