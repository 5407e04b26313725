#include "dbupdate/frmSQL.h"

#include "ui_frmSQL.h"

#include "dbupdate/ScriptBatches.h"
#include "dbupdate/ScriptEditText.h"

frmSQL::frmSQL(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::frmSQL>())
{
    m_ui->setupUi(this);
    connect(m_ui->cmdRunUpdate, &QPushButton::clicked, this,
            [this] { RunSqlText(DbUpdateEnv::standard(), windowsLineBreaks(m_ui->txtScript->toPlainText())); });
}

frmSQL::~frmSQL() = default;
