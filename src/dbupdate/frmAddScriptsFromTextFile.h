#pragma once

#include <QWidget>
#include <memory>

namespace Ui { class frmAddScriptsFromTextFile; }

// Bulk import: one long text cut at its GO lines, each piece tested on the update server or
// stored there as a new script.
class frmAddScriptsFromTextFile : public QWidget {
    Q_OBJECT
public:
    explicit frmAddScriptsFromTextFile(QWidget *parent = nullptr);
    ~frmAddScriptsFromTextFile() override;

private:
    std::unique_ptr<Ui::frmAddScriptsFromTextFile> m_ui;
};
