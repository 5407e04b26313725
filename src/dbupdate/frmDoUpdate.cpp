/*
 * A window over a DoUpdate worker, either borrowed (the program's shared one) or owned (fix
 * windows). Controls and worker.fields are copied both ways: takeFields before each worker action
 * and showFields after. The worker calls back through onLoaded, onUnload and onInfo, which wire
 * installs along with shownBy. Because the shared worker is static and outlives every window, the
 * destructor removes those hooks when this window was the last to set them.
 */
#include "dbupdate/frmDoUpdate.h"

#include "ui_frmDoUpdate.h"

#include "app/WindowRegistry.h"
#include "config/SharedConnection.h"
#include "dbupdate/ScriptAuthoring.h"
#include "dbupdate/ScriptEditText.h"
#include "platform/Dialogs.h"
#include "update/ComponentList.h"

#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

// A borrowed worker leaves m_own null, which the destructor uses to tell the two cases apart.
frmDoUpdate::frmDoUpdate(DoUpdate &worker, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmDoUpdate>()), m_worker(&worker)
{
    wire();
}

// m_own is declared before m_worker, so m_own.get() is already valid when m_worker is set.
frmDoUpdate::frmDoUpdate(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmDoUpdate>()),
      m_own(std::make_unique<DoUpdate>(DbUpdateEnv::standard())), m_worker(m_own.get())
{
    wire();
}

frmDoUpdate::~frmDoUpdate()
{
    // Only the window last hooked to the worker unhooks it; if a later window took it over, its
    // callbacks stay in place.
    if (!m_own && m_worker->shownBy == this) {
        // The shared worker outlives this window: it must not call back into it.
        m_worker->onLoaded = nullptr;
        m_worker->onUnload = nullptr;
        m_worker->onInfo = nullptr;
        m_worker->shownBy = nullptr;
    }
}

DoUpdate &frmDoUpdate::sharedWorker()
{
    static DoUpdate worker(DbUpdateEnv::standard());
    // The lambda runs once, on the first call, so the fix-window hook is installed only once.
    static const bool hooked = [] {
        worker.openFixWindow = [](const QString &title, const QString &number) { openFixWindow(title, number); };
        return true;
    }();
    (void)hooked;
    // The shared connection object is made on first use; follow it if it was made again.
    worker.env().local = &shared::connection();
    return worker;
}

frmDoUpdate *frmDoUpdate::openFixWindow(const QString &title, const QString &serverNumber)
{
    // An owned worker, deleted with the window when it closes.
    auto *fix = new frmDoUpdate;
    fix->setAttribute(Qt::WA_DeleteOnClose);
    fix->worker().SourceIDX = 1;
    fix->SetViewMode(2);
    if (!title.isEmpty())
        fix->setWindowTitle(title);
    fix->show();
    // The number reaches the box through showFields before RefreshME, which first copies the boxes
    // back into the fields; without it the lookup would use an empty ID.
    fix->worker().fields.id = serverNumber;
    fix->showFields();
    fix->RefreshME();
    return fix;
}

void frmDoUpdate::wire()
{
    m_ui->setupUi(this);
    m_ui->cboUpdatType->setCurrentText(QStringLiteral("SCRIPT"));
    showFields();
    // shownBy records this window, so the destructor can check whether it still owns the hooks.
    m_worker->shownBy = this;
    m_worker->onLoaded = [this] { showFields(); };
    m_worker->onUnload = [this] { close(); };
    m_worker->onInfo = [this] { m_ui->lblINFO->setText(m_worker->info); };

    connect(m_ui->cmdRunUpdate_0, &QPushButton::clicked, this, [this] { runUpdate(0); });
    connect(m_ui->cmdRunUpdate_1, &QPushButton::clicked, this, [this] { runUpdate(1); });
    connect(m_ui->cmdRunUpdate_2, &QPushButton::clicked, this, [this] { runUpdate(2); });
    // Four save buttons, found by the names cmdSaveUpdate_0 to cmdSaveUpdate_3; each passes its
    // number as the save index.
    for (int index = 0; index < 4; ++index)
        connect(findChild<QPushButton *>(QStringLiteral("cmdSaveUpdate_%1").arg(index)), &QPushButton::clicked, this,
                [this, index] { cmdSaveUpdate_Click(index); });
    connect(m_ui->cmdClean, &QPushButton::clicked, this, [this] { editScript(&authoring::cleanScript); });
    connect(m_ui->cmdReplaceQuote, &QPushButton::clicked, this, [this] { editScript(&authoring::replaceDoubledQuotes); });
    const ComponentList components = ComponentList::load();
    // A problem loading the component list is written to the worker's log; the names read are
    // still listed.
    if (!components.problem.isEmpty())
        m_worker->env().write(components.problem);
    m_ui->lstDLLs->addItems(components.names);
    connect(m_ui->cmdModule, &QPushButton::clicked, this, &frmDoUpdate::cmdModuleClick);
    // A click puts the item in txtModule and hides the list that cmdModuleClick showed.
    for (QListWidget *list : {m_ui->lstModules, m_ui->lstDLLs})
        connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem *item) {
            m_ui->txtModule->setText(item->text());
            list->hide();
        });
    connect(m_ui->cmdRefresh, &QPushButton::clicked, this, &frmDoUpdate::RefreshME);
    connect(m_ui->txtUpdateID, &QLineEdit::returnPressed, this, &frmDoUpdate::RefreshME);
    connect(m_ui->cmdAddScriptsFromText, &QPushButton::clicked, this,
            [] { windows::show(QStringLiteral("frmAddScriptsFromTextFile")); });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // Escape clicks Cancel, so both take the same close path.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, m_ui->cmdCancel, &QPushButton::click);
}

void frmDoUpdate::runUpdate(int index)
{
    takeFields();
    m_worker->cmdRunUpdate(index);
    // The label keeps its text when the worker left info empty.
    m_ui->lblINFO->setText(m_worker->info.isEmpty() ? m_ui->lblINFO->text() : m_worker->info);
}

void frmDoUpdate::RefreshME()
{
    takeFields();
    const bool found = m_worker->RefreshME();
    showFields();
    // The message appears only when the row was not found and the worker gave a text for it.
    if (!found && !m_worker->notFound.isEmpty())
        m_worker->env().ask().message(m_worker->notFound);
}

bool frmDoUpdate::cmdSaveUpdate_Click(int index)
{
    takeFields();
    const bool done = m_worker->cmdSaveUpdate(index);
    if (done)
        Q_EMIT saved(index);
    return done;
}

void frmDoUpdate::editScript(const std::function<QString(const QString &)> &edit)
{
    // Edits work on CR LF text; the result goes back to LF for the editor, as in showFields.
    const QString text = edit(windowsLineBreaks(m_ui->txtScript->toPlainText()));
    m_ui->txtScript->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void frmDoUpdate::cmdModuleClick()
{
    QListWidget *list = nullptr;
    // Only EXE and DLLOCX have a pick list; any other type leaves the button doing nothing.
    if (m_ui->cboUpdatType->currentText() == u"EXE")
        list = m_ui->lstModules;
    else if (m_ui->cboUpdatType->currentText() == u"DLLOCX")
        list = m_ui->lstDLLs;
    if (!list)
        return;
    // Over the window's lower part, its top level with the button's top.
    const QPoint top = m_ui->cmdModule->mapTo(this, QPoint(0, 0));
    const int width = qMin(320, this->width());
    // Example: window 500 by 600, button at (400, 200): width 320, x = min(400, 180) = 180, height
    // max(120, 390) = 390.
    list->setGeometry(qMax(0, qMin(top.x(), this->width() - width)), top.y(), width, qMax(120, height() - top.y() - 10));
    list->show();
    list->raise();
}

void frmDoUpdate::showFields()
{
    const UpdateFields &f = m_worker->fields;
    m_ui->txtUpdateID->setText(f.id);
    m_ui->txtVer->setText(f.version);
    m_ui->lblDate->setText(f.date);
    m_ui->cboUpdatType->setCurrentText(f.type);
    m_ui->txtModule->setText(f.module);
    m_ui->txtDesc->setText(f.description);
    m_ui->txtScript->setPlainText(QString(f.script).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_ui->txtBy->setText(f.by);
    if (!m_worker->info.isEmpty())
        m_ui->lblINFO->setText(m_worker->info);
}

void frmDoUpdate::takeFields()
{
    UpdateFields &f = m_worker->fields;
    f.id = m_ui->txtUpdateID->text();
    f.version = m_ui->txtVer->text();
    f.type = m_ui->cboUpdatType->currentText();
    f.module = m_ui->txtModule->text();
    f.description = m_ui->txtDesc->text();
    f.script = windowsLineBreaks(m_ui->txtScript->toPlainText());
    f.by = m_ui->txtBy->text();
}

void frmDoUpdate::SetViewMode(int index)
{
    // Modes outside 0 to 2 change nothing.
    if (index < 0 || index > 2)
        return;
    m_ui->cmdSaveUpdate_0->setVisible(index != 1);
    if (index == 0) {
        m_ui->cmdRunUpdate_0->setVisible(false);
    } else {
        m_ui->cmdRunUpdate_1->setVisible(true);
    }
    m_ui->txtUpdateID->setEnabled(index == 2);
    m_ui->lblINFO->setVisible(index != 0);
    m_ui->txtScript->setReadOnly(index == 1);
    if (index != 1) {
        m_ui->txtVer->setEnabled(true);
        m_ui->txtVer->setStyleSheet(QStringLiteral("background: white"));
    }
    if (index == 0) {
        // A new script gets a version proposed by the worker, shown in txtVer.
        m_worker->proposeVersion();
        m_ui->txtVer->setText(m_worker->fields.version);
        m_ui->cmdAddScriptsFromText->setVisible(true);
    }
}
