/*
 * Builds the administrator window and ties its controls to stored settings, the shared database
 * connection and the update-server settings. The constructor sets up the form and hides the
 * update-server fields, keeping their room. It wires every signal, loads the current values, then
 * hides the tabbed panel until txtPW holds an access code. Check boxes write their flags as they
 * toggle, and the bound line edits write straight into update::updateServer(). Buttons open
 * registered windows or call admin:: actions on the connection OpenDB() opens. A one-shot timer
 * sets two flags after construction, and the destructor resets the update-server settings.
 */
#include "admin/frmAdminTools.h"

#include "ui_frmAdminTools.h"

#include "admin/AuditPanel.h"
#include "admin/FitToText.h"
#include "admin/HospitalRecord.h"
#include "admin/JobScripts.h"
#include "admin/KeepPlaceWhenHidden.h"
#include "admin/MaintenanceActions.h"
#include "app/WindowRegistry.h"
#include "app/frmLauncherBig.h"
#include "app/modWin.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "dbupdate/ScriptEditText.h"
#include "dbupdate/UpdateServerConn.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "update/HttpDownload.h"
#include "update/UpdateServerSettings.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

namespace {

// Every prompt and message of this window goes to whatever dialogs object is installed.
platform::Dialogs &ask() { return platform::dialogs(); }

// Shows the database layer's description of any exception the window catches.
void showError(const std::exception &e) { ask().message(db::errorDescription(e)); }

} // namespace

frmAdminTools::frmAdminTools(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::frmAdminTools>())
{
    m_ui->setupUi(this);
    // Start hidden. A double click on lblUpdate toggles them.
    for (QWidget *w : serverFields())
        w->setVisible(false);
    // The code box sits where the tabs appear, and the tabs and the update-server fields keep
    // their room while hidden: unlocking and showing the fields move nothing.
    keepPlaceWhenHidden(m_ui->sstab2);
    for (QWidget *w : serverFields())
        keepPlaceWhenHidden(w);
    // Raised above its siblings so the tabs that occupy the same room do not cover it.
    m_ui->fraRight->raise();
    // Double clicks on these two labels arrive through eventFilter.
    m_ui->lblUpdate->installEventFilter(this);
    m_ui->lblChangeServer->installEventFilter(this);
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Fires once after 500 ms, because Timer1_Timer stops it on the first timeout.
    m_timer1->setInterval(500);
    // wire() runs before load(), so a setChecked in load() that changes a box emits toggled and
    // writes the loaded flag back through storeFlag.
    wire();
    load();
    // The room the loaded values asked for reaches the window now: a hidden panel's layouts
    // would keep their first figures, and the window would grow on unlocking.
    for (QLayout *l : m_ui->sstab2->findChildren<QLayout *>())
        l->invalidate();
    // Hidden only after load() and the invalidation, so the layouts are computed with the loaded
    // values. txtPW_Change shows the panel again.
    m_ui->sstab2->setVisible(false);
    m_timer1->start();
}

frmAdminTools::~frmAdminTools()
{
    // The server fields are the window's: what the operator typed lasts until it is unloaded.
    update::updateServer() = update::UpdateServerSettings();
}

QList<QWidget *> frmAdminTools::serverFields() const
{
    return {m_ui->lblfoldername, m_ui->txtfldrname, m_ui->lblsvr, m_ui->txtip,
            m_ui->usr, m_ui->user, m_ui->pas, m_ui->pass};
}

bool frmAdminTools::isAccessCode(const QString &text)
{
    // Compares the whole text, so a code with an extra character, such as a trailing space, does
    // not match.
    return text == u"731" || text == u"316k";
}

void frmAdminTools::wire()
{
    connect(m_timer1, &QTimer::timeout, this, &frmAdminTools::Timer1_Timer);
    connect(m_ui->txtPW, &QLineEdit::textChanged, this, &frmAdminTools::txtPW_Change);

    // The inner lambda captures `setting` by reference, so each settings:: object passed here must
    // outlive the connection.
    const auto storeFlag = [this](QCheckBox *box, const settings::Setting &setting) {
        connect(box, &QCheckBox::toggled, this, [&setting](bool on) { settings::writeFlag(setting, on); });
    };
    storeFlag(m_ui->chkAdminPC, settings::AdminPC);
    storeFlag(m_ui->chkUpdatePatientsBill, settings::UpdatePatientsBill);
    storeFlag(m_ui->chkRA, settings::RoomAccommodation);
    storeFlag(m_ui->chkAutoUpdate, settings::AutoUpdate);
    storeFlag(m_ui->chkAuto, settings::LauncherAutoUpdate);
    // Turning the box on also opens the matching window, while turning it off only stores the
    // flag. When the stored flag is 1, Timer1_Timer checks the box, which opens the window too.
    connect(m_ui->chkUpdatePatientsBill, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            openWindow(QStringLiteral("frmBillUpdater"), m_ui->chkUpdatePatientsBill->text());
    });
    connect(m_ui->chkRA, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            openWindow(QStringLiteral("frmBillRoomAccomodation"), m_ui->chkRA->text());
    });
    connect(m_ui->chkFileExists, &QCheckBox::toggled, this, &frmAdminTools::chkFileExists_Click);
    // Stored when editing finishes, not on every keystroke.
    connect(m_ui->Text1, &QLineEdit::editingFinished, this,
            [this] { settings::write(settings::AutoLoginUser, m_ui->Text1->text()); });
    connect(m_ui->Text2, &QLineEdit::editingFinished, this,
            [this] { settings::write(settings::AutoLoginPassword, m_ui->Text2->text()); });

    connect(m_ui->cmsSaveHospInfo, &QPushButton::clicked, this, &frmAdminTools::cmsSaveHospInfo_Click);
    // m_payrollTable follows the checked radio button. cmdSave_Click and cmdDefaultListView read
    // it.
    connect(m_ui->optP, &QRadioButton::toggled, this, [this](bool on) { if (on) m_payrollTable = QStringLiteral("tbPMaster"); });
    connect(m_ui->optC, &QRadioButton::toggled, this, [this](bool on) { if (on) m_payrollTable = QStringLiteral("tbCMaster"); });
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &frmAdminTools::cmdSave_Click);
    connect(m_ui->cmdSaveDB, &QPushButton::clicked, this, &frmAdminTools::cmdSaveDB_Click);

    // The server fields are a view of the update-server settings that the HTTP client reads.
    auto &server = update::updateServer();
    // Copies the setting into the box, then sets the setting to the box text on every change.
    // `value` is a reference, so the settings object must outlive the box.
    const auto bind = [this](QLineEdit *box, QString &value) {
        box->setText(value);
        connect(box, &QLineEdit::textChanged, this, [&value](const QString &t) { value = t; });
    };
    bind(m_ui->txtip, server.txtip);
    bind(m_ui->txtfldrname, server.txtfldrname);
    bind(m_ui->user, server.user);
    bind(m_ui->pass, server.pass);
    connect(m_ui->cmdConnect, &QPushButton::clicked, this, &frmAdminTools::cmdConnect_Click);

    const auto opens = [this](QPushButton *button, const QString &name) {
        // The button's caption is read at click time for the not-available message.
        connect(button, &QPushButton::clicked, this, [this, button, name] { openWindow(name, button->text()); });
    };
    opens(m_ui->cmdUpdate, QStringLiteral("frmUpdate"));
    opens(m_ui->cmdDBUpdate, QStringLiteral("frmUpdateDB"));
    opens(m_ui->cmdFixDB, QStringLiteral("frmFixDB"));
    opens(m_ui->cmdManualUpdate, QStringLiteral("frmManualUpdate"));
    opens(m_ui->cmdSQL, QStringLiteral("frmSQL"));
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);

    wireJobs();
    wireMaintenance();
}

void frmAdminTools::wireJobs()
{
    connect(m_ui->lstJobs, &QListWidget::currentRowChanged, this, &frmAdminTools::lstJobs_Click);
    connect(m_ui->File1, &QListWidget::currentRowChanged, this, &frmAdminTools::File1_Click);
    connect(m_ui->cmdAddJob, &QPushButton::clicked, this, &frmAdminTools::cmdAddJob_Click);
    connect(m_ui->cmdExecJob, &QPushButton::clicked, this, &frmAdminTools::cmdExecJob_Click);
    connect(m_ui->cmdListJobs, &QPushButton::clicked, this, &frmAdminTools::cmdListJobs_Click);
    connect(m_ui->cmdRemoveJob, &QPushButton::clicked, this, &frmAdminTools::cmdRemoveJob_Click);
}

void frmAdminTools::wireMaintenance()
{
    connect(m_ui->cmdUpdateModule, &QPushButton::clicked, this,
            [] { admin::updateModule(platform::programFolder(), ask()); });
    // Both drop what is there before writing it again: the operator confirms once.
    connect(m_ui->cmdCreateIndex, &QPushButton::clicked, this, [] {
        if (!ask().yesNo(admin::RebuildIndexesQuestion, QStringLiteral("Drop/Create Indexes")))
            return;
        OpenDB();
        admin::rebuildNurseLogBookIndexes(shared::connection(), ask());
    });
    connect(m_ui->cmdCreateAdminUser, &QPushButton::clicked, this, [] {
        // Unlike cmdCreateIndex, this checks the connection before asking, and only logs when
        // there is none.
        OpenDB();
        if (!shared::isConnected()) {
            WriteLog(QStringLiteral("Database not opened"));
            return;
        }
        if (ask().yesNo(admin::RecreateAdminUserQuestion, QStringLiteral("re-Create Admin User (8)")))
            admin::recreateAdminUser(shared::connection(), ask());
    });
    connect(m_ui->cmdDefaultListView, &QPushButton::clicked, this, [this] {
        // Reads the update-server setting, the payroll database text and the chosen table at click
        // time.
        admin::addDefaultListView(UpdateServerConn(), settings::updateServer(), m_ui->txtPayrollDB->text(), m_payrollTable, ask());
    });
}

void frmAdminTools::load()
{
    m_ui->sstab2->setCurrentIndex(0);
    m_ui->lstJobs->addItems(admin::jobListEntries());

    m_ui->Text1->setText(settings::readText(settings::AutoLoginUser));
    m_ui->Text2->setText(settings::readText(settings::AutoLoginPassword));
    // Only a stored 1 checks the box. Any other value leaves it unchecked.
    m_ui->chkAuto->setChecked(settings::readInt(settings::LauncherAutoUpdate) == 1);
    m_ui->chkAutoUpdate->setChecked(settings::autoUpdate() == 1);

    OpenDB();
    // Without a database the hospital fields stay empty. A read failure is logged, not shown, so
    // the window still opens.
    if (!shared::noDatabase()) {
        try {
            const admin::HospitalRecord record = admin::readHospitalRecord(shared::connection());
            m_ui->txtHospName->setText(record.company);
            m_ui->txtAccessRightsPW->setText(record.opdPassword);
            m_ui->txtPayrollDB->setText(record.payrollDB);
        } catch (const std::exception &e) {
            WriteLog(db::errorDescription(e));
        }
    }
    m_ui->txtDBCon->setText(shared::connectionString());
    // The stored values show whole, within the screen; a longer one shows its start.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : 1280;
    for (QLineEdit *value : {m_ui->txtHospName, m_ui->txtAccessRightsPW, m_ui->txtPayrollDB}) {
        widenToShow(value, value->text(), screenWidth / 3);
        value->setCursorPosition(0);
    }
    widenToShow(m_ui->txtDBCon, m_ui->txtDBCon->text(), screenWidth / 2);
    m_ui->txtDBCon->setCursorPosition(0);

    m_payrollTable = settings::payrollTable();
    // A stored table other than these two leaves both buttons unchecked, while m_payrollTable
    // keeps that value.
    if (m_payrollTable == u"tbCMaster")
        m_ui->optC->setChecked(true);
    else if (m_payrollTable == u"tbPMaster")
        m_ui->optP->setChecked(true);

    fillJobFiles();
    // Restores the geometry that closeEvent saves.
    RestoreWindowPlacement(this);
}

void frmAdminTools::closeEvent(QCloseEvent *event)
{
    SaveWindowPlacement(this);
    event->accept();
}

bool frmAdminTools::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_ui->lblUpdate)
            lblUpdate_DblClick();
        else if (watched == m_ui->lblChangeServer)
            lblChangeServer_DblClick();
    }
    // The event is never consumed, so the labels still receive their double clicks.
    return QWidget::eventFilter(watched, event);
}

void frmAdminTools::Timer1_Timer()
{
    // Stopped first so the two flags are read only once.
    m_timer1->stop();
    m_ui->chkUpdatePatientsBill->setChecked(settings::updatePatientsBill() == 1);
    m_ui->chkRA->setChecked(settings::roomAccommodation() == 1);
}

void frmAdminTools::txtPW_Change(const QString &text)
{
    // Showing the tabs hides fraRight. Removing the code hides the tabs again but leaves fraRight
    // hidden.
    if (isAccessCode(text)) {
        m_ui->sstab2->setVisible(true);
        m_ui->fraRight->setVisible(false);
    } else {
        m_ui->sstab2->setVisible(false);
    }
}

void frmAdminTools::cmsSaveHospInfo_Click()
{
    OpenDB();
    // Does nothing, with no message, when there is no database.
    if (shared::noDatabase())
        return;
    try {
        admin::saveHospitalInfo(shared::connection(), m_ui->txtHospName->text(), m_ui->txtAccessRightsPW->text());
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    ask().message(QStringLiteral("Done."));
}

void frmAdminTools::cmdSave_Click()
{
    // The table setting is written before the database is tried, so it is kept even when saving
    // the payroll database fails.
    settings::write(settings::PayrollTable, m_payrollTable);
    OpenDB();
    try {
        admin::savePayrollDB(shared::connection(), m_ui->txtPayrollDB->text());
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    ask().message(QStringLiteral("Saved."));
}

void frmAdminTools::cmdSaveDB_Click()
{
    try {
        SaveDBServer(m_ui->txtDBCon->text());
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    ask().message(QStringLiteral("Saved."));
    // Reached only after a successful save, so the stored connection string is the one reconnected
    // to.
    ReconnectDB();
}

void frmAdminTools::lblUpdate_DblClick()
{
    // The first field's visibility decides for all eight, so they toggle together.
    const bool show = m_ui->lblfoldername->isHidden();
    for (QWidget *w : serverFields())
        w->setVisible(show);
}

void frmAdminTools::lblChangeServer_DblClick()
{
    // Auto-fill must be on for the label to paint the palette's Window colour as its background.
    m_ui->lblChangeServer->setAutoFillBackground(true);
    QPalette p = m_ui->lblChangeServer->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_ui->lblChangeServer->setPalette(p);
}

void frmAdminTools::cmdConnect_Click()
{
    // Clears the update session flag first, then opens the update server with the current field
    // values.
    update::setSessionOpen(false);
    OpenUpdateServer();
}

void frmAdminTools::chkFileExists_Click()
{
    // Acts only when the launcher window already exists, and on both check and uncheck.
    if (auto *launcher = qobject_cast<frmLauncherBig *>(windows::existing(QStringLiteral("frmLauncherBig"))))
        launcher->CheckModulesExist();
}

void frmAdminTools::openWindow(const QString &name, const QString &caption)
{
    // The mnemonic marker is dropped from the caption, so "&Update" reads "Update".
    if (!windows::show(name))
        ask().message(QStringLiteral("The window \"%1\" is not available in this installation.")
                          .arg(QString(caption).remove(u'&')));
}

void frmAdminTools::fillJobFiles()
{
    // A missing jobs folder simply lists nothing.
    m_ui->File1->clear();
    m_ui->File1->addItems(admin::jobFiles());
}

QString frmAdminTools::selectedJobName() const
{
    const QListWidgetItem *item = m_ui->lstJobs->currentItem();
    // A current item that is not selected counts as no job. cmdAddJob_Click and cmdRemoveJob_Click
    // then do nothing.
    return item && item->isSelected() ? item->text() : QString();
}

void frmAdminTools::lstJobs_Click()
{
    try {
        // The row number picks the built-in script. Any exception for the row, including -1 when
        // there is no current row, is shown.
        m_ui->txtAddJob->setPlainText(admin::builtInJobScript(m_ui->lstJobs->currentRow()));
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frmAdminTools::File1_Click()
{
    const QListWidgetItem *item = m_ui->File1->currentItem();
    // currentRowChanged also fires with no current item, for example after the clear() in
    // fillJobFiles.
    if (!item)
        return;
    try {
        m_ui->txtAddJob->setPlainText(admin::readJobFile(item->text()));
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frmAdminTools::runJobText()
{
    // Line breaks are converted to Windows form before the script runs. Success is only logged.
    if (admin::RunJobScript(shared::connection(), windowsLineBreaks(m_ui->txtAddJob->toPlainText()), ask()))
        WriteLog(QStringLiteral("Done Add."));
}

void frmAdminTools::cmdAddJob_Click()
{
    OpenDB();
    // Runs the edited text only when a job is selected. cmdExecJob_Click runs it without that
    // check and without OpenDB.
    if (!selectedJobName().isEmpty())
        runJobText();
}

void frmAdminTools::cmdExecJob_Click() { runJobText(); }

void frmAdminTools::cmdListJobs_Click()
{
    OpenDB();
    // Each line of the listing goes to the log.
    admin::listServerJobs(shared::connection(), [](const QString &t) { WriteLog(t); }, ask());
}

void frmAdminTools::cmdRemoveJob_Click()
{
    const QString name = selectedJobName();
    // Nothing is removed, and no connection is opened, without a selected job name.
    if (name.isEmpty())
        return;
    OpenDB();
    admin::removeServerJob(shared::connection(), name, ask());
}
