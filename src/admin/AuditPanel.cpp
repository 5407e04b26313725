/*
 * Runs the two audit reports of the admin window into one grid and prints them through the report
 * component. A cancelled-transactions run fills both m_model, which the grid shows and "&Print"
 * prints, and m_cancelled, which keeps that report for "Print" after a recent-logins run replaces
 * the grid. Each build runs on the shared connection with a yield that processes pending events.
 * Column widths are recomputed after each report and whenever the font changes.
 */
#include "admin/AuditPanel.h"
#include "ui_AuditPanel.h"

#include "admin/AuditTableModel.h"
#include "admin/FitToText.h"
#include "admin/KeepPlaceWhenHidden.h"
#include "admin/PrintDialogOutput.h"
#include "admin/RecentLogins.h"
#include "admin/ReportComponent.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>

#include <algorithm>

namespace {

const QString CancelledTitle = QStringLiteral("Cancelled Trans");
const QString RecentLoginsTitle = QStringLiteral("Recent Logins");

// Passed to each build as its yield; processing events lets the window repaint while a build runs.
void yield() { QCoreApplication::processEvents(); }

} // namespace

AuditPanel::AuditPanel(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AuditPanel>()), m_model(new AuditTableModel(this)),
      m_cancelled(new AuditTableModel(this))
{
    m_ui->setupUi(this);
    m_ui->grdCancelled->setModel(m_model);
    m_ui->grdCancelled->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    keepPlaceWhenHidden(m_ui->lblCancelledCut);
    keepPlaceWhenHidden(m_ui->grdCancelled);
    PrintDialogOutput::installAsDefault();
    registerReportComponent();

    const QDate today = platform::clock().now().date();
    m_ui->txtStartDate->setText(today.addMonths(-1).toString(QStringLiteral("MM/dd/yyyy")));
    m_ui->txtEndDate->setText(today.toString(QStringLiteral("MM/dd/yyyy")));

    // Both models start with the cancelled-transactions headers and no rows, so the grid shows its
    // columns and fitToFont has headers to size before any report runs.
    AuditTable empty;
    empty.reset(cancelledTransHeaders());
    m_model->setTable(empty);
    m_cancelled->setTable(empty);
    fitToFont();
    // Until a report runs, both print buttons print this empty table under the plain title.
    m_shown = m_cancelledHeading = Shown{CancelledTitle, {}};

    connect(m_ui->cmdCancelledTrans, &QPushButton::clicked, this, &AuditPanel::cmdCancelledTrans_Click);
    // Enter in a date box runs the report for the range typed.
    connect(m_ui->txtStartDate, &QLineEdit::returnPressed, this, &AuditPanel::cmdCancelledTrans_Click);
    connect(m_ui->txtEndDate, &QLineEdit::returnPressed, this, &AuditPanel::cmdCancelledTrans_Click);
    connect(m_ui->cmdPrintCancelled, &QPushButton::clicked, this, &AuditPanel::cmdPrintCancelled_Click);
    connect(m_ui->cmdRecentLogin, &QPushButton::clicked, this, &AuditPanel::cmdRecentLogin_Click);
    connect(m_ui->cmdPrint, &QPushButton::clicked, this, &AuditPanel::cmdPrint_Click);
}

AuditPanel::~AuditPanel() = default;

void AuditPanel::fitToFont()
{
    // Room for a whole date at any font size; no more, so the buttons stay beside them.
    for (QLineEdit *date : {m_ui->txtStartDate, m_ui->txtEndDate}) {
        widenToShow(date, QStringLiteral("00/00/0000"));
        // The cap is two average characters wider than the minimum that widenToShow set, so a date
        // always fits but the boxes never stretch.
        date->setMaximumWidth(date->minimumWidth() + date->fontMetrics().averageCharWidth() * 2);
    }
    applyColumnWidths();
}

void AuditPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fitToFont();
    QWidget::changeEvent(event);
}

void AuditPanel::applyColumnWidths()
{
    // The designed width, or more when a value or the header needs it (a large font, a long
    // name): no value is cut; the grid scrolls sideways instead.
    const int dpi = logicalDpiX();
    QTableView *grid = m_ui->grdCancelled;
    QHeaderView *header = grid->horizontalHeader();
    const QFontMetrics fm(grid->font());
    // The cell's own margins, as the item delegate draws them, and the grid line.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 2;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < m_model->rowCount(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(m_model->data(m_model->index(r, c), Qt::DisplayRole).toString()));
        // The designed width is in twips, 1440 per inch: at 96 dpi a 1440-twip column is 96
        // pixels.
        const int designed = m_model->headerData(c, Qt::Horizontal, AuditTableModel::WidthTwipsRole).toInt() * dpi / 1440;
        // The largest of the three wins, so a column can grow beyond its design but never shrink
        // below it.
        header->resizeSection(c, std::max({designed, widest + margins, header->sectionSizeHint(c)}));
    }
}

void AuditPanel::showReport(AuditTable table, const Shown &heading)
{
    m_model->setTable(std::move(table));
    m_shown = heading;
    applyColumnWidths();
    m_ui->grdCancelled->show();
}

void AuditPanel::cmdCancelledTrans_Click()
{
    OpenDB();
    if (!shared::isConnected())
        return;
    // keepPlaceWhenHidden holds the grid's space while it is hidden during the build; showReport
    // shows it again, even after a failed build.
    m_ui->grdCancelled->hide();
    const CancelledTransOptions range{m_ui->txtStartDate->text(), m_ui->txtEndDate->text()};
    AuditTable table;
    const AuditBuildResult r = buildCancelledTrans(shared::connection(), range, table,
                                                   AuditRun{[](const QString &entry) { WriteLog(entry); }, &yield});
    // The grid holds the newest 1000 only: an administrator must not take it for the whole range.
    const QString cut = cancelledTransCutText(r);
    m_ui->lblCancelledCut->setText(cut.isEmpty() ? QString() : cut + QStringLiteral(" cancellations of the range"));
    m_ui->lblCancelledCut->setVisible(!cut.isEmpty());
    // m_cancelled gets table before it is moved into the grid's model; the other order would hand
    // m_cancelled a moved-from table.
    m_cancelledHeading = Shown{cancelledTransTitle(CancelledTitle, cut), cancelledTransRangeText(range)};
    m_cancelled->setTable(table);
    showReport(std::move(table), m_cancelledHeading);
    // The error is shown after the grid, so the rows read before it stay visible.
    if (!r.ok())
        platform::dialogs().message(r.error);
}

void AuditPanel::cmdRecentLogin_Click()
{
    OpenDB();
    if (!shared::isConnected())
        return;
    // The log shows its newest entry on top: the entries go in from the last row up, so that
    // the header reads above the rows, newest log-in first.
    QStringList entries;
    AuditTable table;
    const AuditBuildResult r = buildRecentLogins(shared::connection(), table,
                                                 AuditRun{[&entries](const QString &entry) { entries.append(entry); }, &yield});
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        WriteLog(*it);
    // Only the cut label is hidden; m_cancelled and m_cancelledHeading keep the last cancelled
    // transactions for "Print".
    m_ui->lblCancelledCut->hide();
    showReport(std::move(table), Shown{RecentLoginsTitle, {}});
    if (!r.ok())
        platform::dialogs().message(r.error);
}

void AuditPanel::print(const AuditTableModel &model, const Shown &heading)
{
    const auto report = EnsureReportObject();
    if (!report)
        return;
    QString error;
    if (report->PrintGrid(model, heading.title, heading.subtitle, &error)) {
        // A non-empty written file means the report was saved to disk, so the user is told where.
        const QString file = reportOutput().writtenFile();
        if (!file.isEmpty())
            platform::dialogs().message(QStringLiteral("The report \"%1\" was saved to %2")
                                            .arg(heading.title, QDir::toNativeSeparators(file)));
    } else if (!error.isEmpty()) {
        platform::dialogs().message(error);
    }
}

void AuditPanel::cmdPrintCancelled_Click() { print(*m_cancelled, m_cancelledHeading); }

void AuditPanel::cmdPrint_Click() { print(*m_model, m_shown); }
