#pragma once

#include "dbupdate/PatientFiles.h"
#include "dbupdate/SchemaStatements.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui { class SchemaMaintenancePanel; }
class QTimer;

// The built-in schema maintenance of the database-update window: the demographics,
// history-table and occupation jobs, the rate and radiology upgrades, the Patient_Files
// image database with its copy, and the index-script library.
class SchemaMaintenancePanel : public QWidget {
    Q_OBJECT
public:
    // On the program's shared connection, log and dialogs.
    explicit SchemaMaintenancePanel(QWidget *parent = nullptr);
    SchemaMaintenancePanel(DbUpdateEnv env, QWidget *parent = nullptr);
    ~SchemaMaintenancePanel() override;

    QTimer *tmrProcess() const { return m_tmrProcess; }
    const PatientFilesCopy &copy() const { return m_copy; }

    // Puts what `window` shows now into a first tab named `firstTab` and this panel into a
    // second one, "Schema Maintenance".
    static SchemaMaintenancePanel *addAsTab(QWidget *window, const QString &firstTab);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire();
    // Runs one job with the buttons held, so that a click while the job yields does not
    // start a second one inside it.
    void runJob(const std::function<void()> &job);
    void SSTab1Change(int index);
    void GridClick(int row);
    void AppendSQL(const QStringList &lines);
    void cmdUpdatePatientFilesClick();
    void CopyPatientFilesStep();

    std::unique_ptr<Ui::SchemaMaintenancePanel> m_ui;
    SchemaStatements m_statements;
    PatientFilesCopy m_copy;
    QTimer *m_tmrProcess = nullptr;
    bool m_busy = false;
    bool m_closePending = false;
};
