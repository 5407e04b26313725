/*
 * Runs the typed SQL text through RunSqlText, then shows the last result in the grid and the batch
 * counts in the label below it. Keyboard shortcuts press the Run button, so every way of running
 * takes the same path.
 */
#include "dbupdate/frmSQL.h"

#include "ui_frmSQL.h"

#include "db/ResultSetModel.h"
#include "dbupdate/ScriptBatches.h"
#include "dbupdate/ScriptEditText.h"

#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>

frmSQL::frmSQL(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmSQL>()), m_result(new db::ResultSetModel(this))
{
    m_ui->setupUi(this);
    m_ui->grdResult->setModel(m_result);
    m_ui->grdResult->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_ui->splitter->setSizes({280, 320});
    connect(m_ui->cmdRunUpdate, &QPushButton::clicked, this, &frmSQL::cmdRunUpdate_Click);
    // Run from the keyboard without leaving the text: F5, or Ctrl with either Enter key.
    for (const QKeySequence &run : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(run, this), &QShortcut::activated, m_ui->cmdRunUpdate, &QPushButton::click);
    // The platform's Cancel key (Escape) closes the window.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
}

frmSQL::~frmSQL() = default;

void frmSQL::cmdRunUpdate_Click()
{
    SqlTextOutcome outcome;
    // The text gets Windows line breaks before the run. The outcome collects the last result and
    // the count texts, and done is false when the run stopped early.
    const bool done = RunSqlText(DbUpdateEnv::standard(), windowsLineBreaks(m_ui->txtScript->toPlainText()), &outcome);
    m_result->setResult(std::move(outcome.lastResult));
    // Long values would make a column wider than the window; the header stays readable.
    m_ui->grdResult->resizeColumnsToContents();
    // Each column is fitted first and then capped at 400 pixels: a column fitted to 900 becomes
    // 400, while one fitted to 120 stays 120.
    for (int c = 0; c < m_result->columnCount(); ++c)
        m_ui->grdResult->setColumnWidth(c, qMin(m_ui->grdResult->columnWidth(c), 400));
    QString counts = outcome.counts.join(QLatin1Char(' '));
    // Counts are joined by spaces, for example "3 1". On a stop the note follows, with a leading
    // space only when there were counts.
    if (!done)
        counts += (counts.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("(stopped at a failing batch: see the log)");
    m_ui->lblRowsAffected->setText(counts);
}
