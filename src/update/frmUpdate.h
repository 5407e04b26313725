#pragma once

#include "update/ProgramUpdate.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui { class frmUpdate; }
class QTimer;

// "NORVIX Update": lists the updates of the server's manifest that the ledger does not hold
// yet and applies them one at a time or all together; with "Auto Update" checked it checks
// and applies everything every 1200 seconds while it stays open.
class frmUpdate : public QWidget, private update::UpdateView {
    Q_OBJECT
public:
    explicit frmUpdate(QWidget *parent = nullptr);
    ~frmUpdate() override;

    update::ProgramUpdate &work() { return m_work; }
    QTimer *timer1() const { return m_timer1; }
    void Timer1_Timer();

    // Ends the program after the launcher restart; tests replace it.
    static void setEndProgram(std::function<void()> endProgram);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdGetUpdates_Click();
    void cmdUpdate_Click();
    void cmdUpdateAll_Click();
    void cmdViewScript_Click();
    void cmdDisregard_Click();
    void cmdReGetUpdate_Click();
    void cmdEditUpdatesFile_Click();
    void chkAuto_Click();
    void chkManualUpdate_Click();
    void List2_Click();
    // Runs one window action; a file error ends up in a message box, not in the event loop.
    void guarded(const std::function<void()> &action);
    // A check or an update is under way. Downloads and script batches let window events run,
    // and the list actions (Disregard, Re-Get, View Script, a double click) address List1 and
    // List2 by position, so a click on them is ignored until it is done instead of shifting
    // the rows under it.
    bool processing() const;
    // A list action: run guarded, or ignored while processing() holds.
    void whenIdle(const std::function<void()> &action);

    // update::UpdateView
    void enableUpdateButtons(bool enable) override;
    void showPlsWait(bool visible) override;
    void busyPointer(bool on) override;
    void logFront(const QString &text) override;
    void showScript(const QString &text) override;
    void listsChanged() override;
    void endProgram() override;

    std::unique_ptr<Ui::frmUpdate> m_ui;
    update::ProgramUpdate m_work;
    QTimer *m_timer1 = nullptr;
    QDateTime m_lastCheck;
    bool m_busy = false;
    // The update button that had the keyboard when the buttons were disabled: it gets it back
    // afterwards, instead of Qt passing it on to whatever control comes next.
    QPointer<QWidget> m_focusBeforeWork;
};
