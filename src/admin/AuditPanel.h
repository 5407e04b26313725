#pragma once

#include "admin/CancelledTrans.h"

#include <QWidget>
#include <memory>

namespace Ui { class AuditPanel; }
class AuditTableModel;

// The audit reports of the admin window: the cancelled cashier transactions of a date range
// in a grid that can be printed, and the most recent log-ins written to the log window.
class AuditPanel : public QWidget {
    Q_OBJECT
public:
    explicit AuditPanel(QWidget *parent = nullptr);
    ~AuditPanel() override;

    const AuditTableModel &cancelledModel() const { return *m_model; }

private:
    void cmdCancelledTrans_Click();
    void cmdPrintCancelled_Click();
    void cmdRecentLogin_Click();
    void applyColumnWidths();

    std::unique_ptr<Ui::AuditPanel> m_ui;
    AuditTableModel *m_model;
    CancelledTransOptions m_shownRange;   // the range of the rows in the grid, for the printed heading
    QString m_shownCut;                   // "showing the newest 1000 of ..." when the grid is cut
};
