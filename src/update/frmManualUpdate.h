#pragma once

#include "update/ManualUpdateRows.h"

#include <QWidget>

#include <memory>

namespace Ui { class frmManualUpdate; }
class QTableWidget;

// "Manual Update": the installed module executables and shared components beside their
// copies on the update server; a row is downloaded on a double click or "Update".
class frmManualUpdate : public QWidget, private update::ManualRowView {
    Q_OBJECT
public:
    explicit frmManualUpdate(QWidget *parent = nullptr);
    ~frmManualUpdate() override;

    void CheckModuleRows(bool CheckRemote);
    void CheckComponentRows(bool CheckRemote);
    void LoadComponentList();

    // A check or a download is under way.
    bool running() const { return m_running; }

    // The colours of a checked row's file cell.
    static const QColor &serverNotNewerColour();
    static const QColor &serverNewerColour();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Pane {
        update::ManualRowList *rows;
        QTableWidget *table;
    };
    Pane modulesPane();
    Pane componentsPane();
    static QList<update::LauncherButton> launcherButtons();
    void fillTable(const Pane &pane);
    void showRow(const Pane &pane, int row);
    void checkRows(const Pane &pane, bool CheckRemote);
    void downloadCurrent(const Pane &pane);
    void setRunning(bool on);
    void cmdStop_Click();

    // update::ManualRowView
    void selectRow(int row) override;
    void rowChanged(int row) override;

    std::unique_ptr<Ui::frmManualUpdate> m_ui;
    update::ManualRowList m_modules;
    update::ManualRowList m_components;
    QTableWidget *m_checking = nullptr;   // the table whose rows a check is going through
    update::ManualRowList *m_checkingRows = nullptr;
    bool m_running = false;
    bool m_closeWhenDone = false;
};
