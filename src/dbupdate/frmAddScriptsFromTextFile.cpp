/*
 * A window whose button passes its text, with line breaks turned to CR LF, and the test-first box
 * to AddScriptsFromText on the standard environment; Escape closes it.
 */
#include "dbupdate/frmAddScriptsFromTextFile.h"

#include "ui_frmAddScriptsFromTextFile.h"

#include "dbupdate/ScriptBatches.h"
#include "dbupdate/ScriptEditText.h"

#include <QShortcut>

frmAddScriptsFromTextFile::frmAddScriptsFromTextFile(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmAddScriptsFromTextFile>())
{
    m_ui->setupUi(this);
    connect(m_ui->Command1, &QPushButton::clicked, this, [this] {
        AddScriptsFromText(DbUpdateEnv::standard(), windowsLineBreaks(m_ui->Text1->toPlainText()), m_ui->chkTestFirst->isChecked());
    });
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
}

frmAddScriptsFromTextFile::~frmAddScriptsFromTextFile() = default;
