#include "billing/PassWindow.h"

#include "app/modWin.h"
#include "billing/TimerEnabled.h"

#include <QCloseEvent>
#include <QKeyEvent>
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
    // A log line is a record of dates and amounts: it scrolls sideways rather than breaking
    // inside a value. Tab leaves the box, which holds no text of the operator's.
    text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    text1->setTabChangesFocus(true);
    m_fraRunning = fraRunning;
    keepPlaceWhenHidden(m_fraRunning);
    connect(m_tmrRunning, &QTimer::timeout, this, [this] { m_fraRunning->setVisible(!m_fraRunning->isVisible()); });
}

void PassWindow::attachPanelToggle(QWidget *frame2, std::function<void()> toggle)
{
    m_frame2 = frame2;
    m_togglePanel = std::move(toggle);
    m_frame2->setFocusPolicy(Qt::StrongFocus);
    m_frame2->installEventFilter(this);
}

bool PassWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame2 && m_togglePanel) {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_togglePanel();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_togglePanel();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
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
