#include "admin/AuditPanel.h"
#include "ui_AuditPanel.h"

#include "admin/AuditTableModel.h"
#include "admin/PrintDialogOutput.h"
#include "admin/RecentLogins.h"
#include "admin/ReportComponent.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace {

AuditRun windowRun()
{
    return AuditRun{[](const QString &entry) { WriteLog(entry); }, [] { QCoreApplication::processEvents(); }};
}

} // namespace

AuditPanel::AuditPanel(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AuditPanel>()), m_model(new AuditTableModel(this))
{
    m_ui->setupUi(this);
    m_ui->grdCancelled->setModel(m_model);
    m_ui->grdCancelled->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    PrintDialogOutput::installAsDefault();
    registerReportComponent();

    const QDate today = platform::clock().now().date();
    m_ui->txtStartDate->setText(today.addMonths(-1).toString(QStringLiteral("MM/dd/yyyy")));
    m_ui->txtEndDate->setText(today.toString(QStringLiteral("MM/dd/yyyy")));

    AuditTable empty;
    empty.reset(cancelledTransHeaders());
    m_model->setTable(empty);

    connect(m_ui->cmdCancelledTrans, &QPushButton::clicked, this, &AuditPanel::cmdCancelledTrans_Click);
    connect(m_ui->cmdPrintCancelled, &QPushButton::clicked, this, &AuditPanel::cmdPrintCancelled_Click);
    connect(m_ui->cmdRecentLogin, &QPushButton::clicked, this, &AuditPanel::cmdRecentLogin_Click);
    // "&Print" has never done anything; the grid prints with "Print".
}

AuditPanel::~AuditPanel() = default;

void AuditPanel::applyColumnWidths()
{
    const int dpi = logicalDpiX();
    QHeaderView *header = m_ui->grdCancelled->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        header->resizeSection(c, m_model->headerData(c, Qt::Horizontal, AuditTableModel::WidthTwipsRole).toInt() * dpi / 1440);
}

void AuditPanel::cmdCancelledTrans_Click()
{
    OpenDB();
    if (!shared::isConnected())
        return;
    m_ui->grdCancelled->hide();
    const CancelledTransOptions range{m_ui->txtStartDate->text(), m_ui->txtEndDate->text()};
    AuditTable table;
    const AuditBuildResult r = buildCancelledTrans(shared::connection(), range, table, windowRun());
    m_model->setTable(std::move(table));
    m_shownRange = range;
    // The grid holds the newest 1000 only: an administrator must not take it for the whole range.
    m_shownCut = cancelledTransCutText(r);
    m_ui->lblCancelledCut->setText(m_shownCut.isEmpty() ? QString() : m_shownCut + QStringLiteral(" cancellations of the range"));
    m_ui->lblCancelledCut->setVisible(!m_shownCut.isEmpty());
    applyColumnWidths();
    m_ui->grdCancelled->show();
    if (!r.ok())
        platform::dialogs().message(r.error);
}

void AuditPanel::cmdPrintCancelled_Click()
{
    const auto report = EnsureReportObject();
    if (!report)
        return;
    QString error;
    if (!report->PrintGrid(*m_model, cancelledTransTitle(QStringLiteral("Cancelled Trans"), m_shownCut),
                           cancelledTransRangeText(m_shownRange), &error)
        && !error.isEmpty())
        platform::dialogs().message(error);
}

void AuditPanel::cmdRecentLogin_Click()
{
    OpenDB();
    if (!shared::isConnected())
        return;
    AuditTable table;
    const AuditBuildResult r = buildRecentLogins(shared::connection(), table, windowRun());
    if (!r.ok())
        platform::dialogs().message(r.error);
}
