#pragma once

#include "app/ModuleCatalogue.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTimer;
class QHBoxLayout;
class QGroupBox;

namespace Ui { class frmLauncherBig; }

// The main window: module buttons by group, the search box, the admin tools and installer,
// and the one-shot start-up timer of the administration PC.
class frmLauncherBig : public QWidget {
    Q_OBJECT
public:
    explicit frmLauncherBig(QWidget *parent = nullptr);
    ~frmLauncherBig() override;

    // Marks each module button by whether its program is installed.
    void CheckModulesExist();
    // Starts one module command; "Not Installed" when it cannot be started.
    void RunModule(const QString &command);

    QList<QPushButton *> moduleButtons() const { return m_buttons; }
    QTimer *timer1() const { return m_timer1; }

    static const QColor &installedColour();
    static const QColor &missingColour();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildButtons(const ModuleCatalogue &catalogue);
    void styleControls();
    void reflowGroups();
    QString commandOf(int index) const;

    void cmdModule_Click(int index);
    void txtSearch_Change();
    void cmdModuleSetup_Click();
    void cmdAdminTools_Click();
    void cmdClose_Click();
    void cmdEnd_Click();
    void Timer1_Timer();

    std::unique_ptr<Ui::frmLauncherBig> m_ui;
    QList<QPushButton *> m_buttons;
    QList<QWidget *> m_groupOrder;     // group boxes and the outside button, as the grid shows them
    QHBoxLayout *m_columnsLayout = nullptr;
    int m_columns = 0;
    QTimer *m_timer1 = nullptr;
};

// Registers the launcher under "frmLauncherBig".
void installLauncher();
// For tests: forget which start-up windows the timer already opened in this run.
void resetLauncherStartupForTests();
