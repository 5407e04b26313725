#pragma once

#include "dbupdate/RefNumRepair.h"

#include <QWidget>
#include <memory>

namespace Ui { class frmFixDB; }
class RefNumGridModel;

// Reference-number repair: pick or type a table, Check lists its reference numbers and the
// clashes, writes the repair script Update.SQL into the program folder and opens it for review.
class frmFixDB : public QWidget {
    Q_OBJECT
public:
    explicit frmFixDB(QWidget *parent = nullptr);
    ~frmFixDB() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Check();

    std::unique_ptr<Ui::frmFixDB> m_ui;
    RefNumCheck m_check;
    RefNumGridModel *m_rows = nullptr;
    RefNumGridModel *m_clashes = nullptr;
    // The check lets window events run between rows; the window stays until it has returned.
    bool m_checking = false;
};
