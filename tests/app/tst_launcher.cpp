/*
 * Drives the launcher window frmLauncherBig on real widgets and reads its module catalogue from a
 * temporary program folder. initTestCase points the settings, the program folder, the dialogs and
 * the process launcher at the temporary root and at the two recording members, and init clears
 * what those members recorded before each test. Most tests build the window through launcher(),
 * which stops the start-up timer, then find module buttons by caption and check what was started
 * or shown. Catalogue tests write modules.txt into the program folder and remove it at the end, so
 * later tests see the same catalogue as before.
 */
#include "WindowKeysAndLayout.h"
#include "WholeCaptions.h"
#include "app/ModuleCatalogue.h"
#include "app/WindowRegistry.h"
#include "app/frmLauncherBig.h"
#include "config/Settings.h"
#include "platform/DataDir.h"
#include "platform/Dialogs.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The launcher on real widgets, with its module catalogue read from a temporary program folder.
class tst_launcher : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;           // <root>/app is the program folder, modules live beside it
    // Installed as the dialog handler in initTestCase; each message the launcher would show is
    // added to shown with its title and text, which the tests count and read.
    platform::ScriptedDialogs m_dialogs;
    // Installed as the process launcher; each start is added to starts with program, arguments and
    // window style. A path listed in failing makes that start fail, with failureText as the reason
    // given.
    platform::RecordingLauncher m_launcher;

    // The program folder is one level below the temporary root, so module paths such as
    // HR/Payroll.exe are expected under the root, beside the program folder, as moduleCommands
    // shows.
    QString appDir() const { return m_root.filePath(QStringLiteral("app")); }

    // Matches the exact caption, mnemonic marker included, among buttons named cmdModule_ only, so
    // the launcher's own buttons such as cmdClose are never returned. Returns null when no caption
    // matches; search checks for that before using the result.
    static QPushButton *button(QWidget *w, const QString &caption)
    {
        for (auto *b : w->findChildren<QPushButton *>())
            if (b->objectName().startsWith(QLatin1String("cmdModule_")) && b->text() == caption)
                return b;
        return nullptr;
    }

    // Makes the parent folders first so a nested module path can be created. QVERIFY inside this
    // void helper returns only from the helper on failure, not from the calling test.
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // The start-up timer is stopped at once so the start-up windows are not opened partway through
    // a test; processEvents then lets events posted during construction run before anything is
    // checked.
    std::unique_ptr<frmLauncherBig> launcher()
    {
        auto w = std::make_unique<frmLauncherBig>();
        w->timer1()->stop();   // tests fire the start-up timer themselves
        QCoreApplication::processEvents();
        return w;
    }

    // isVisibleTo counts a button as visible when it would show if the window were shown, so this
    // count also works for a launcher that is not on screen.
    static int visibleModules(frmLauncherBig *w)
    {
        int n = 0;
        for (auto *b : w->moduleButtons())
            n += b->isVisibleTo(w) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    // Runs once before all tests: settings go under <root>/settings and the program folder is
    // <root>/app, created here because the launcher looks there for its catalogue and installer.
    void initTestCase()
    {
        settings::setSettingsRoot(m_root.filePath(QStringLiteral("settings")));
        QDir().mkpath(appDir());
        platform::setProgramFolder(appDir());
        platform::setDialogs(&m_dialogs);
        platform::setProcessLauncher(&m_launcher);
    }

    // Clearing the records before each test keeps counts such as starts.size() == 1 about that
    // test alone; failing is cleared too so a path marked in one test does not fail in the next.
    void init()
    {
        m_dialogs.shown.clear();
        m_launcher.starts.clear();
        m_launcher.failing.clear();
    }

    // Reads the modules.txt from the data folder, not the one in the temporary program folder, and
    // expects no problems and exactly kButtons buttons.
    void shippedCatalogueFillsEveryGroup()
    {
        QFile f(QDir(platform::dataDir()).filePath(QStringLiteral("modules.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const ModuleCatalogue cat = ModuleCatalogue::parse(QString::fromUtf8(f.readAll()), f.fileName());
        QCOMPARE(cat.problems, QStringList());
        QCOMPARE(cat.buttonCount(), ModuleCatalogue::kButtons);
    }

    void windowShowsGroupsButtonsAndVersion()
    {
        auto w = launcher();
        QCOMPARE(w->windowTitle(), QStringLiteral("NORVIX Management Studio"));
        // Without a modules.txt in the program folder the window is expected to hold 73 module
        // buttons and to show no dialog.
        QCOMPARE(w->moduleButtons().size(), 73);
        QCOMPARE(m_dialogs.shown.size(), 0);
        auto *inventory = w->findChild<QGroupBox *>(QStringLiteral("fraInventory"));
        // A doubled ampersand in a group box title shows as one literal ampersand instead of
        // marking a mnemonic.
        QCOMPARE(inventory->title(), QStringLiteral("Pharmacy && Inventory"));
        QVERIFY(inventory->font().bold());
        QCOMPARE(inventory->font().pointSize(), 8);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblVer"))->text(), QStringLiteral("  ver." NORVIX_VERSION));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("search:"));
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->text(), QStringLiteral("Clos&e"));
        QCOMPARE(w->moduleButtons().first()->palette().color(QPalette::Button), QColor(Qt::white));
        // Object names count from zero, so cmdModule_72 is the 73rd and last module button.
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("cmdModule_72"))->text(), QStringLiteral("Help &Desk"));
    }

    // Matching ignores case. Going by these rows, a marker before a word does not stop a match and
    // typing the marker too still matches, while a marker inside a word breaks it: "results" does
    // not find "Lab Res&ults".
    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        QTest::newRow("lower case") << "nurse" << "Nurse &Station" << true;
        QTest::newRow("mixed case") << "wArD" << "Ward Census" << true;
        QTest::newRow("marker before the word") << "station" << "Nurse &Station" << true;
        QTest::newRow("marker inside the word") << "results" << "Lab Res&ults" << false;
        QTest::newRow("marker typed too") << "&station" << "Nurse &Station" << true;
        QTest::newRow("other caption hidden") << "nurse" << "Payroll" << false;
    }

    void search()
    {
        QFETCH(QString, search);
        QFETCH(QString, caption);
        auto w = launcher();
        // The window is shown so that isVisible reflects the filter; a hidden window would report
        // every button as not visible.
        w->show();
        w->findChild<QLineEdit *>(QStringLiteral("txtSearch"))->setText(search);
        QPushButton *b = button(w.get(), caption);
        QVERIFY2(b, qPrintable(caption));
        QTEST(b->isVisible(), "visible");
        w->findChild<QLineEdit *>(QStringLiteral("txtSearch"))->clear();
        // Clearing the search box brings back every one of the 73 buttons, so a filter leaves
        // nothing hidden behind it.
        QCOMPARE(visibleModules(w.get()), 73);
    }

    void searchHidesEmptyGroupsAndSaysWhenNothingMatches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("visibleGroups");
        QTest::addColumn<bool>("noMatchShown");
        // "payroll" leaves a single group, "zzzz" leaves none and shows the message, and an empty
        // search shows all 14 groups.
        QTest::newRow("one group matches") << "payroll" << 1 << false;
        QTest::newRow("nothing matches") << "zzzz" << 0 << true;
        QTest::newRow("empty search shows every group") << "" << 14 << false;
    }

    void searchHidesEmptyGroupsAndSaysWhenNothingMatches()
    {
        QFETCH(QString, search);
        auto w = launcher();
        w->show();
        auto *txt = w->findChild<QLineEdit *>(QStringLiteral("txtSearch"));
        // Setting "x" first makes the following setText a real change even for the empty row;
        // setting an empty box to empty would not change its text, and the filter would not be run
        // again.
        txt->setText(QStringLiteral("x"));
        txt->setText(search);
        int groups = 0;
        for (QGroupBox *box : w->findChildren<QGroupBox *>()) {
            // Frame1 is left out of the count; only the other group boxes are compared with
            // visibleGroups.
            if (box->objectName() != QLatin1String("Frame1") && box->isVisible())
                ++groups;
        }
        QTEST(groups, "visibleGroups");
        auto *lbl = w->findChild<QLabel *>(QStringLiteral("lblNoMatch"));
        QTEST(lbl->isVisible(), "noMatchShown");
        // When the message shows it must quote the search text.
        if (lbl->isVisible())
            QVERIFY(lbl->text().contains(search));
    }

    // "No module matches" appears where the buttons were: the search box and every control
    // around the groups keep their place and size while it comes and goes.
    void noMatchMessageMovesNothing()
    {
        auto w = launcher();
        // A fixed size keeps the layout the same for the before and after comparisons.
        w->resize(1280, 760);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *txt = w->findChild<QLineEdit *>(QStringLiteral("txtSearch"));
        auto *groups = w->findChild<QScrollArea *>(QStringLiteral("groupsScroll"));
        auto *noMatch = w->findChild<QLabel *>(QStringLiteral("lblNoMatch"));
        // Collects the window-relative rectangle of every visible widget outside the scroll area,
        // so equal lists mean nothing outside the groups moved or changed size.
        auto places = [&] {
            QList<QRect> r;
            for (QWidget *c : w->findChildren<QWidget *>())
                if (c->isVisible() && !groups->isAncestorOf(c))
                    r.append(QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size()));
            return r;
        };
        // The baseline is taken while "pay" matches, with the message hidden.
        txt->setText(QStringLiteral("pay"));
        QCoreApplication::processEvents();
        const QList<QRect> matching = places();
        QVERIFY(!noMatch->isVisible());
        // The long text checks that the message's length pushes nothing aside; ending on "pay"
        // checks that the message hides again and the controls return to the baseline.
        for (const QString &search : {QStringLiteral("zzzz"), QStringLiteral("a much longer search text that matches nothing"),
                                      QStringLiteral("pay")}) {
            txt->setText(search);
            QCoreApplication::processEvents();
            QCOMPARE(places(), matching);
            QCOMPARE(noMatch->isVisible(), search != QLatin1String("pay"));
        }
        txt->setText(QStringLiteral("zzzz"));
        QCoreApplication::processEvents();
        // The message is whole and inside the area the buttons left.
        QVERIFY(groups->viewport()->rect().contains(QRect(noMatch->mapTo(groups->viewport(), QPoint(0, 0)), noMatch->size())));
        // The label is at least as wide as its size hint, so its text is not cut short.
        QVERIFY(noMatch->width() >= noMatch->sizeHint().width());
    }

    // Tab goes from the search box down each column of groups, left to right, then along the
    // bottom row; the launcher's own buttons have mnemonics of their own (the module captions
    // are site data and keep the markers the catalogue gives them); the search box is labelled.
    void keyboard()
    {
        auto w = launcher();
        w->resize(1600, 1000);   // every column on screen, none scrolled away
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // An empty list means the tab walk, taken column by column, found no step out of order.
        QCOMPARE(tabOrderProblems(w.get(), TabWalk::Columns), QStringList());
        QSet<QString> modules;
        // The module buttons are collected by object name and passed to mnemonicProblems, which is
        // given them apart from the launcher's own buttons.
        for (const QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->objectName().startsWith(QLatin1String("cmdModule_")))
                modules << b->objectName();
        QCOMPARE(mnemonicProblems(w.get(), modules), QStringList());
        // Follows the focus chain from the window, skipping widgets that do not take Tab focus;
        // the first one that does must be the search box.
        QWidget *first = w->nextInFocusChain();
        while (!(first->focusPolicy() & Qt::TabFocus))
            first = first->nextInFocusChain();
        QCOMPARE(first->objectName(), QStringLiteral("txtSearch"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label1"))->buddy(), w->findChild<QLineEdit *>(QStringLiteral("txtSearch")));
    }

    // With a 14 pt system font, in the room a 1920x1080 screen at 150 % leaves (1280x720
    // less the title bar), every caption and value shows whole.
    void captionsWholeWithALargeFont()
    {
        captions::LargeFont large(14);
        auto w = launcher();
        w->resize(1240, 690);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The window must not have grown past the room it was given, as a minimum size larger than
        // the resize would make it.
        QVERIFY(w->width() <= 1280 && w->height() <= 690);
        QCOMPARE(captions::clipped(w.get()), QStringList());
        // Clipping is checked again with the no-match message in place of the buttons.
        w->findChild<QLineEdit *>(QStringLiteral("txtSearch"))->setText(QStringLiteral("zzzz"));
        QCoreApplication::processEvents();
        QCOMPARE(captions::clipped(w.get()), QStringList());
    }

    void moduleCommands_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // Going by these rows, a program path is built under the root from the tag, or from the
        // caption with its marker removed as folder and file name when the tag is empty.
        QTest::newRow("tag") << "Payroll" << "HR/Payroll.exe" << QStringList{};
        QTest::newRow("empty tag, marker removed") << "&Calculator Pad" << "Calculator Pad/Calculator Pad.exe" << QStringList{};
        // A quoted tag is split into the program and its arguments; the program is an absolute
        // path, so the test compares it as it stands.
        QTest::newRow("quoted tag is a command line")
            << "Remote Support" << "C:\\Program Files\\NORVIX\\Remote Support\\rsclient.exe" << QStringList{"/quiet"};
    }

    void moduleCommands()
    {
        QFETCH(QString, caption);
        QFETCH(QString, program);
        auto w = launcher();
        button(w.get(), caption)->click();
        QCOMPARE(m_launcher.starts.size(), 1);
        // A colon marks the absolute path of the quoted-tag row; every other program is expected
        // under the temporary root.
        const QString expected = program.contains(QLatin1Char(':')) ? program : m_root.filePath(program);
        QCOMPARE(m_launcher.starts.first().program, expected);
        QTEST(m_launcher.starts.first().arguments, "arguments");
        // Module buttons start their program in a normal window, unlike the installer, which
        // starts minimised.
        QCOMPARE(m_launcher.starts.first().style, platform::WindowStyle::Normal);
        // A successful start shows no dialog.
        QCOMPARE(m_dialogs.shown.size(), 0);
    }

    // The message names the module file that is missing, with its whole path; a file that is
    // there but cannot be started gets the system's reason.
    void missingModuleReportsAndEnablesItsButtonAgain_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("text");
        // %1 is filled with the program's whole path in native separators.
        QTest::newRow("no such file") << false << "Not Installed. The module file %1 does not exist.";
        QTest::newRow("file there, will not start") << true << "Not Installed. %1 could not be started: Permission denied";
    }
    void missingModuleReportsAndEnablesItsButtonAgain()
    {
        QFETCH(bool, fileThere);
        QFETCH(QString, text);
        auto w = launcher();
        const QString program = m_root.filePath(QStringLiteral("HR/Payroll.exe"));
        if (fileThere)
            touch(program);
        // Marking the path as failing makes the start fail in both rows. In the no-file row the
        // message does not use failureText; it says the file does not exist. Only the row with the
        // file present shows the system's reason.
        m_launcher.failing.append(program);
        m_launcher.failureText = fileThere ? QStringLiteral("Permission denied") : QStringLiteral("File not found");
        QPushButton *b = button(w.get(), QStringLiteral("Payroll"));
        b->click();
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Not Installed"));
        QCOMPARE(m_dialogs.shown.first().text, text.arg(QDir::toNativeSeparators(program)));
        // The button is enabled again after the failure, so the module can be tried once more.
        QVERIFY(b->isEnabled());
        // Removes the file this test may have created, so Payroll's file does not linger.
        QFile::remove(program);
    }

    void checkModulesExistColours()
    {
        touch(m_root.filePath(QStringLiteral("HR/Payroll.exe")));
        touch(m_root.filePath(QStringLiteral("Help Desk/Help Desk")));   // installed without ".exe"
        auto w = launcher();
        // CheckModulesExist is called directly because launcher() stopped the timer.
        w->CheckModulesExist();
        auto colour = [&](const char *caption) { return button(w.get(), QString::fromUtf8(caption))->palette().color(QPalette::Button); };
        // Files were created for Payroll and Help Desk above, so both buttons are expected in
        // installedColour; Timekeeping has none and is expected in missingColour.
        QCOMPARE(colour("Payroll"), frmLauncherBig::installedColour());
        QCOMPARE(colour("Help &Desk"), frmLauncherBig::installedColour());
        QCOMPARE(colour("Timekeeping"), frmLauncherBig::missingColour());
        QCOMPARE(colour("Remote Support"), frmLauncherBig::missingColour());   // a command line is never a file
        QCOMPARE(colour("Internet Portal"), QColor(Qt::white));               // missing, keeps its colour
    }

    void setupRunsTheInstallerMinimised()
    {
        auto w = launcher();
        w->findChild<QPushButton *>(QStringLiteral("cmdModuleSetup"))->click();
        QCOMPARE(m_launcher.starts.size(), 1);
        // The installer is looked for in the program folder itself, app/, not beside it as the
        // modules are.
        QCOMPARE(m_launcher.starts.first().program, m_root.filePath(QStringLiteral("app/norvix installer.exe")));
        QCOMPARE(m_launcher.starts.first().style, platform::WindowStyle::Minimised);
    }

    void timerOpensEachStartupWindowOncePerRun()
    {
        // The start-up windows stand in for the admin and billing windows: only whether and
        // how the launcher opens them matters here.
        QHash<QString, int> created;
        // Each factory counts how often its window is built. The admin window gets the two
        // children the launcher is expected to fill in, txtPW and chkAdminPC.
        for (const char *name : {"frmAdminTools", "frmBillUpdater", "frmBillRoomAccomodation"}) {
            const QString n = QString::fromLatin1(name);
            windows::registerWindow(n, [n, &created] {
                ++created[n];
                auto *w = new QWidget;
                if (n == QLatin1String("frmAdminTools")) {
                    (new QLineEdit(w))->setObjectName(QStringLiteral("txtPW"));
                    (new QCheckBox(w))->setObjectName(QStringLiteral("chkAdminPC"));
                }
                return w;
            });
        }
        // Called so the start-up windows count as not yet opened in this run, whatever earlier
        // tests did.
        resetLauncherStartupForTests();
        // With chkAdminPC at 0 no admin window is expected; the two billing settings at 1 expect
        // one of each billing window.
        SaveSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("chkAdminPC"), QStringLiteral("0"));
        SaveSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("chkUpdatePatientsBill"), QStringLiteral("1"));
        SaveSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("chkRA"), QStringLiteral("1"));

        // Built directly rather than through launcher(), so its timer keeps running; after its 100
        // ms interval it stops by itself, which QTRY_VERIFY waits for.
        auto w = std::make_unique<frmLauncherBig>();
        QVERIFY(w->timer1()->isActive());
        QCOMPARE(w->timer1()->interval(), 100);
        QTRY_VERIFY(!w->timer1()->isActive());
        QCOMPARE(created.value(QStringLiteral("frmAdminTools")), 0);
        QCOMPARE(created.value(QStringLiteral("frmBillUpdater")), 1);
        QCOMPARE(created.value(QStringLiteral("frmBillRoomAccomodation")), 1);

        // Later in the run the admin PC is switched on and the processors' windows were closed:
        // only the admin window is new.
        windows::existing(QStringLiteral("frmBillUpdater"))->close();
        windows::existing(QStringLiteral("frmBillRoomAccomodation"))->close();
        SaveSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("chkAdminPC"), QStringLiteral("1"));
        // A second launcher in the same run sees the admin setting now on, so the admin window is
        // built once; the billing windows, though closed, are not built again.
        auto again = std::make_unique<frmLauncherBig>();
        QTRY_VERIFY(!again->timer1()->isActive());
        QCOMPARE(created.value(QStringLiteral("frmAdminTools")), 1);
        QCOMPARE(created.value(QStringLiteral("frmBillUpdater")), 1);
        QCOMPARE(created.value(QStringLiteral("frmBillRoomAccomodation")), 1);
        QWidget *admin = windows::existing(QStringLiteral("frmAdminTools"));
        QVERIFY(admin->isVisible());
        // The admin window is shown filled in: txtPW holds a fixed text and the admin PC box is
        // ticked.
        QCOMPARE(admin->findChild<QLineEdit *>(QStringLiteral("txtPW"))->text(), QStringLiteral("731"));
        QVERIFY(admin->findChild<QCheckBox *>(QStringLiteral("chkAdminPC"))->isChecked());
        admin->close();
    }

    void badCatalogueIsReportedAndTheLauncherStillOpens()
    {
        QFile f(QDir(appDir()).filePath(QStringLiteral("modules.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[fraBilling]\nInpatient Billing | \\Billing\\IP.exe\nno bar on this line\n[fraNowhere]\n");
        f.close();
        auto w = launcher();
        // QTRY_COMPARE waits for the report instead of expecting it when construction returns.
        QTRY_COMPARE(m_dialogs.shown.size(), 1);
        const QString text = m_dialogs.shown.first().text;
        QVERIFY(text.contains(QStringLiteral("line 3: expected \"caption | tag\"")));
        QVERIFY(text.contains(QStringLiteral("unknown group [fraNowhere]")));
        QVERIFY(text.contains(QStringLiteral("group [fraNurse] has 0 of its 14 buttons")));
        // Only the one good line becomes a button, and the window still opens.
        QCOMPARE(w->moduleButtons().size(), 1);
        QCOMPARE(w->moduleButtons().first()->text(), QStringLiteral("Inpatient Billing"));
        QFile::remove(f.fileName());
    }

    // A catalogue of a million bad lines, or one endless line: the first 20 problems and the
    // count of the rest, in bounded memory (the peak resident size is reset before reading).
    void hugeCatalogueBounded_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QString>("firstProblem");
        QTest::addColumn<int>("shown");
        QTest::addColumn<qint64>("more");
        // 15 groups short of buttons come after the bad lines.
        QTest::newRow("a million bad lines") << QByteArray("no bar on this line\n") << 1000000 << QByteArray()
                                             << "line 1: expected \"caption | tag\": no bar on this line" << 20
                                             << qint64(1000000 + 15 - 20);
        QTest::newRow("one endless line") << QByteArray(1 << 20, 'x') << 40 << QByteArray("\n[fraNowhere]\n")
                                          << "line 1: longer than 4096 bytes" << 1 + 1 + 15 << qint64(0);
    }

    void hugeCatalogueBounded()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, repeat);
        QFETCH(QByteArray, end);
        QFETCH(QString, firstProblem);
        QFETCH(int, shown);
        QFETCH(qint64, more);
        QFile f(QDir(appDir()).filePath(QStringLiteral("modules.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < repeat; ++i)
            QVERIFY(f.write(line) == line.size());
        f.write(end);
        f.close();
        // Size in whole MiB, for the failure message only; the first row is 20 bytes times a
        // million, about 19 MiB.
        const qint64 fileMb = f.size() >> 20;

        // Returns VmHWM, the peak resident size in kB, from /proc/self/status, or -1 where that
        // file cannot be read or has no such line.
        const auto peakKb = [] {
            QFile status(QStringLiteral("/proc/self/status"));
            if (!status.open(QIODevice::ReadOnly))
                return -1LL;
            for (const QByteArray &l : status.readAll().split('\n'))
                if (l.startsWith("VmHWM:"))
                    return l.mid(6).trimmed().split(' ').first().toLongLong();
            return -1LL;
        };
        // Writing 5 to clear_refs resets the peak resident size, so the growth measured is that of
        // the load alone; where this fails the memory check is skipped.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const bool canReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        const qint64 before = peakKb();
        const ModuleCatalogue cat = ModuleCatalogue::load();
        // kB shifted right by 10 gives whole MiB: a rise of 20480 kB reads as 20.
        const qint64 grewMb = (peakKb() - before) >> 10;
        QFile::remove(f.fileName());

        QCOMPARE(cat.problems.size(), shown);
        QVERIFY2(cat.problems.first().endsWith(firstProblem), qPrintable(cat.problems.first()));
        QVERIFY(cat.problems.at(1).endsWith(more ? firstProblem.replace(QStringLiteral("line 1"), QStringLiteral("line 2"))
                                                 : QStringLiteral("line 2: unknown group [fraNowhere]")));
        QCOMPARE(cat.moreProblems, more);
        // The "... and N more problems" tail appears only when some problems were left out.
        QCOMPARE(cat.problemText().endsWith(QStringLiteral("\n... and %1 more problems").arg(more)), more > 0);
        if (canReset)
            QVERIFY2(grewMb < 16, qPrintable(QStringLiteral("%1 MB more for a %2 MB file").arg(grewMb).arg(fileMb)));
    }

    // The same catalogue is read once for many questions, and again once it changed.
    void currentCatalogueReadAgainOnlyWhenChanged()
    {
        QFile f(QDir(appDir()).filePath(QStringLiteral("modules.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[fraBilling]\nInpatient Billing | \\Billing\\IP.exe\n");
        f.close();
        // The address is kept so the next call can show that the same catalogue object is
        // returned.
        const ModuleCatalogue *first = &ModuleCatalogue::current();
        QCOMPARE(first->buttonCount(), 1);
        // The same address on the second call shows the unchanged file was not read into a new
        // catalogue.
        QCOMPARE(&ModuleCatalogue::current(), first);
        QCOMPARE(ModuleCatalogue::current().buttonCount(), 1);
        // Appending a line changes the file, so the next current() reads it again and counts two
        // buttons.
        QVERIFY(f.open(QIODevice::Append));
        f.write("Outpatient Billing | \\Billing\\OP.exe\n");
        f.close();
        QCOMPARE(ModuleCatalogue::current().buttonCount(), 2);
        QFile::remove(f.fileName());
    }

    void replaceString_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("result");
        QTest::newRow("marker") << "&Admission" << "&" << "" << "Admission";
        // Each & is removed, leaving the two spaces around it.
        QTest::newRow("doubled marker") << "Pharmacy && Stock" << "&" << "" << "Pharmacy  Stock";
        QTest::newRow("letter case ignored") << "aXbxc" << "X" << "-" << "a-b-c";
        // "aabb-c": removing "ab" at index 1 gives "ab-c", which forms a new "ab", and removing
        // that gives "-c".
        QTest::newRow("joined again") << "aabb-c" << "ab" << "" << "-c";
        QTest::newRow("nothing to do") << "plain" << "&" << "" << "plain";
        // After each replacement the search starts again from the left, so a joined
        // occurrence is taken before a later one of the original text.
        QTest::newRow("joined occurrence first") << "aabababa" << "aba" << "" << "ba";
        // "aaaa" becomes "baaa", then "bbaa", then "bbba": each new search from the left finds the
        // "a" the replacement left next to the rest.
        QTest::newRow("replacement read again") << "aaaa" << "aa" << "ba" << "bbba";
        // Here the search from the left would find the inserted & again without end; the expected
        // result replaces each original & once.
        QTest::newRow("replacement holding the text: once each") << "a&b&" << "&" << "&&" << "a&&b&&";
    }

    void replaceString()
    {
        QFETCH(QString, source);
        QFETCH(QString, what);
        QFETCH(QString, with);
        // ReplaceString changes source in place; the result is read from that variable.
        ReplaceString(source, what, with);
        QTEST(source, "result");
    }
};

QTEST_MAIN(tst_launcher)
#include "tst_launcher.moc"
