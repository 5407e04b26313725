#include "dbupdate/frmUpdateDB.h"

#include "ui_frmUpdateDB.h"

#include "app/WindowRegistry.h"
#include "app/modWin.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"
#include "dbupdate/SchemaMaintenancePanel.h"
#include "dbupdate/UpdateCheck.h"
#include "dbupdate/UpdateServerConn.h"
#include "dbupdate/UpdateGridModel.h"
#include "dbupdate/frmDoUpdate.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "site/ConnectionForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace {
// Grid widths were given in twips; 15 twips make a pixel at the usual 96 dpi.
int twips(int t) { return t / 15; }

// A box as wide as the few characters it holds, in whatever font and scale the window has.
void fitCharacters(QLineEdit *box, int characters)
{
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(characters, u'0')) + 2 * box->fontMetrics().averageCharWidth() + 12);
}
}

frmUpdateDB::frmUpdateDB(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmUpdateDB>()),
      m_job(DbUpdateEnv::standard(), frmDoUpdate::sharedWorker())
{
    m_ui->setupUi(this);
    SchemaMaintenancePanel::addAsTab(this, QStringLiteral("Update Scripts"));
    m_job.view = this;
    m_model[0] = new UpdateGridModel(m_job.grid[0], this);
    m_model[1] = new UpdateGridModel(m_job.grid[1], this);
    m_ui->lstUpdateView_0->setModel(m_model[0]);
    m_ui->lstUpdateView_1->setModel(m_model[1]);
    // One text line per row, whatever line breaks a script holds: rows are not measured.
    for (QTableView *grid : {m_ui->lstUpdateView_0, m_ui->lstUpdateView_1})
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tmrAutoUpdate = new QTimer(this);
    m_tmrAutoUpdate->setObjectName(QStringLiteral("tmrAutoUpdate"));
    m_tmrAutoUpdate->setInterval(5000);
    m_tmrRunning = new QTimer(this);
    m_tmrRunning->setObjectName(QStringLiteral("tmrRunning"));
    m_tmrRunning->setInterval(500);
    wire();
    wireScriptStore();
    fitCharacters(m_ui->txtStartDate, 10);
    fitCharacters(m_ui->txtYear, 4);
    fitCharacters(m_ui->lbllastVer_0, 10);
    fitCharacters(m_ui->lbllastVer_1, 10);
    // The access code's frame, the blinking "Running" and a grid hidden while it is listed
    // keep their room, so nothing under the pointer moves when they come and go.
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->fraNORVIX, m_ui->fraRunning, m_ui->lstUpdateView_0, m_ui->lstUpdateView_1})
        keepPlaceWhenHidden(w);
    load();
}

frmUpdateDB::~frmUpdateDB()
{
    m_job.view = nullptr;
    // The grids' models read the job's rows, which go before the base class hides and
    // deletes the views: the views must not ask the models for anything after this.
    m_ui->lstUpdateView_0->setModel(nullptr);
    m_ui->lstUpdateView_1->setModel(nullptr);
}

void frmUpdateDB::load()
{
    m_ui->txtUpdateServer->setText(settings::updateServer());
    m_job.updateServer = m_ui->txtUpdateServer->text();
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    // Only shown here, so the password is masked: this window stays open beside others all day.
    if (QWidget *admin = windows::get(QStringLiteral("frmAdminTools")))
        if (auto *con = admin->findChild<QLineEdit *>(QStringLiteral("txtDBCon")))
            m_ui->txtLogIn_0->setText(site::maskedConnectionString(con->text()));
    m_ui->cmdConnect->click();
    m_job.ListUpdates(0);

    setColumnWidths(0);
    setColumnWidths(1);

    move(0, y());
    // The log comes up beside this window but leaves it the keyboard.
    if (QWidget *log = windows::get(QStringLiteral("frmLog"))) {
        showWithoutFocus(log);
        log->move(frameGeometry().right() + 1, y());
        keepOnScreen(log);   // beside a wide window it would land past the screen's edge
    }

    m_ui->chkAutoUpdate->setChecked(settings::autoUpdate() == 1);
    const QDate today = platform::clock().now().date();
    m_ui->txtStartDate->setText(today.addDays(-30).toString(QStringLiteral("MM/dd/yyyy")));
    m_ui->txtYear->setText(today.toString(QStringLiteral("yyyy")));
    RestoreWindowPlacement(this);
}

// Local grid: ID hidden, Version 500; server grid: ID 500, Version hidden; DateTime 2000 and
// Script 5000 in both. A new listing resets the columns, so they are set again after each.
void frmUpdateDB::setColumnWidths(int index)
{
    QTableView *grid = index == 0 ? m_ui->lstUpdateView_0 : m_ui->lstUpdateView_1;
    grid->setColumnHidden(index == 0 ? 0 : 1, true);
    grid->setColumnWidth(index == 0 ? 1 : 0, twips(500));
    grid->setColumnWidth(2, twips(2000));
    grid->setColumnWidth(6, twips(5000));
    // The designed widths are narrower than some headers in today's fonts ("Version",
    // "RunStatus"): no column is made narrower than its header.
    QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (!grid->isColumnHidden(c))
            grid->setColumnWidth(c, qMax(grid->columnWidth(c), header->sectionSizeHint(c)));
    }
}

void frmUpdateDB::closeEvent(QCloseEvent *e)
{
    if (m_working > 0) {
        // The loop below this event still uses the window: stop it and close after it.
        m_job.StopRequested = true;
        m_closePending = true;
        e->ignore();
        return;
    }
    SaveWindowPlacement(this);
    QWidget::closeEvent(e);
}

void frmUpdateDB::whileWorking(const std::function<void()> &work)
{
    ++m_working;
    work();
    if (--m_working == 0 && m_closePending) {
        m_closePending = false;
        close();
    }
}

void frmUpdateDB::busy(const std::function<void()> &work)
{
    whileWorking([&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        m_job.StopRequested = false;
        takeFilters();
        work();
        QApplication::restoreOverrideCursor();
    });
}

void frmUpdateDB::wire()
{
    connect(m_ui->txtUpdateServer, &QLineEdit::textChanged, this, [this](const QString &t) { m_job.updateServer = t; });
    connect(m_ui->cmdConnectDB, &QPushButton::clicked, this, [this] { m_job.cmdConnectDB(); });
    connect(m_ui->cmdConnect, &QPushButton::clicked, this, [this] {
        OpenDB();
        m_job.env().write(QStringLiteral("Done connect local db."));
    });
    connect(m_ui->cmdRefershUpdates_0, &QPushButton::clicked, this, [this] { busy([this] { m_job.ListUpdates(0); }); });
    connect(m_ui->cmdRefershUpdates_1, &QPushButton::clicked, this, [this] { busy([this] { m_job.ListUpdates(1); }); });
    connect(m_ui->cmdGetUpdates, &QPushButton::clicked, this, [this] {
        busy([this] { m_job.FetchUpdates(); });
        QCoreApplication::processEvents();
    });
    connect(m_ui->cmdUpdateDB, &QPushButton::clicked, this, [this] {
        busy([this] {
            QString error;
            if (!m_job.RunPendingUpdates(&error))
                m_job.env().ask().message(error);
        });
    });
    connect(m_ui->cmdUpdateNow, &QPushButton::clicked, this, [this] {
        whileWorking([this] {
            takeFilters();
            m_job.AutoUpdateCycle();
        });
    });
    connect(m_ui->cmdCheck, &QPushButton::clicked, this, [this] {
        busy([this] {
            const DbUpdateEnv &env = m_job.env();
            QString problem;
            if (!env.server->isOpen())
                connectUpdateServer(*env.server, m_job.updateServer, [&problem](const QString &text) { problem = text; });
            const UpdateCheckReport report = checkSite(env.local->isOpen() ? env.local->connectionString() : shared::connectionString(),
                                                       env.local, env.server, problem, m_job.filters.startDate);
            env.write(QStringLiteral("Check of the pending scripts:\r\n") + report.lines().join(QStringLiteral("\r\n")));
        });
    });
    connect(m_ui->cmdRunAll, &QPushButton::clicked, this, [this] { whileWorking([this] { m_job.RunAll(); }); });
    connect(m_ui->cmdStop, &QPushButton::clicked, this, [this] { m_job.StopRequested = true; });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, m_ui->cmdCancel, &QPushButton::click);
    connect(m_ui->cmdCreateUpdatesDB_0, &QPushButton::clicked, this, [this] { m_job.createUpdatesDB(0); });
    connect(m_ui->cmdCreateUpdatesDB_1, &QPushButton::clicked, this, [this] { m_job.createUpdatesDB(1); });
    connect(m_ui->cmdUpdateLogDB, &QPushButton::clicked, this, [this] { m_job.updateLogDB(); });
    connect(m_ui->txtSearchString, &QLineEdit::returnPressed, this, [this] {
        takeFilters();
        m_job.ListUpdates(0);
        m_job.ListUpdates(1);
    });
    connect(m_ui->lbllastVer_0, &QLineEdit::textEdited, this, [this](const QString &t) { m_job.lastVer[0] = t; });
    connect(m_ui->chkAutoUpdate, &QCheckBox::toggled, this, &frmUpdateDB::chkAutoUpdateClick);
    connect(m_ui->txtPW, &QLineEdit::textChanged, this, &frmUpdateDB::txtPWChange);
    connect(m_tmrRunning, &QTimer::timeout, this, [this] { m_ui->fraRunning->setVisible(m_ui->fraRunning->isHidden()); });
    connect(m_tmrAutoUpdate, &QTimer::timeout, this, [this] {
        whileWorking([this] {
            takeFilters();
            m_job.tmrAutoUpdateTick();
        });
    });
    // The boxes are read when a listing starts; the unit changes some of them itself.
    for (QCheckBox *box : {m_ui->chkTop50, m_ui->chkShowPending, m_ui->chkExecuted, m_ui->chkDescending, m_ui->chkMissing,
                           m_ui->chkShowAllUpdates})
        connect(box, &QCheckBox::toggled, this, [this] { if (!m_showingFilters) takeFilters(); });
}

void frmUpdateDB::takeFilters()
{
    ListFilters &f = m_job.filters;
    f.top50 = m_ui->chkTop50->isChecked();
    f.showPending = m_ui->chkShowPending->isChecked();
    f.executed = m_ui->chkExecuted->isChecked();
    f.descending = m_ui->chkDescending->isChecked();
    f.missing = m_ui->chkMissing->isChecked();
    f.showAll = m_ui->chkShowAllUpdates->isChecked();
    f.searchString = m_ui->txtSearchString->text();
    f.startDate = m_ui->txtStartDate->text();
}

void frmUpdateDB::filtersChanged()
{
    m_showingFilters = true;
    const ListFilters &f = m_job.filters;
    m_ui->chkTop50->setChecked(f.top50);
    m_ui->chkShowPending->setChecked(f.showPending);
    m_ui->chkExecuted->setChecked(f.executed);
    m_ui->chkDescending->setChecked(f.descending);
    m_ui->chkMissing->setChecked(f.missing);
    m_ui->chkShowAllUpdates->setChecked(f.showAll);
    m_ui->txtSearchString->setText(f.searchString);
    m_showingFilters = false;
}

void frmUpdateDB::chkAutoUpdateClick(bool checked)
{
    if (checked) {
        m_tmrAutoUpdate->start();
        m_tmrRunning->start();
    } else {
        m_tmrAutoUpdate->stop();
        m_tmrRunning->stop();
    }
    m_ui->fraRunning->setVisible(checked);
    settings::writeFlag(settings::AutoUpdate, checked);
}

void frmUpdateDB::txtPWChange(const QString &text)
{
    if (text == u"316k") {
        m_ui->fraNORVIX->setVisible(true);
        takeFilters();   // the listing reads the boxes as they stand, the start date among them
        m_job.ListUpdates(1);
    } else if (text != u"731") {
        m_ui->fraNORVIX->setVisible(false);
    }
}

void frmUpdateDB::gridChanged(int index)
{
    m_model[index]->reload();
    setColumnWidths(index);
    m_ui->lblCount_0->setText(QString::number(m_job.grid[0].rowCount()));
    m_ui->lblCount_1->setText(QString::number(m_job.grid[1].rowCount()));
    m_ui->lbllastVer_0->setText(m_job.lastVer[0]);
    m_ui->lbllastVer_1->setText(m_job.lastVer[1]);
}

void frmUpdateDB::gridShown(int index, bool shown)
{
    (index == 0 ? m_ui->lstUpdateView_0 : m_ui->lstUpdateView_1)->setVisible(shown);
}

void frmUpdateDB::currentRow(int index, int row)
{
    QTableView *grid = index == 0 ? m_ui->lstUpdateView_0 : m_ui->lstUpdateView_1;
    grid->setCurrentIndex(m_model[index]->index(row, 1));
}

void frmUpdateDB::listsEnabled(bool enabled)
{
    m_ui->lstUpdateView_0->setEnabled(enabled);
    m_ui->lstUpdateView_1->setEnabled(enabled);
}
