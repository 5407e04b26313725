#pragma once

#include <QWidget>
#include <memory>

class QTimer;

namespace Ui { class frmAdminTools; }

// The administrator's window: locked behind an access code, it holds this workstation's
// settings, the hospital record, the payroll link, the connection string, the update-server
// fields, the scheduled server jobs, the audit reports and the maintenance actions, and
// opens the other maintenance windows.
class frmAdminTools : public QWidget {
    Q_OBJECT
public:
    explicit frmAdminTools(QWidget *parent = nullptr);
    ~frmAdminTools() override;

    QTimer *timer1() const { return m_timer1; }

    // The two codes that unlock the window, compared exactly with the whole text.
    static bool isAccessCode(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire();
    void wireJobs();
    void wireMaintenance();
    void load();
    void Timer1_Timer();
    void txtPW_Change(const QString &text);
    void cmsSaveHospInfo_Click();
    void cmdSave_Click();
    void cmdSaveDB_Click();
    // The eight update-server controls that lblUpdate shows and hides.
    QList<QWidget *> serverFields() const;
    void lblUpdate_DblClick();
    void lblChangeServer_DblClick();
    void cmdConnect_Click();
    void chkFileExists_Click();
    void lstJobs_Click();
    void File1_Click();
    void cmdAddJob_Click();
    void cmdExecJob_Click();
    void cmdListJobs_Click();
    void cmdRemoveJob_Click();
    void fillJobFiles();
    QString selectedJobName() const;
    void runJobText();
    // Shows a window of the registry, or tells the operator it is not part of this installation.
    void openWindow(const QString &name, const QString &caption);

    std::unique_ptr<Ui::frmAdminTools> m_ui;
    QTimer *m_timer1 = nullptr;
    QString m_payrollTable;
};
