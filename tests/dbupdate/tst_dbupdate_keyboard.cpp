#include "ProgramSite.h"
#include "WindowTestSetting.h"
#include "WholeCaptions.h"
#include "WindowKeysAndLayout.h"
#include "config/CapturedLog.h"

#include "app/WindowRegistry.h"
#include "config/LogView.h"
#include "config/Settings.h"
#include "dbupdate/DbUpdateWindows.h"
#include "dbupdate/frmUpdateDB.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

// The database-update windows worked from the keyboard, on real widgets: Escape closes them,
// the SQL window runs on F5 and Ctrl+Enter, each captioned control has its own Alt letter,
// Tab follows the reading order, and the access code's frame moves nothing when it appears.
class tst_dbupdate_keyboard : public QObject {
    Q_OBJECT

    WindowTestSetting m_setting;
    platform::SettableClock &m_clock = m_setting.clock;
    CapturedLog &m_log = m_setting.log;
    std::unique_ptr<DbUpdateFixture> fx;

    // Shown and active, as a window the administrator works in: shortcuts reach only the
    // active window.
    static QWidget *showActive(const QString &name)
    {
        QWidget *w = windows::show(name);
        if (!w)
            qFatal("%s not registered", qPrintable(name));
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("%s did not become active", qPrintable(name));
        settleLayouts();
        return w;
    }

    // What moved since `before`, one control a line; empty when nothing did.
    static QString movedSince(const Placement &before, QWidget *w) { return movedBetween(before, placementOf(w)).join(u'\n'); }

    static void unlock(QWidget *w)
    {
        QTest::keyClicks(child<QLineEdit>(w, "txtPW"), QStringLiteral("316k"));
        QVERIFY(child<QGroupBox>(w, "fraNORVIX")->isVisible());
    }

private Q_SLOTS:
    void initTestCase() { m_setting.install(); }
    void cleanupTestCase() { m_setting.uninstall(); }

    void init()
    {
        m_clock.set(QDateTime(QDate::currentDate(), QTime(10, 0)));
        fx = std::make_unique<DbUpdateFixture>(2);
        fx->addLocalScript("1", "SELECT 1", "1", "1");
        fx->addLocalScript("2", "CREATE TABLE Build_File.dbo.tbKey2 (a int)");
        for (int i = 1; i <= 3; ++i)
            fx->addServerScript(QStringLiteral("CREATE TABLE Build_File.dbo.tbKeySrv%1 (a int)\r\nGO\r\n").arg(i));
        installProgramSite(*fx);
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            delete w;
        uninstallProgramSite();
        fx.reset();
    }

    // Escape closes each of these windows, whichever of its controls has the keyboard.
    void escapeClosesTheWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::newRow("database update, search box") << "frmUpdateDB" << "txtSearchString";
        QTest::newRow("database update, local grid") << "frmUpdateDB" << "lstUpdateView_0";
        QTest::newRow("script window, script text") << "frmDoUpdate" << "txtScript";
        QTest::newRow("SQL window, SQL text") << "frmSQL" << "txtScript";
        QTest::newRow("SQL window, result grid") << "frmSQL" << "grdResult";
        QTest::newRow("repair window, table name") << "frmFixDB" << "txtTableName";
        QTest::newRow("scripts from text, text") << "frmAddScriptsFromTextFile" << "Text1";
    }
    void escapeClosesTheWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QPointer<QWidget> w = showActive(window);
        QWidget *target = child<QWidget>(w, focus.toLatin1().constData());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_A);   // a key that is not Escape closes nothing
        QVERIFY(w && w->isVisible());
        QTest::keyClick(target, Qt::Key_Escape);
        QTRY_VERIFY(!w || !w->isVisible());
        QVERIFY(!windows::existing(window) || !windows::existing(window)->isVisible());
    }

    // F5 and Ctrl with either Enter key run the SQL window's text where it is typed; Enter
    // alone still starts a new line.
    void sqlWindowRunsFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("runs");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
        QTest::newRow("Return alone") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    }
    void sqlWindowRunsFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, runs);
        OpenDB();   // as at start-up
        QWidget *w = showActive(QStringLiteral("frmSQL"));
        auto *text = child<QPlainTextEdit>(w, "txtScript");
        text->setPlainText(QStringLiteral("SELECT Version FROM Build_File.dbo.DBUpdates ORDER BY ID"));
        text->moveCursor(QTextCursor::End);
        text->setFocus();
        QTest::keyClick(text, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto *grid = child<QTableView>(w, "grdResult");
        QCOMPARE(grid->model()->rowCount(), runs ? 2 : 0);
        if (runs) {
            QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("2"));
            QVERIFY(!text->toPlainText().contains(u'\n'));
        } else {
            QVERIFY(text->toPlainText().endsWith(u'\n'));
        }
    }

    // Every captioned button has an Alt letter of its own among what is seen together (a tab
    // page and what lies outside the tabs).
    void altLettersAreOwnAndUnique_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("without");
        // The database-update window holds more captions than its captions have letters: the
        // filter boxes that read least often, and the two buttons that are never enabled, go
        // without.
        QTest::newRow("database update") << "frmUpdateDB"
                                         << QStringList{"chkShowPending", "chkDescending", "chkMissing", "chkShowAllUpdates",
                                                        "cmdDepeteDup2", "cmdImport"};
        QTest::newRow("script window") << "frmDoUpdate" << QStringList();
        QTest::newRow("SQL window") << "frmSQL" << QStringList();
        QTest::newRow("repair window") << "frmFixDB" << QStringList();
        QTest::newRow("scripts from text") << "frmAddScriptsFromTextFile" << QStringList();
    }
    void altLettersAreOwnAndUnique()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, without);
        QWidget *w = showActive(window);
        const QStringList problems = mnemonicProblems(w, QSet<QString>(without.cbegin(), without.cend()));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Alt and the letter of a button presses it.
    void altLetterPressesTheButton()
    {
        QWidget *w = showActive(QStringLiteral("frmUpdateDB"));
        auto *executed = child<QCheckBox>(w, "chkExecuted");
        QVERIFY(!executed->isChecked());
        QTest::keyClick(child<QLineEdit>(w, "txtSearchString"), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(executed->isChecked());
        QPointer<QWidget> alive = w;
        QTest::keyClick(child<QLineEdit>(w, "txtSearchString"), Qt::Key_N, Qt::AltModifier);   // Ca&ncel
        QTRY_VERIFY(!alive || !alive->isVisible());
    }

    // Tab walks the controls in reading order: along a line, then down.
    void tabFollowsTheReadingOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("page");   // the database-update window's tab; -1: none
        QTest::newRow("database update, unlocked") << "frmUpdateDB" << 0;
        QTest::newRow("database update, schema maintenance") << "frmUpdateDB" << 1;
        QTest::newRow("script window") << "frmDoUpdate" << -1;
        QTest::newRow("SQL window") << "frmSQL" << -1;
        QTest::newRow("repair window") << "frmFixDB" << -1;
        QTest::newRow("scripts from text") << "frmAddScriptsFromTextFile" << -1;
    }
    void tabFollowsTheReadingOrder()
    {
        QFETCH(QString, window);
        QFETCH(int, page);
        QWidget *w = showActive(window);
        if (page >= 0) {
            unlock(w);
            child<QTabWidget>(w, "tabUpdateDB")->setCurrentIndex(page);
            settleLayouts();
        }
        QVERIFY(tabChain(w).size() >= 3);
        const QStringList problems = tabOrderProblems(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The year and the access code are labelled, and the labels lead to their boxes.
    void yearAndAccessCodeAreLabelled_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        QTest::newRow("year") << "lblYear" << "Year" << "txtYear";
        QTest::newRow("access code") << "lblPW" << "Access code" << "txtPW";
        QTest::newRow("start date") << "lblStartDate" << "From" << "txtStartDate";
        QTest::newRow("newest local version") << "lblLastVer_0" << "Newest version:" << "lbllastVer_0";
    }
    void yearAndAccessCodeAreLabelled()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, box);
        QWidget *w = showActive(QStringLiteral("frmUpdateDB"));
        auto *l = child<QLabel>(w, label.toLatin1().constData());
        QCOMPARE(l->text(), text);
        QCOMPARE(l->buddy(), child<QWidget>(w, box.toLatin1().constData()));
        QVERIFY(l->isVisible());
    }

    // With the application font at 14 pt on a 1920x1080 screen, and with the normal font at a
    // scale of 1.5 (the same screen seen as 1280x720), each window fits on the screen and shows
    // every caption and value whole, on each of its tabs.
    void wholeWithLargeFontsAndScales_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("points");   // 0: the normal font
        QTest::addColumn<QSize>("screen");
        for (const char *window : {"frmUpdateDB", "frmDoUpdate", "frmSQL", "frmFixDB", "frmAddScriptsFromTextFile"}) {
            QTest::addRow("%s, 14 pt", window) << window << 14 << QSize(1920, 1080);
            QTest::addRow("%s, scale 1.5", window) << window << 0 << QSize(1280, 720);
        }
    }
    void wholeWithLargeFontsAndScales()
    {
        QFETCH(QString, window);
        QFETCH(int, points);
        QFETCH(QSize, screen);
        const captions::LargeFont font(points);
        QWidget *w = showActive(window);
        if (window == u"frmUpdateDB")
            unlock(w);
        placeOnScreen(w, screen);
        const QSize needs = w->minimumSizeHint() + WindowFrameAllowance;
        QVERIFY2(needs.width() <= screen.width() && needs.height() <= screen.height(),
                 qPrintable(QStringLiteral("needs %1x%2").arg(needs.width()).arg(needs.height())));
        const QStringList cut = cutCaptionsOnEveryTab(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Typing the access code (each character hides or shows the frame), the blinking
    // "Running" and a listing that hides its grid move and resize nothing else.
    void framesThatComeAndGoMoveNothing()
    {
        QWidget *w = showActive(QStringLiteral("frmUpdateDB"));
        w->resize(1000, 750);
        const Placement before = placementOf(w);
        auto *pw = child<QLineEdit>(w, "txtPW");
        auto *frame = child<QGroupBox>(w, "fraNORVIX");
        for (const QChar c : QStringLiteral("316k")) {
            QTest::keyClicks(pw, QString(c));
            const QString moved = movedSince(before, w);
            QVERIFY2(moved.isEmpty(), qPrintable(QStringLiteral("after \"%1\": ").arg(pw->text()) + moved));
        }
        QVERIFY(frame->isVisible());
        const Placement unlocked = placementOf(w);
        QTest::keyClick(pw, Qt::Key_Backspace);
        QVERIFY(!frame->isVisible());
        QString moved = movedSince(unlocked, w);
        QVERIFY2(moved.isEmpty(), qPrintable(moved));

        auto *autoUpdate = child<QCheckBox>(w, "chkAutoUpdate");
        autoUpdate->setChecked(true);
        QVERIFY(child<QGroupBox>(w, "fraRunning")->isVisible());
        moved = movedSince(before, w);
        QVERIFY2(moved.isEmpty(), qPrintable(moved));
        QMetaObject::invokeMethod(child<QTimer>(w, "tmrRunning"), "timeout");   // the blink
        QVERIFY(!child<QGroupBox>(w, "fraRunning")->isVisible());
        moved = movedSince(before, w);
        QVERIFY2(moved.isEmpty(), qPrintable(moved));
        autoUpdate->setChecked(false);

        auto *grid = child<QTableView>(w, "lstUpdateView_0");
        grid->hide();   // as while it is listed
        moved = movedSince(before, w);
        QVERIFY2(moved.isEmpty(), qPrintable(moved));
        grid->show();
    }
};

QTEST_MAIN(tst_dbupdate_keyboard)
#include "tst_dbupdate_keyboard.moc"
