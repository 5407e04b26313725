#pragma once

#include "admin/CancelledTrans.h"

#include <QWidget>
#include <memory>

namespace Ui { class AuditPanel; }
class AuditTableModel;

// The audit reports of the admin window: the cancelled cashier transactions of a date range
// and the most recent log-ins, each shown in the grid (the log-ins written to the log window
// as well). "Print" prints the cancelled transactions, "&Print" whatever the grid shows; both
// through a print preview.
class AuditPanel : public QWidget {
    Q_OBJECT
public:
    explicit AuditPanel(QWidget *parent = nullptr);
    ~AuditPanel() override;

    // What the grid shows now.
    const AuditTableModel &gridModel() const { return *m_model; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // A report as the grid shows it and as it is printed.
    struct Shown {
        QString title;
        QString subtitle;
    };

    void cmdCancelledTrans_Click();
    void cmdPrintCancelled_Click();
    void cmdRecentLogin_Click();
    void cmdPrint_Click();
    void showReport(AuditTable table, const Shown &heading);
    void print(const AuditTableModel &model, const Shown &heading);
    void applyColumnWidths();
    // The date boxes and the grid's columns for the current font.
    void fitToFont();

    std::unique_ptr<Ui::AuditPanel> m_ui;
    AuditTableModel *m_model;
    Shown m_shown;               // the grid's report
    AuditTableModel *m_cancelled;   // the last cancelled transactions, which "Print" prints
    Shown m_cancelledHeading;
};
