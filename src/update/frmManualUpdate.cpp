/*
 * Window for updating modules and components by hand. Each pane pairs a ManualRowList with its
 * table; the buttons run a date check, local only or also against the server, or a download of the
 * pane's current row. While one runs, m_running disables the buttons and turns away any further
 * run. During a check the row list calls selectRow and rowChanged back on this window to move the
 * selection and redraw the row. Stop, closing and destruction all set the shared cancel flag, and
 * a close during a run waits for the run to end.
 */
#include "update/frmManualUpdate.h"
#include "ui_frmManualUpdate.h"

#include "app/ModuleCatalogue.h"
#include "app/SharedState.h"
#include "app/WindowRegistry.h"
#include "app/frmLauncherBig.h"
#include "config/WriteLog.h"
#include "platform/Dialogs.h"
#include "update/ComponentList.h"
#include "update/HttpDownload.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// Column widths of the form, in pixels (5000 and 2600 twips).
constexpr int FileColumnWidth = 333;
// Also the minimum width of every column, so none is drawn narrower than a date.
constexpr int DateColumnWidth = 173;
const QStringList Headers = {QStringLiteral("File"), QStringLiteral("Modified"), QStringLiteral("Created"),
                             QStringLiteral("Remote Modified")};

// The colour of a checked row stays visible while the row is selected (a check leaves the
// last row it reached selected): the selection is drawn as a frame around the coloured cell.
class KeepColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Cells that are not selected, or have no background colour, are painted as usual.
        if (!(option.state & QStyle::State_Selected) || !index.data(Qt::BackgroundRole).isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Painting the cell as unselected keeps its colour visible, then a 3-pixel frame in the
        // highlight colour marks the selection.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 3));
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

void setUpTable(QTableWidget *table)
{
    // Only the file column gets the delegate, since showRow colours only that column; the table
    // owns it.
    table->setItemDelegateForColumn(0, new KeepColourDelegate(table));
    table->setColumnCount(int(Headers.size()));
    table->setHorizontalHeaderLabels(Headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    // Each row is the font's height plus 8 pixels tall.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    QHeaderView *header = table->horizontalHeader();
    header->setMinimumSectionSize(DateColumnWidth);
    header->resizeSection(0, FileColumnWidth);
    for (int c = 1; c < Headers.size(); ++c)
        header->resizeSection(c, DateColumnWidth);
    // The file column takes whatever width the window has beyond the dates.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Creates the item on demand, so rows emptied by clearContents can take text again.
QTableWidgetItem *cell(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}

} // namespace

const QColor &frmManualUpdate::serverNotNewerColour()
{
    static const QColor c(0, 255, 0);
    return c;
}

const QColor &frmManualUpdate::serverNewerColour()
{
    static const QColor c(255, 0, 0);
    return c;
}

// The component list starts empty and is filled by LoadComponentList; the module rows come from
// the launcher's buttons as they are when the window opens.
frmManualUpdate::frmManualUpdate(QWidget *parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::frmManualUpdate>()),
      m_modules(update::ManualRowList::Kind::Modules, update::ModuleRows(launcherButtons())),
      m_components(update::ManualRowList::Kind::Components, {})
{
    m_ui->setupUi(this);
    m_ui->Label2->setStyleSheet(QStringLiteral("font-weight: bold"));

    // cmdCheckDate_0 and _1 check local dates only; chkCheckDate and cmdCheckDLL also check the
    // server.
    connect(m_ui->cmdCheckDate_0, &QPushButton::clicked, this, [this] { CheckModuleRows(false); });
    connect(m_ui->cmdCheckDate_1, &QPushButton::clicked, this, [this] { CheckComponentRows(false); });
    connect(m_ui->chkCheckDate, &QPushButton::clicked, this, [this] { CheckModuleRows(true); });
    connect(m_ui->cmdCheckDLL, &QPushButton::clicked, this, [this] { CheckComponentRows(true); });
    connect(m_ui->cmdUpdate_0, &QPushButton::clicked, this, [this] { downloadCurrent(modulesPane()); });
    connect(m_ui->cmdUpdate_1, &QPushButton::clicked, this, [this] { downloadCurrent(componentsPane()); });
    connect(m_ui->lstModules, &QTableWidget::cellDoubleClicked, this, [this] { downloadCurrent(modulesPane()); });
    connect(m_ui->lstDLLs, &QTableWidget::cellDoubleClicked, this, [this] { downloadCurrent(componentsPane()); });
    connect(m_ui->cmdStop, &QPushButton::clicked, this, &frmManualUpdate::cmdStop_Click);

    // Form_Load
    m_ui->SSTab1->setCurrentIndex(0);
    setUpTable(m_ui->lstModules);
    setUpTable(m_ui->lstDLLs);
    fillTable(modulesPane());
    OpenUpdateServer();
    LoadComponentList();
}

frmManualUpdate::~frmManualUpdate()
{
    shared::setDownloadCancelled(true);
}

frmManualUpdate::Pane frmManualUpdate::modulesPane() { return {&m_modules, m_ui->lstModules}; }
frmManualUpdate::Pane frmManualUpdate::componentsPane() { return {&m_components, m_ui->lstDLLs}; }

QList<update::LauncherButton> frmManualUpdate::launcherButtons()
{
    // The launcher's own buttons when it is open: a search hides some of them.
    auto *launcher = qobject_cast<frmLauncherBig *>(windows::existing(QStringLiteral("frmLauncherBig")));
    // With no launcher window open, the buttons come from the module catalogue.
    if (!launcher)
        return update::catalogueButtons(ModuleCatalogue::load());
    QList<update::LauncherButton> buttons;
    for (const QPushButton *b : launcher->moduleButtons())
        buttons.append({b->text(), b->property("Tag").toString(), !b->isHidden()});
    return buttons;
}

void frmManualUpdate::LoadComponentList()
{
    const ComponentList list = ComponentList::load();
    // A problem with the list is logged, and whatever names it holds are still shown.
    if (!list.problem.isEmpty())
        WriteLog(list.problem);
    m_components = update::ManualRowList(update::ManualRowList::Kind::Components, list.names);
    fillTable(componentsPane());
}

void frmManualUpdate::fillTable(const Pane &pane)
{
    // clearContents drops the items but keeps the row count, which is then set to the list's size.
    pane.table->clearContents();
    pane.table->setRowCount(int(pane.rows->rows().size()));
    for (int row = 0; row < pane.rows->rows().size(); ++row)
        showRow(pane, row);
}

void frmManualUpdate::showRow(const Pane &pane, int row)
{
    const update::ManualRow &r = pane.rows->rows().at(row);
    const QStringList columns = {r.file, r.dates.modified, r.dates.created, r.dates.remote};
    for (int c = 0; c < columns.size(); ++c)
        cell(pane.table, row, c)->setText(columns.at(c));
    QTableWidgetItem *file = cell(pane.table, row, 0);
    // Clearing both roles lets the delegate see no background and paint the cell normally.
    if (r.colour == update::RowColour::None) {
        file->setData(Qt::BackgroundRole, QVariant());
        file->setData(Qt::ForegroundRole, QVariant());
    } else {
        file->setBackground(r.colour == update::RowColour::Green ? serverNotNewerColour() : serverNewerColour());
        // Both colours are light enough for black text, whatever the desktop's theme.
        file->setForeground(Qt::black);
    }
}

void frmManualUpdate::CheckModuleRows(bool CheckRemote) { checkRows(modulesPane(), CheckRemote); }
void frmManualUpdate::CheckComponentRows(bool CheckRemote) { checkRows(componentsPane(), CheckRemote); }

void frmManualUpdate::checkRows(const Pane &pane, bool CheckRemote)
{
    // Buttons are disabled during a run, but double-clicks on the tables are not, so this guard
    // turns those away.
    if (m_running)
        return;
    setRunning(true);
    // m_checking is set only for the length of CheckRows, so selectRow and rowChanged do nothing
    // at other times.
    m_checking = pane.table;
    m_checkingRows = pane.rows;
    // The current row is -1 when none is selected; chkAllFiles is passed on as it stands when the
    // check starts.
    pane.rows->CheckRows(pane.table->currentRow(), m_ui->chkAllFiles->isChecked(), CheckRemote, *this);
    m_checking = nullptr;
    m_checkingRows = nullptr;
    setRunning(false);
}

void frmManualUpdate::selectRow(int row)
{
    if (m_checking)
        m_checking->setCurrentCell(row, 0);
}

void frmManualUpdate::rowChanged(int row)
{
    if (m_checking)
        showRow({m_checkingRows, m_checking}, row);
}

void frmManualUpdate::downloadCurrent(const Pane &pane)
{
    const int row = pane.table->currentRow();
    // Nothing is downloaded while another run is going or when no row is selected.
    if (m_running || row < 0)
        return;
    setRunning(true);
    // A failed download is shown as a message, and setRunning(false) still runs after it.
    try {
        pane.rows->download(row);
    } catch (const std::exception &e) {
        platform::dialogs().message(QString::fromUtf8(e.what()));
    }
    setRunning(false);
}

void frmManualUpdate::setRunning(bool on)
{
    m_running = on;
    for (QPushButton *b : {m_ui->cmdCheckDate_0, m_ui->cmdCheckDate_1, m_ui->chkCheckDate, m_ui->cmdCheckDLL,
                           m_ui->cmdUpdate_0, m_ui->cmdUpdate_1})
        b->setEnabled(!on);
    // A close deferred by closeEvent takes place here, once the run has ended.
    if (!on && m_closeWhenDone)
        close();
}

void frmManualUpdate::cmdStop_Click()
{
    // Only sets the flag; the running check or download stops on its own.
    shared::setDownloadCancelled(true);
}

void frmManualUpdate::closeEvent(QCloseEvent *event)
{
    shared::setDownloadCancelled(true);
    // The check or download still runs on this window's stack; it ends at its next row or
    // chunk, and the window closes then.
    if (m_running) {
        m_closeWhenDone = true;
        // Ignoring the event keeps the window open until setRunning(false) closes it.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
