/*
 * A window that checks reference numbers in one table. The candidate tables fill a list whose
 * click sets the table name, and Command1 runs CheckRefNums on the shared connection. Two
 * RefNumGridModel views read the same m_check, one showing rows and one showing clashes, and both
 * are reloaded after each check. After a check that succeeded, the script it wrote is opened with
 * the file's associated program for review.
 */
#include "dbupdate/frmFixDB.h"

#include "ui_frmFixDB.h"

#include "config/SharedConnection.h"
#include "dbupdate/RefNumGridModel.h"
#include "platform/Dialogs.h"
#include "platform/FileOpener.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QShortcut>

frmFixDB::frmFixDB(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::frmFixDB>())
{
    m_ui->setupUi(this);
    m_ui->sGrid->addItems(refnums::candidateTables());
    // As wide as the longest table name in the window's font, so every name reads whole.
    m_ui->sGrid->setFixedWidth(m_ui->sGrid->sizeHintForColumn(0) + 2 * m_ui->sGrid->frameWidth()
                               + m_ui->sGrid->verticalScrollBar()->sizeHint().width());
    m_ui->txtTableName->setText(refnums::DefaultTable);
    // Both models keep a reference to m_check, so replacing m_check and calling reload updates
    // them.
    m_rows = new RefNumGridModel(m_check, RefNumGridModel::Show::Rows, this);
    m_clashes = new RefNumGridModel(m_check, RefNumGridModel::Show::Clashes, this);
    m_ui->Grid1->setModel(m_rows);
    m_ui->Grid2->setModel(m_clashes);
    for (QTableView *grid : {m_ui->Grid1, m_ui->Grid2})
        grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_ui->gridSplitter->setStretchFactor(0, 3);
    m_ui->gridSplitter->setStretchFactor(1, 2);

    connect(m_ui->sGrid, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_ui->txtTableName->setText(item->text()); });
    connect(m_ui->Command1, &QPushButton::clicked, this, &frmFixDB::Check);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
}

frmFixDB::~frmFixDB()
{
    // The grids read the check, which dies before the views do.
    delete m_rows;
    delete m_clashes;
}

void frmFixDB::closeEvent(QCloseEvent *event)
{
    // Closing is refused while a check runs, since processEvents in its callback can deliver a
    // close in the middle.
    if (m_checking) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void frmFixDB::Check()
{
    const QString script = refnums::defaultScriptPath();
    m_ui->Command1->setEnabled(false);
    m_checking = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The check runs on the window's thread; processEvents keeps the window painting, and the
    // disabled button stops a nested second check.
    RefNumCheck check = CheckRefNums(shared::connection(), m_ui->txtTableName->text(), script,
                                     [] { QCoreApplication::processEvents(); });
    QApplication::restoreOverrideCursor();
    m_checking = false;
    m_ui->Command1->setEnabled(true);

    // Assigned only after the check returns, so the models never read a half-filled result.
    m_check = std::move(check);
    m_rows->reload();
    m_clashes->reload();
    // Sized from the first rows shown, not from every row read.
    m_ui->Grid1->resizeColumnsToContents();
    m_ui->Grid2->resizeColumnsToContents();
    m_ui->Grid2->setColumnWidth(1, 187);   // the reference number's column, 2800 twips
    m_ui->lblCount->setText(QString::number(m_check.clashes.size()));
    // On an error the message is shown and the script is not opened.
    if (!m_check.ok()) {
        platform::dialogs().message(m_check.error, windowTitle());
        return;
    }
    // When no program opens the file, the message tells where the script was written.
    if (!platform::fileOpener().open(script))
        platform::dialogs().message(QStringLiteral("This file is not associated with a program! The script was written to ")
                                        + platform::whereFileIs(script)
                                        + QStringLiteral("; open it from there to review it before it is run."),
                                    QStringLiteral("File Association Error"));
}
