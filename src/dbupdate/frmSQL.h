#pragma once

#include <QWidget>
#include <memory>

namespace Ui { class frmSQL; }
namespace db { class ResultSetModel; }

// A free SQL window: the typed text runs batch by batch on the shared connection; the last
// result with rows shows in the grid, and each batch's count below it.
class frmSQL : public QWidget {
    Q_OBJECT
public:
    explicit frmSQL(QWidget *parent = nullptr);
    ~frmSQL() override;

private:
    void cmdRunUpdate_Click();

    std::unique_ptr<Ui::frmSQL> m_ui;
    db::ResultSetModel *m_result = nullptr;
};
