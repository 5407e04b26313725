#pragma once

#include <QWidget>
#include <memory>

namespace Ui { class frmSQL; }

// A free SQL window: the typed text runs batch by batch on the shared connection.
class frmSQL : public QWidget {
    Q_OBJECT
public:
    explicit frmSQL(QWidget *parent = nullptr);
    ~frmSQL() override;

private:
    std::unique_ptr<Ui::frmSQL> m_ui;
};
