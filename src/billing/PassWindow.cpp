#include "billing/PassWindow.h"

#include "app/modWin.h"
#include "billing/TimerEnabled.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace billing {

PassWindow::PassWindow(QWidget *parent, int timer1Interval)
    : QWidget(parent), m_timer1(new QTimer(this)), m_tmrRunning(new QTimer(this))
{
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(timer1Interval);
    m_tmrRunning->setObjectName(QStringLiteral("tmrRunning"));
    m_tmrRunning->setInterval(500);
}

void PassWindow::attachControls(QPlainTextEdit *text1, QWidget *fraRunning)
{
    m_log = WindowLogBox(text1);
    // The log's columns line up only in a fixed-pitch face; the designed one is not on every
    // system.
    text1->setFont(QFont(fixedPitchFamily(), text1->font().pointSize()));
    m_fraRunning = fraRunning;
    keepPlaceWhenHidden(m_fraRunning);
    connect(m_tmrRunning, &QTimer::timeout, this, [this] { m_fraRunning->setVisible(!m_fraRunning->isVisible()); });
}

void PassWindow::stopPasses()
{
    m_gate.requestStop();
    m_timer1->stop();
    m_fraRunning->hide();
    setTimerEnabled(m_tmrRunning, m_timer1->isActive());
}

void PassWindow::closeEvent(QCloseEvent *event)
{
    if (m_gate.holdClose()) {
        event->ignore();
        return;
    }
    SaveWindowPlacement(this);
    QWidget::closeEvent(event);
}

} // namespace billing
