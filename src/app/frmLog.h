#pragma once

#include <QWidget>
#include <memory>

namespace Ui { class frmLog; }

// The program-wide running log ("View"). Other code never writes txtLog directly: it calls
// WriteLog, which reaches this window through installLogWindow().
class frmLog : public QWidget {
    Q_OBJECT
public:
    explicit frmLog(QWidget *parent = nullptr);
    ~frmLog() override;

    QString logText() const;
    void setLogText(const QString &text);
    // Inserts one entry and its separator at the top or the end without touching the rest.
    void addEntry(const QString &entry, bool appendAtEnd);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdClr_Click();
    void cmdClose_Click();

    std::unique_ptr<Ui::frmLog> m_ui;
};

// Registers frmLog and makes WriteLog write into it, creating a fresh window after a close.
void installLogWindow();
