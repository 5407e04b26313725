#include "update/frmUpdate.h"
#include "ui_frmUpdate.h"

#include "app/WindowRegistry.h"
#include "app/frmLog.h"
#include "app/modWin.h"
#include "config/Settings.h"
#include "config/SharedConnection.h"
#include "config/Val.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileOpener.h"
#include "platform/ProgramFolder.h"
#include "update/HttpDownload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLocale>
#include <QShortcut>
#include <QTimer>
#include <QVersionNumber>

namespace {

constexpr int AutoCheckSeconds = 1200;
const QString SettingsApp = QStringLiteral("NORVIX");
const QString SettingsSection = QStringLiteral("Launcher");
const QString AutoCheckKey = QStringLiteral("chkAutoCheck");

std::function<void()> &endProgramHook()
{
    static std::function<void()> hook = [] { QCoreApplication::exit(0); };
    return hook;
}

QString dateTimeText(const QDateTime &t) { return QLocale().toString(t, QLocale::ShortFormat); }

} // namespace

void frmUpdate::setEndProgram(std::function<void()> endProgram)
{
    endProgramHook() = endProgram ? std::move(endProgram) : [] { QCoreApplication::exit(0); };
}

frmUpdate::frmUpdate(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmUpdate>()), m_work(this)
{
    m_ui->setupUi(this);
    m_ui->cmdViewScript->setVisible(false);
    m_ui->lstModules->setVisible(false);
    m_ui->fraPlsWait->setVisible(false);
    m_ui->fraInfo->setVisible(false);
    m_ui->lblUpdatesAvail->setVisible(false);
    // The notice, the wait frame and "View Script" come and go with each check and each
    // selection; they keep their room so the buttons stay under the pointer. A notice longer
    // than its four lines scrolls inside it.
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->fraInfo, m_ui->fraPlsWait, m_ui->cmdViewScript, m_ui->lblUpdatesAvail})
        keepPlaceWhenHidden(w);
    const int line = m_ui->lblINFO->fontMetrics().lineSpacing();
    m_ui->scrInfo->setFixedHeight(4 * line + 4);
    m_ui->scrInfo->viewport()->setAutoFillBackground(false);
    m_ui->scrInfoContents->setAutoFillBackground(false);
    m_ui->lblSignature->setMinimumHeight(2 * line);
    m_ui->lblSignature->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The times and the countdown are read whole, in whatever font the window is shown in.
    const QFontMetrics digits = m_ui->txtLastCheck->fontMetrics();
    const int timeWidth = digits.horizontalAdvance(dateTimeText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)))) + 16;
    m_ui->txtLastCheck->setMinimumWidth(timeWidth);
    m_ui->txtCurrentDateTime->setMinimumWidth(timeWidth);
    m_ui->txtLastCheckSecs->setMinimumWidth(digits.horizontalAdvance(QStringLiteral("-00000")) + 16);

    connect(m_ui->cmdGetUpdates, &QPushButton::clicked, this, &frmUpdate::cmdGetUpdates_Click);
    connect(m_ui->cmdUpdate, &QPushButton::clicked, this, &frmUpdate::cmdUpdate_Click);
    connect(m_ui->cmdUpdateAll, &QPushButton::clicked, this, &frmUpdate::cmdUpdateAll_Click);
    connect(m_ui->cmdViewScript, &QPushButton::clicked, this, &frmUpdate::cmdViewScript_Click);
    connect(m_ui->cmdDisregard, &QPushButton::clicked, this, &frmUpdate::cmdDisregard_Click);
    connect(m_ui->cmdReGetUpdate, &QPushButton::clicked, this, &frmUpdate::cmdReGetUpdate_Click);
    connect(m_ui->cmdEditUpdatesFile, &QPushButton::clicked, this, &frmUpdate::cmdEditUpdatesFile_Click);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, m_ui->cmdClose, &QPushButton::click);
    connect(m_ui->chkAuto, &QCheckBox::clicked, this, &frmUpdate::chkAuto_Click);
    connect(m_ui->chkManualUpdate, &QCheckBox::clicked, this, &frmUpdate::chkManualUpdate_Click);
    connect(m_ui->chkScriptsOnly, &QCheckBox::toggled, this, [this](bool on) { m_work.chkScriptsOnly = on; });
    connect(m_ui->List2, &QListWidget::currentRowChanged, this, &frmUpdate::List2_Click);
    connect(m_ui->List2, &QListWidget::itemDoubleClicked, this, &frmUpdate::cmdViewScript_Click);

    // Form_Load
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(NORVIX_VERSION));
    setWindowTitle(windowTitle() + QStringLiteral(" Ver. ") + QStringLiteral("%1.%2.%3")
                   .arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion()));
    m_ui->chkAuto->setChecked(ValInt(GetSetting(SettingsApp, SettingsSection, AutoCheckKey, QStringLiteral("0"))) != 0);
    // What an administrator opens this window for, rather than the first box in the tab order.
    m_ui->cmdGetUpdates->setFocus();
    show();
    busyPointer(true);
    LoadDBServer();
    m_ui->lblServer->setText(QStringLiteral("DB-") + shared::connectionString().split(u';').value(1));
    OpenDB();
    if (shared::noDatabase())
        m_ui->Label5->setText(QStringLiteral("DBServer.txt not found, database updates will not be available."));
    QCoreApplication::processEvents();
    guarded([this] { m_work.LoadInstalledUpdates(); });
    m_lastCheck = platform::clock().now();
    m_ui->txtLastCheck->setText(dateTimeText(m_lastCheck));
    OpenUpdateServer();
    busyPointer(false);
    enableUpdateButtons(true);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(2000);
    connect(m_timer1, &QTimer::timeout, this, &frmUpdate::Timer1_Timer);
    m_timer1->start();
}

frmUpdate::~frmUpdate()
{
    busyPointer(false);
}

void frmUpdate::guarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        // Whatever stopped half-way, the window must be usable (and closable) again.
        enableUpdateButtons(true);
        showPlsWait(false);
        busyPointer(false);
        platform::dialogs().message(QString::fromUtf8(e.what()));
    }
}

void frmUpdate::whenIdle(const std::function<void()> &action)
{
    if (!processing())
        guarded(action);
}

bool frmUpdate::processing() const
{
    // The update buttons are disabled exactly while a check or an update runs.
    return !m_ui->cmdGetUpdates->isEnabled();
}

void frmUpdate::closeEvent(QCloseEvent *event)
{
    // While an update is processed its procedure is still running on this window (the
    // download yields to the event loop); the window closes once it is done.
    if (processing()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void frmUpdate::Timer1_Timer()
{
    if (!m_ui->chkAuto->isChecked())
        return;
    const QDateTime now = platform::clock().now();
    m_ui->txtCurrentDateTime->setText(dateTimeText(now));
    const qint64 left = AutoCheckSeconds - m_lastCheck.secsTo(now);
    m_ui->txtLastCheckSecs->setText(QString::number(left));
    // A check due while an update runs waits for the next tick after it: a check now would
    // reload List2 under the update that is about to record its line by position.
    if (left > 0 || processing())
        return;
    cmdGetUpdates_Click();
    guarded([this] { m_work.ApplyAllUpdates(); });
}

void frmUpdate::cmdGetUpdates_Click()
{
    // Every check, by hand or by the timer, is the last check, whether or not the server
    // answered; the next automatic one waits its full time from here, and ticks that arrive
    // during this check do not start another.
    m_lastCheck = platform::clock().now();
    m_ui->txtLastCheck->setText(dateTimeText(m_lastCheck));
    guarded([this] { m_work.GetUpdates(); });
}

void frmUpdate::cmdUpdate_Click()
{
    const int row = m_ui->List2->currentRow();
    if (!m_work.List2.isEmpty() && row >= 0)
        whenIdle([&] { m_work.ProcessUpdate(row, update::UpdateList::New, true); });
}

void frmUpdate::cmdUpdateAll_Click()
{
    whenIdle([this] { m_work.ApplyAllUpdates(); });
}

void frmUpdate::cmdViewScript_Click()
{
    const int row = m_ui->List2->currentRow();
    if (row >= 0)
        whenIdle([&] { m_work.ProcessUpdate(row, update::UpdateList::New, false); });
}

void frmUpdate::cmdDisregard_Click()
{
    const int row = m_ui->List2->currentRow();
    if (row >= 0 && row < m_work.List2.size())
        whenIdle([&] { m_work.MarkInstalled(update::UpdateList::New, row, QStringLiteral("Disregard")); });
}

void frmUpdate::cmdReGetUpdate_Click()
{
    const int row = m_ui->List1->currentRow();
    if (!m_work.List1.isEmpty() && row >= 0)
        whenIdle([&] { m_work.ProcessUpdate(row, update::UpdateList::Installed, true); });
}

void frmUpdate::cmdEditUpdatesFile_Click()
{
    const QString ledger = update::ProgramUpdate::ledgerPath();
    if (platform::fileOpener().open(ledger))
        return;
    // The opener's own error ("execv: ...") tells the administrator nothing; where the file is does.
    platform::dialogs().message(QFileInfo::exists(ledger)
                                    ? QStringLiteral("No program is associated with this file type, so the file was not opened. "
                                                     "It is ") + platform::whereFileIs(ledger) + QStringLiteral("; open it from there.")
                                    : platform::whereFileIs(ledger) + QStringLiteral(" does not exist."));
}

void frmUpdate::chkAuto_Click()
{
    SaveSetting(SettingsApp, SettingsSection, AutoCheckKey,
                m_ui->chkAuto->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmUpdate::chkManualUpdate_Click()
{
    m_ui->lstModules->setVisible(m_ui->chkManualUpdate->isChecked());
}

void frmUpdate::List2_Click()
{
    const QListWidgetItem *item = m_ui->List2->currentItem();
    m_ui->cmdViewScript->setVisible(item && item->text().contains(QLatin1String("SCRIPT")));
}

void frmUpdate::enableUpdateButtons(bool enable)
{
    if (!enable) {
        QWidget *focus = focusWidget();
        if (focus == m_ui->cmdUpdate || focus == m_ui->cmdUpdateAll || focus == m_ui->cmdGetUpdates)
            m_focusBeforeWork = focus;
        m_ui->cmdUpdate->setEnabled(false);
        m_ui->cmdUpdateAll->setEnabled(false);
        m_ui->cmdGetUpdates->setEnabled(false);
        return;
    }
    m_ui->cmdGetUpdates->setEnabled(true);
    m_ui->cmdUpdate->setEnabled(true);
    m_ui->cmdUpdateAll->setEnabled(!m_work.List2.isEmpty());
    if (m_focusBeforeWork) {
        (m_focusBeforeWork->isEnabled() ? m_focusBeforeWork.data() : m_ui->cmdGetUpdates)->setFocus();
        m_focusBeforeWork = nullptr;
    }
}

void frmUpdate::showPlsWait(bool visible)
{
    m_ui->fraPlsWait->setVisible(visible);
}

void frmUpdate::busyPointer(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmUpdate::logFront(const QString &text)
{
    QTextCursor cursor(m_ui->txtLog->document());
    cursor.movePosition(QTextCursor::Start);
    QString t = text;
    t.remove(u'\r');
    cursor.insertText(t + u'\n');
}

void frmUpdate::showScript(const QString &text)
{
    if (auto *log = qobject_cast<frmLog *>(windows::show(QStringLiteral("frmLog"))))
        log->setLogText(text);
}

void frmUpdate::listsChanged()
{
    const int newRow = m_ui->List2->currentRow();
    m_ui->List1->clear();
    m_ui->List1->addItems(m_work.List1);
    if (m_ui->List1->count() > 0)
        m_ui->List1->setCurrentRow(0);
    m_ui->List2->clear();
    m_ui->List2->addItems(m_work.List2);
    if (newRow >= 0 && m_ui->List2->count() > 0)
        m_ui->List2->setCurrentRow(qMin(newRow, m_ui->List2->count() - 1));
    m_ui->txtInstalledIDs->setText(m_work.txtInstalledIDs);
    m_ui->txtInstalledVer->setText(m_work.txtInstalledVer);
    m_ui->fraInfo->setVisible(m_work.fraInfoVisible);
    m_ui->lblINFO->setText(m_work.lblINFO);
    m_ui->lblUpdatesAvail->setVisible(m_work.lblUpdatesAvailVisible);
    // A refused list says why in lblINFO; said twice, it would read as two problems.
    m_ui->lblSignature->setText(m_work.trust.refused() ? QString() : m_work.trust.message);
}

void frmUpdate::endProgram()
{
    endProgramHook()();
}
