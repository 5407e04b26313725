#pragma once

#include "dbupdate/DoUpdate.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui { class frmDoUpdate; }

// The script window ("Update"): shows one DBUpdates row and runs or stores it. The shared
// instance shows the worker that the database-update window drives; the others (a fix on
// the update server) own theirs.
class frmDoUpdate : public QWidget {
    Q_OBJECT
public:
    // Shows `worker`, which outlives the window.
    explicit frmDoUpdate(DoUpdate &worker, QWidget *parent = nullptr);
    // A private instance with a worker of its own.
    explicit frmDoUpdate(QWidget *parent = nullptr);
    ~frmDoUpdate() override;

    DoUpdate &worker() { return *m_worker; }
    // 0 new script, 1 stored script (read-only), 2 update-server fix.
    void SetViewMode(int index);
    // LoadUpdate("ID", SourceIDX); a number that is not there is reported in a message box.
    void RefreshME();
    // Stores or exports the shown script (0 server store, 1 local store, 2 insert-script
    // file, 3 text files); a save closes the window.
    bool cmdSaveUpdate_Click(int index);
    // Fields to controls and back.
    void showFields();
    void takeFields();

    // The shared instance of the program, bound to the shared worker.
    static DoUpdate &sharedWorker();
    // Opens a new fix window on the update server's row `serverNumber`.
    static frmDoUpdate *openFixWindow(const QString &title, const QString &serverNumber);

Q_SIGNALS:
    // A save by the operator succeeded (the index of the save button), just before the window
    // closes: a list of that store can show it.
    void saved(int index);

private:
    void wire();
    void runUpdate(int index);
    void editScript(const std::function<QString(const QString &)> &edit);
    void cmdModuleClick();

    std::unique_ptr<Ui::frmDoUpdate> m_ui;
    std::unique_ptr<DoUpdate> m_own;
    DoUpdate *m_worker;
};
