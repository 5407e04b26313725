#include "app/frmLauncherBig.h"
#include "ui_frmLauncherBig.h"

#include "app/WindowRegistry.h"
#include "app/modWin.h"
#include "config/SettingsTable.h"
#include "platform/Dialogs.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace {

// The start-up windows the timer opens at most once per run, whatever the settings say later.
struct StartupDone {
    bool admin = false;
    bool billUpdater = false;
    bool roomCharge = false;
};
StartupDone g_startup;

const int kGroupWidth = 230;

// The program's mark, drawn rather than shipped as a picture file.
QPixmap launcherMark(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(35, 140, 193));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), size / 6.0, size / 6.0);
    p.setPen(Qt::white);
    QFont f;
    f.setBold(true);
    f.setPixelSize(size * 5 / 8);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("N"));
    return pm;
}

// Activates the window; its keyboard focus stays with the control that holds it (setFocus on
// the window itself would take it away from that control).
void giveFocus(QWidget *w)
{
    w->raise();
    w->activateWindow();
}

void setBackground(QPushButton *b, const QColor &c)
{
    QPalette p = b->palette();
    p.setColor(QPalette::Button, c);
    b->setPalette(p);
    b->setAutoFillBackground(true);
}

} // namespace

const QColor &frmLauncherBig::installedColour()
{
    static const QColor c(35, 140, 193);
    return c;
}

const QColor &frmLauncherBig::missingColour()
{
    static const QColor c(255, 128, 128);
    return c;
}

frmLauncherBig::frmLauncherBig(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::frmLauncherBig>())
{
    m_ui->setupUi(this);
    m_ui->Image1->setPixmap(launcherMark(64));
    QFont title = m_ui->lblTitle->font();
    title.setPointSize(16);
    title.setBold(true);
    m_ui->lblTitle->setFont(title);

    const ModuleCatalogue catalogue = ModuleCatalogue::load();
    buildButtons(catalogue);
    if (!catalogue.problems.isEmpty()) {
        // The launcher still opens with what could be read; the site fixes its file.
        QTimer::singleShot(0, this, [problems = catalogue.problemText()] {
            platform::dialogs().message(QStringLiteral("The module catalogue has errors:\n") + problems,
                                        QStringLiteral("Module catalogue"));
        });
    }

    // Form_Load
    RestoreWindowPlacement(this);
    m_ui->lblVer->setText(QStringLiteral("  ver.") + QStringLiteral(NORVIX_VERSION));
    styleControls();

    connect(m_ui->txtSearch, &QLineEdit::textChanged, this, &frmLauncherBig::txtSearch_Change);
    connect(m_ui->cmdModuleSetup, &QPushButton::clicked, this, &frmLauncherBig::cmdModuleSetup_Click);
    connect(m_ui->cmdAdminTools, &QPushButton::clicked, this, &frmLauncherBig::cmdAdminTools_Click);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &frmLauncherBig::cmdClose_Click);
    connect(m_ui->cmdEnd, &QPushButton::clicked, this, &frmLauncherBig::cmdEnd_Click);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, &frmLauncherBig::Timer1_Timer);
    m_timer1->start();
}

frmLauncherBig::~frmLauncherBig() = default;

void frmLauncherBig::buildButtons(const ModuleCatalogue &catalogue)
{
    m_columnsLayout = new QHBoxLayout(m_ui->groupsArea);
    m_ui->groupsScroll->viewport()->installEventFilter(this);
    QList<QWidget *> outside;
    for (const ModuleGroup &group : catalogue.groups) {
        auto *box = m_ui->groupsArea->findChild<QGroupBox *>(group.frame);
        if (box)
            m_groupOrder.append(box);
        for (const ModuleButton &module : group.buttons) {
            const int index = int(m_buttons.size());
            auto *b = new QPushButton(module.caption, box ? static_cast<QWidget *>(box) : m_ui->groupsArea);
            b->setObjectName(QStringLiteral("cmdModule_%1").arg(index));
            b->setProperty("Tag", module.tag);
            b->setMinimumWidth(kGroupWidth - 30);
            connect(b, &QPushButton::clicked, this, [this, index] { cmdModule_Click(index); });
            if (box)
                box->layout()->addWidget(b);
            else
                outside.append(b);   // takes a grid cell of its own, after the groups
            m_buttons.append(b);
        }
    }
    m_groupOrder.append(outside);
    reflowGroups();
}

void frmLauncherBig::styleControls()
{
    for (QGroupBox *fra : findChildren<QGroupBox *>()) {
        if (!fra->objectName().startsWith(QLatin1String("fra")))
            continue;
        QPalette p = fra->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        fra->setPalette(p);
        QFont f = fra->font();
        f.setPointSize(8);
        f.setBold(true);
        fra->setFont(f);
    }
    const bool haveSegoe = QFontDatabase::families().contains(QStringLiteral("Segoe UI"));
    for (QPushButton *b : std::as_const(m_buttons)) {
        setBackground(b, Qt::white);
        QFont f = haveSegoe ? QFont(QStringLiteral("Segoe UI")) : b->font();
        f.setBold(false);
        f.setPointSize(8);
        b->setFont(f);
    }
}

void frmLauncherBig::reflowGroups()
{
    const int available = m_ui->groupsScroll->viewport()->width();
    const int columns = std::clamp(available / (kGroupWidth + 12), 1, std::max(1, int(m_groupOrder.size())));
    if (columns == m_columns)
        return;
    m_columns = columns;
    while (QLayoutItem *item = m_columnsLayout->takeAt(0)) {
        if (QLayout *column = item->layout())
            while (QLayoutItem *inner = column->takeAt(0))
                delete inner;   // the group box stays, only its place in the column goes
        delete item;
    }
    // Each group, in order, joins the shortest column: the tall Nurse Clinical group and the
    // short ones share the width without leaving holes.
    QList<QVBoxLayout *> cols;
    QList<int> heights(columns, 0);
    for (int i = 0; i < columns; ++i) {
        auto *c = new QVBoxLayout;
        c->setAlignment(Qt::AlignTop);
        m_columnsLayout->addLayout(c);
        cols.append(c);
    }
    for (QWidget *w : std::as_const(m_groupOrder)) {
        const int k = int(std::min_element(heights.begin(), heights.end()) - heights.begin());
        cols[k]->addWidget(w);
        if (!w->isHidden())
            heights[k] += w->sizeHint().height() + cols[k]->spacing();
    }
    for (QVBoxLayout *c : std::as_const(cols))
        c->addStretch();
    m_columnsLayout->addStretch();

    // Tab reads the window as a person does: the search box, each column of groups from top
    // to bottom and left to right, then the buttons along the bottom.
    QWidget *previous = m_ui->txtSearch;
    auto chain = [&previous](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (QVBoxLayout *c : std::as_const(cols))
        for (int i = 0; i < c->count(); ++i) {
            QWidget *w = c->itemAt(i)->widget();
            if (!w)
                continue;
            if (qobject_cast<QPushButton *>(w))
                chain(w);
            for (QPushButton *b : w->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
                chain(b);
        }
    for (QWidget *w : {static_cast<QWidget *>(m_ui->cmdAdminTools), static_cast<QWidget *>(m_ui->cmdModuleSetup),
                       static_cast<QWidget *>(m_ui->cmdClose), static_cast<QWidget *>(m_ui->cmdEnd)})
        chain(w);
}

bool frmLauncherBig::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport learns its width after the window's own resize: reflow then.
    if (watched == m_ui->groupsScroll->viewport() && event->type() == QEvent::Resize)
        reflowGroups();
    return QWidget::eventFilter(watched, event);
}

void frmLauncherBig::closeEvent(QCloseEvent *event)
{
    SaveWindowPlacement(this);
    QWidget::closeEvent(event);
}

QString frmLauncherBig::commandOf(int index) const
{
    return ModuleCommand(m_buttons.at(index)->text(), m_buttons.at(index)->property("Tag").toString());
}

void frmLauncherBig::cmdModule_Click(int index)
{
    QPushButton *b = m_buttons.at(index);
    b->setEnabled(false);
    QCoreApplication::processEvents();
    RunModule(commandOf(index));
    QCoreApplication::processEvents();
    b->setEnabled(true);
}

namespace {

// Why a module did not start, in words an administrator can act on: the file that is
// missing, with its whole path, or the system's reason when the file is there.
QString notStartedReason(const QString &command, const QString &program, const QString &error)
{
    if (program.isEmpty())
        return QStringLiteral("The command line %1 names no program.").arg(command.mid(4));
    const QString shown = QDir::toNativeSeparators(program);
    // A bare name is looked up on the search path, where "does not exist" cannot be told.
    const bool isPath = program.contains(u'/') || program.contains(u'\\');
    if (isPath && !QFileInfo::exists(program))
        return QStringLiteral("The module file %1 does not exist.").arg(shown);
    return QStringLiteral("%1 could not be started: %2").arg(shown, error);
}

} // namespace

void frmLauncherBig::RunModule(const QString &command)
{
    QString program;
    QStringList arguments;
    if (!command.contains(QLatin1Char('"'))) {
        program = ModuleProgramPath(platform::programFolder(), command);
    } else {
        // A Tag holding quotes is a complete command line: run it as it stands.
        arguments = QProcess::splitCommand(command.mid(4));
        if (!arguments.isEmpty())
            program = arguments.takeFirst();
    }
    QString error;
    if (program.isEmpty()
        || !platform::processLauncher().startDetached(program, arguments, platform::WindowStyle::Normal, QString(), &error)) {
        platform::dialogs().message(QStringLiteral("Not Installed. ") + notStartedReason(command, program, error),
                                    QStringLiteral("Not Installed"));
    }
}

void frmLauncherBig::txtSearch_Change()
{
    const QString search = m_ui->txtSearch->text().toUpper();
    int matches = 0;
    for (QPushButton *b : std::as_const(m_buttons)) {
        const bool match = search.isEmpty() || b->text().toUpper().contains(search);
        b->setVisible(match);
        matches += match ? 1 : 0;
    }
    // A group whose buttons are all hidden would stay as an empty box among the matches.
    for (QWidget *w : std::as_const(m_groupOrder)) {
        auto *box = qobject_cast<QGroupBox *>(w);
        if (!box)
            continue;
        bool shown = search.isEmpty();
        for (QPushButton *b : box->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            shown = shown || !b->isHidden();
        box->setVisible(shown);
    }
    // The message stands where the buttons were, outside every layout: the search box and
    // the rest of the window stay where they are while it comes and goes.
    QLabel *noMatch = m_ui->lblNoMatch;
    noMatch->setText(matches == 0 ? QStringLiteral("No module matches \"%1\".").arg(m_ui->txtSearch->text()) : QString());
    noMatch->adjustSize();
    const QMargins margins = m_columnsLayout->contentsMargins();
    noMatch->move(margins.left(), margins.top());
    noMatch->setVisible(matches == 0);
    m_columns = 0;   // the columns are balanced again over the groups that remain
    reflowGroups();
}

void frmLauncherBig::CheckModulesExist()
{
    const QString folder = platform::programFolder();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QString command = commandOf(i);
        if (ModuleExists(folder, command))
            setBackground(m_buttons.at(i), installedColour());
        else if (!command.contains(QStringLiteral("Internet")))
            setBackground(m_buttons.at(i), missingColour());
    }
}

void frmLauncherBig::cmdModuleSetup_Click()
{
    const QString installer = ModuleProgramPath(platform::programFolder(), QStringLiteral("norvix installer.exe"));
    platform::processLauncher().startDetached(installer, {}, platform::WindowStyle::Minimised, QString(), nullptr);
}

void frmLauncherBig::cmdAdminTools_Click() { windows::show(QStringLiteral("frmAdminTools")); }

void frmLauncherBig::cmdClose_Click() { close(); }

void frmLauncherBig::cmdEnd_Click()
{
    // Ends at once: no window gets its unload handler, as the operator asked for.
    std::_Exit(0);
}

void frmLauncherBig::Timer1_Timer()
{
    m_timer1->stop();

    if (settings::adminPC() == 1 && !g_startup.admin) {
        if (QWidget *admin = windows::show(QStringLiteral("frmAdminTools"))) {
            g_startup.admin = true;
            if (auto *pw = admin->findChild<QLineEdit *>(QStringLiteral("txtPW")))
                pw->setText(QStringLiteral("731"));
            if (auto *chk = admin->findChild<QCheckBox *>(QStringLiteral("chkAdminPC")))
                chk->setChecked(true);
            admin->setVisible(true);
            giveFocus(admin);
        }
    }
    if (settings::updatePatientsBill() == 1 && !g_startup.billUpdater) {
        if (windows::show(QStringLiteral("frmBillUpdater")))
            g_startup.billUpdater = true;
    }
    if (settings::roomAccommodation() == 1 && !g_startup.roomCharge) {
        if (QWidget *rooms = windows::show(QStringLiteral("frmBillRoomAccomodation"))) {
            g_startup.roomCharge = true;
            giveFocus(rooms);
        }
    }
}

void installLauncher()
{
    windows::registerWindow(QStringLiteral("frmLauncherBig"), [] { return new frmLauncherBig; });
}

void resetLauncherStartupForTests() { g_startup = StartupDone(); }
