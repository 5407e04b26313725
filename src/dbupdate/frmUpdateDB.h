#pragma once

#include "dbupdate/UpdateDB.h"

#include <QWidget>
#include <memory>

namespace Ui { class frmUpdateDB; }
class QTableView;
class QTimer;
class UpdateGridModel;
class frmDoUpdate;

// "NORVIX Database Update": the two stores side by side, the numbered buttons of a manual
// update, and the nightly automatic cycle.
class frmUpdateDB : public QWidget, private UpdateDBView {
    Q_OBJECT
public:
    explicit frmUpdateDB(QWidget *parent = nullptr);
    ~frmUpdateDB() override;

    UpdateDB &job() { return m_job; }
    QTimer *tmrAutoUpdate() const { return m_tmrAutoUpdate; }
    QTimer *tmrRunning() const { return m_tmrRunning; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void load();
    void wire();
    void wireFilters();
    void busy(const std::function<void()> &work);
    void whileWorking(const std::function<void()> &work);
    void chkAutoUpdateClick(bool checked);
    void txtPWChange(const QString &text);
    void takeFilters();
    void setColumnWidths(int index);
    // The buttons and grid gestures that change or export the stores (frmUpdateDBScripts.cpp).
    void wireScriptStore();
    QTableView *grid(int index) const;
    void openRow(int index, int row);
    void followSaves(frmDoUpdate *w);
    void scriptSaved(int index);
    void logScriptOfCurrentRow(int index);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // UpdateDBView
    void gridChanged(int index) override;
    void gridShown(int index, bool shown) override;
    void currentRow(int index, int row) override;
    void filtersChanged() override;
    void listsEnabled(bool enabled) override;

    std::unique_ptr<Ui::frmUpdateDB> m_ui;
    UpdateDB m_job;
    UpdateGridModel *m_model[2] = {};
    QTimer *m_tmrAutoUpdate = nullptr;
    QTimer *m_tmrRunning = nullptr;
    bool m_showingFilters = false;
    // Loops yield to the event loop between rows, so a close can arrive in the middle of one:
    // it is held back until the outermost piece of work has returned.
    int m_working = 0;
    bool m_closePending = false;
    bool m_doubleClickRelease = false;
};
