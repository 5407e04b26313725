/*
 * Runs the schema maintenance jobs of the database-update window, each button through runJob.
 * runJob runs one job at a time, shows the wait cursor and holds back a close of the window until
 * the job ends. The patient-files copy repeats one copy step per five-second timer tick, each also
 * through runJob, until the step reports every table complete or the button is pressed again. The
 * index-scripts page fills its category grid on the first visit and appends script lines to the
 * SQL box. addAsTab moves an existing window's grid onto the first page of a new tab widget that
 * also holds this panel.
 */
#include "dbupdate/SchemaMaintenancePanel.h"

#include "ui_SchemaMaintenancePanel.h"

#include "dbupdate/IndexScripts.h"
#include "dbupdate/OtherUpdates.h"
#include "dbupdate/SchemaJobs.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {
// The page of SSTab1 on which SSTab1Change does its work; on every other page it returns at once.
constexpr int IndexScriptsTab = 4;
// 4000 twips at 15 twips a pixel.
constexpr int CategoryColumnWidth = 4000 / 15;
}

SchemaMaintenancePanel::SchemaMaintenancePanel(QWidget *parent) : SchemaMaintenancePanel(DbUpdateEnv::standard(), parent) {}

SchemaMaintenancePanel::SchemaMaintenancePanel(DbUpdateEnv env, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SchemaMaintenancePanel>()),
      m_statements(
          std::move(env), [this](const QString &line) { m_ui->txtExistingColumns->appendPlainText(line); },
          [this](const QString &text) {
              // This callback puts its text before what the box already holds, where the first
              // callback appends a line at the end.
              m_ui->txtExistingColumns->setPlainText(text + m_ui->txtExistingColumns->toPlainText());
          }),
      m_copy(m_statements)
{
    m_ui->setupUi(this);
    m_tmrProcess = new QTimer(this);
    m_tmrProcess->setObjectName(QStringLiteral("tmrProcess"));
    // Five seconds between copy steps; cmdUpdatePatientFilesClick starts and stops the timer, and
    // the step that completes the copy stops it.
    m_tmrProcess->setInterval(5000);
    wire();
}

SchemaMaintenancePanel::~SchemaMaintenancePanel() = default;

void SchemaMaintenancePanel::wire()
{
    connect(m_ui->cmdUpdate, &QPushButton::clicked, this, [this] { runJob([this] { Demographics(m_statements); }); });
    connect(m_ui->cmdReCreateHistTables, &QPushButton::clicked, this, [this] { runJob([this] { ReCreateHistTables(m_statements); }); });
    connect(m_ui->cmdUploadOccupation, &QPushButton::clicked, this,
            [this] { runJob([this] { UploadOccupationCodes(m_statements, occupationCodesPath()); }); });
    const QPushButton *other[] = {m_ui->cmdOtherUpdates_0, m_ui->cmdOtherUpdates_1, m_ui->cmdOtherUpdates_2, m_ui->cmdOtherUpdates_3};
    // Button i runs OtherUpdates with index i, 0 to 3.
    for (int i = 0; i < 4; ++i)
        connect(other[i], &QPushButton::clicked, this, [this, i] { runJob([this, i] { OtherUpdates(m_statements, i); }); });
    connect(m_ui->cmdPatientFiles, &QPushButton::clicked, this,
            [this] { runJob([this] { CreatePatientFiles(m_statements, m_ui->txtPatientFilesDrive->text()); }); });
    connect(m_ui->cmdUpdatePatient_Files, &QPushButton::clicked, this, &SchemaMaintenancePanel::cmdUpdatePatientFilesClick);
    connect(m_tmrProcess, &QTimer::timeout, this, &SchemaMaintenancePanel::CopyPatientFilesStep);
    connect(m_ui->SSTab1, &QTabWidget::currentChanged, this, &SchemaMaintenancePanel::SSTab1Change);
    connect(m_ui->Grid, &QTableWidget::cellClicked, this, [this](int row, int) { GridClick(row); });
}

void SchemaMaintenancePanel::runJob(const std::function<void()> &job)
{
    // A press or timer tick that arrives while a job runs is dropped, not queued. Such a press can
    // only arrive when the job lets events run, as the copy step does.
    if (m_busy)
        return;
    m_busy = true;
    // A close of the window while the job yields waits for the job (see eventFilter).
    window()->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    job();
    QApplication::restoreOverrideCursor();
    window()->removeEventFilter(this);
    m_busy = false;
    // The close that was refused during the job is made now, after the filter is removed, so it
    // goes through.
    if (m_closePending) {
        m_closePending = false;
        window()->close();
    }
}

bool SchemaMaintenancePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (m_busy && watched == window() && event->type() == QEvent::Close) {
        // Ignoring the event and returning true keeps the window open; runJob closes it once the
        // job ends.
        event->ignore();
        m_closePending = true;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SchemaMaintenancePanel::cmdUpdatePatientFilesClick()
{
    // The same button starts and stops the copy; a step that is already running still finishes.
    if (m_tmrProcess->isActive()) {
        m_tmrProcess->stop();
        return;
    }
    m_tmrProcess->start();
    // The first step runs at once instead of five seconds later.
    CopyPatientFilesStep();
}

void SchemaMaintenancePanel::CopyPatientFilesStep()
{
    // A tick that arrives while another job (or the previous step) yields waits for the next one.
    runJob([this] {
        // step() is true once every table is complete, which ends the ticks.
        if (m_copy.step())
            m_tmrProcess->stop();
    });
}

void SchemaMaintenancePanel::SSTab1Change(int index)
{
    if (index != IndexScriptsTab)
        return;
    QTableWidget *grid = m_ui->Grid;
    // Categories load only on the first visit; each later visit appends the instructions again.
    if (grid->rowCount() == 0) {
        grid->setColumnWidth(0, CategoryColumnWidth);
        const QStringList categories = indexscripts::categories();
        grid->setRowCount(int(categories.size()));
        for (int row = 0; row < categories.size(); ++row)
            grid->setItem(row, 0, new QTableWidgetItem(categories.at(row)));
    }
    try {
        AppendSQL(indexscripts::instructions());
    } catch (const std::exception &e) {
        m_statements.env().ask().message(errorDescription(e));
    }
}

void SchemaMaintenancePanel::GridClick(int row)
{
    try {
        AppendSQL(indexscripts::scriptLines(row));
    } catch (const std::exception &e) {
        m_statements.env().ask().message(errorDescription(e));
    }
}

void SchemaMaintenancePanel::AppendSQL(const QStringList &lines)
{
    // One change of the box for all the lines: a script of a hundred lines would otherwise lay
    // the whole, growing text out a hundred times.
    if (lines.isEmpty())
        return;
    QPlainTextEdit *box = m_ui->txtSQL;
    box->setPlainText(box->toPlainText() + lines.join(u'\n') + u'\n');
}

SchemaMaintenancePanel *SchemaMaintenancePanel::addAsTab(QWidget *window, const QString &firstTab)
{
    auto *grid = qobject_cast<QGridLayout *>(window->layout());
    if (!grid)
        return nullptr;
    // The window's own grid moves, item by item and at the same cells, onto the first page.
    auto *page = new QWidget;
    auto *pageGrid = new QGridLayout;
    struct Cell { QLayoutItem *item; int row, column, rowSpan, columnSpan; };
    QVector<Cell> cells;
    // Taking the items from the end keeps the indexes still to be read from shifting; prepend
    // restores their order.
    for (int i = grid->count() - 1; i >= 0; --i) {
        Cell c{};
        grid->getItemPosition(i, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
        c.item = grid->takeAt(i);
        cells.prepend(c);
    }
    // A row that is a layout of its own is added as one, so that it takes its spacing from
    // the page again instead of laying its controls edge to edge.
    for (const Cell &c : cells) {
        if (QLayout *rowLayout = c.item->layout())
            pageGrid->addLayout(rowLayout, c.row, c.column, c.rowSpan, c.columnSpan);
        else
            pageGrid->addItem(c.item, c.row, c.column, c.rowSpan, c.columnSpan);
    }
    // The stretches move to the page and are cleared on the window's grid, which from here on
    // holds only the tab widget.
    for (int r = 0; r < grid->rowCount(); ++r) {
        pageGrid->setRowStretch(r, grid->rowStretch(r));
        grid->setRowStretch(r, 0);
    }
    for (int col = 0; col < grid->columnCount(); ++col) {
        pageGrid->setColumnStretch(col, grid->columnStretch(col));
        grid->setColumnStretch(col, 0);
    }
    page->setLayout(pageGrid);

    auto *tabs = new QTabWidget(window);
    tabs->setObjectName(QStringLiteral("tabUpdateDB"));
    tabs->addTab(page, firstTab);
    auto *panel = new SchemaMaintenancePanel(tabs);
    tabs->addTab(panel, QStringLiteral("Schema Maintenance"));
    // The tabs cover every row and column that the window's grid had.
    grid->addWidget(tabs, 0, 0, grid->rowCount(), grid->columnCount());
    return panel;
}
