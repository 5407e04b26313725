#include "WindowKeysAndLayout.h"
#include "WholeCaptions.h"
#include "app/SharedState.h"
#include "app/WindowRegistry.h"
#include "app/frmLog.h"
#include "app/frmPlsWait.h"
#include "app/modWin.h"
#include "config/Module1.h"
#include "config/Settings.h"
#include "config/SharedConnection.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QFontDatabase>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// The log and wait windows, and Sub Main's order, on real widgets.
class tst_startwindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    platform::ScriptedDialogs m_dialogs;
    const QString sep = QStringLiteral("\r\n-----------------------------------------------\r\n");

    static frmLog *logWindow() { return qobject_cast<frmLog *>(windows::existing(QStringLiteral("frmLog"))); }
    static QString logText() { return logWindow()->findChild<QPlainTextEdit *>(QStringLiteral("txtLog"))->toPlainText(); }

private Q_SLOTS:
    void initTestCase()
    {
        settings::setSettingsRoot(m_home.filePath(QStringLiteral("settings")));
        platform::setProgramFolder(m_home.path());
        platform::setDialogs(&m_dialogs);
        installLogWindow();
        installWaitWindow();
    }

    void logWindowIsCreatedShownAndFixedPitch()
    {
        WriteLog(QStringLiteral("first"), false);
        frmLog *w = logWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("View"));
        auto *txt = w->findChild<QPlainTextEdit *>(QStringLiteral("txtLog"));
        QVERIFY(QFontInfo(txt->font()).fixedPitch());
        // Font matching may report a fixed pitch for a face it merely asked for; the family
        // actually used must be one the font database lists as fixed-pitch.
        QVERIFY2(QFontDatabase::isFixedPitch(QFontInfo(txt->font()).family()), qPrintable(QFontInfo(txt->font()).family()));
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("cmdClr"))->text(), QStringLiteral("Clear &log"));
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->text(), QStringLiteral("&Close"));
        QCOMPARE(mnemonicProblems(w), QStringList());
        QCOMPARE(tabOrderProblems(w), QStringList());
    }

    void newestEntryOnTopOrAtTheEnd()
    {
        logWindow()->findChild<QPushButton *>(QStringLiteral("cmdClr"))->click();
        QCOMPARE(logText(), QString());
        WriteLog(QStringLiteral("older"), false);
        WriteLog(QStringLiteral("newer"), false);
        WriteLog(QStringLiteral("tail"), true);
        const QString expected = QStringLiteral("newer") + sep + QStringLiteral("older") + sep + sep + QStringLiteral("tail");
        QCOMPARE(logText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    void closingTheLogLosesItsTextAndTheNextEntryStartsFresh()
    {
        WriteLog(QStringLiteral("before close"), false);
        logWindow()->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        QTRY_VERIFY(!logWindow());
        WriteLog(QStringLiteral("after close"), false);
        QVERIFY(logWindow());
        QCOMPARE(logText(), QString(QStringLiteral("after close") + sep).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // The administrator works in another window while entries arrive: the log window shows
    // them without taking the keyboard, without being raised over that window, and a window
    // the user minimised stays minimised. The offscreen platform activates every window it
    // shows, so there the log is opened before the work starts; on a real display (run with
    // QT_QPA_PLATFORM=xcb under a window manager) the entry that opens it is checked too.
    void newEntriesLeaveTheWindowInUseActiveAndFocused()
    {
        if (QWidget *old = logWindow())
            old->close();
        QTRY_VERIFY(!logWindow());
        const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
        if (offscreen)
            WriteLog(QStringLiteral("opens the log"), false);
        QWidget work;
        work.setWindowTitle(QStringLiteral("work"));
        auto *typing = new QLineEdit(&work);
        work.show();
        work.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&work));
        typing->setFocus();
        QCOMPARE(QApplication::focusWidget(), typing);

        struct Watch : QObject {
            int raised = 0, activated = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                raised += e->type() == QEvent::ZOrderChange ? 1 : 0;
                activated += e->type() == QEvent::WindowActivate ? 1 : 0;
                return false;
            }
        } watch;
        if (logWindow()) {
            logWindow()->installEventFilter(&watch);
            logWindow()->setProperty("watched", true);
        }
        for (const char *entry : {"first", "second", "third"}) {
            WriteLog(QString::fromLatin1(entry), false);
            if (!logWindow()->property("watched").isValid()) {
                logWindow()->installEventFilter(&watch);
                logWindow()->setProperty("watched", true);
                QTest::qWait(500);   // the window manager maps and places the new window
            }
            QCoreApplication::processEvents();
            QVERIFY(logWindow()->isVisible());
            QVERIFY(!logWindow()->isActiveWindow());
            QCOMPARE(QApplication::activeWindow(), &work);
            QCOMPARE(QApplication::focusWidget(), typing);
        }
        QCOMPARE(watch.activated, 0);
        QCOMPARE(watch.raised, 0);
        QVERIFY(logText().startsWith(QStringLiteral("third")));

        logWindow()->showMinimized();
        QCoreApplication::processEvents();
        WriteLog(QStringLiteral("while minimised"), false);
        QCoreApplication::processEvents();
        QVERIFY(logWindow()->isMinimized());
        QCOMPARE(QApplication::focusWidget(), typing);
        logWindow()->close();
        QTRY_VERIFY(!logWindow());
    }

    // Closed by its button, by Escape or by the title bar, the log window comes back with the
    // next entry where the user left it, empty.
    void theLogComesBackWhereTheUserLeftIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("title bar") << "title bar";
    }
    void theLogComesBackWhereTheUserLeftIt()
    {
        QFETCH(QString, how);
        WriteLog(QStringLiteral("placed"), false);
        frmLog *w = logWindow();
        const QRect placed(QPoint(130, 90), QSize(500, 300));
        w->setGeometry(placed);
        QCoreApplication::processEvents();
        const QRect before = w->geometry();
        if (how == QLatin1String("button")) {
            w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        } else if (how == QLatin1String("escape")) {
            w->activateWindow();   // the user works in the log window
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClick(w->findChild<QPlainTextEdit *>(QStringLiteral("txtLog")), Qt::Key_Escape);
        } else {
            QVERIFY(w->windowHandle()->close());   // the path of the title bar's close box
        }
        QTRY_VERIFY(!logWindow());
        WriteLog(QStringLiteral("back"), false);
        QVERIFY(logWindow());
        QCOMPARE(logWindow()->geometry(), before);
        QCOMPARE(logText(), QString(QStringLiteral("back") + sep).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // With a 14 pt system font the log and wait windows show their captions whole.
    void captionsWholeWithALargeFont()
    {
        captions::LargeFont large(14);
        WriteLog(QStringLiteral("large"), false);
        QWidget *log = logWindow();
        QCoreApplication::processEvents();
        QTRY_COMPARE(captions::clipped(log).join(u';'), QString());
        auto *wait = static_cast<frmPlsWait *>(windows::get(QStringLiteral("frmPlsWait")));
        wait->setFileSize(QStringLiteral("102400kb"));
        wait->setDownloaded(QStringLiteral("51200kb"));
        QCoreApplication::processEvents();
        QCOMPARE(captions::clipped(wait), QStringList());
        wait->close();
        QTRY_VERIFY(!windows::existing(QStringLiteral("frmPlsWait")));
    }

    void cancelOnTheWaitWindowSetsTheFlagAndReopeningClearsIt()
    {
        QWidget *w = windows::get(QStringLiteral("frmPlsWait"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Processing"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("PROCESSING"));
        QVERIFY(!shared::downloadCancelled());
        auto *cancel = w->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        QCOMPARE(cancel->text(), QStringLiteral("&Stop / Cancel"));
        QCOMPARE(mnemonicProblems(w), QStringList());
        cancel->click();
        QVERIFY(shared::downloadCancelled());
        QTRY_VERIFY(!windows::existing(QStringLiteral("frmPlsWait")));
        w = windows::get(QStringLiteral("frmPlsWait"));
        QVERIFY(!shared::downloadCancelled());
        // Escape is the Cancel button.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(shared::downloadCancelled());
        QTRY_VERIFY(!windows::existing(QStringLiteral("frmPlsWait")));
    }

    void subMainOpensTheUpdateWindowOnlyWhenAutoupdateIsOne_data()
    {
        QTest::addColumn<QString>("autoupdate");
        QTest::addColumn<bool>("opened");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("two") << "2" << false;
        QTest::newRow("one") << "1" << true;
    }

    void subMainOpensTheUpdateWindowOnlyWhenAutoupdateIsOne()
    {
        QFETCH(QString, autoupdate);
        QFETCH(bool, opened);
        // Stands in for the database-update window: only whether Sub Main asks for it matters.
        bool created = false;
        windows::registerWindow(QStringLiteral("frmUpdateDB"), [&created] {
            created = true;
            return new QWidget;
        });
        if (autoupdate.isNull())
            SaveSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("autoupdate"), QString());
        else
            SaveSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("autoupdate"), autoupdate);
        shared::resetSharedStateForTests();
        m_dialogs.shown.clear();

        SubMain();

        QCOMPARE(created, opened);
        if (QWidget *w = windows::existing(QStringLiteral("frmUpdateDB")))
            w->close();
        // No DBServer.txt in this program folder: the open is refused with its two boxes
        // and start-up goes on.
        QCOMPARE(m_dialogs.texts().size(), 2);
        QVERIFY(m_dialogs.texts().at(0).endsWith(m_home.path() + QStringLiteral("/DBServer.txt")));
        QCOMPARE(m_dialogs.texts().at(1), QStringLiteral("no database specified."));
        QVERIFY(!shared::isConnected());
        QVERIFY(shared::noDatabase());
    }

    void subMainShowsTheLauncherAndTheUpdateWindowBeforeOpening()
    {
        // What was on screen when OpenDB put up its first box tells the order of the steps.
        struct WhatWasOpen : platform::Dialogs {
            QStringList seen;
            platform::Answer ask(const QString &, const QString &, platform::Buttons) override
            {
                for (const char *name : {"frmLauncherBig", "frmUpdateDB"}) {
                    QWidget *w = windows::existing(QString::fromLatin1(name));
                    if (w && w->isVisible())
                        seen.append(QString::fromLatin1(name));
                }
                return platform::Answer::Ok;
            }
        } dialogs;
        for (const char *name : {"frmLauncherBig", "frmUpdateDB"})
            windows::registerWindow(QString::fromLatin1(name), [] { return new QWidget; });
        SaveSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("autoupdate"), QStringLiteral("1"));
        shared::resetSharedStateForTests();
        platform::setDialogs(&dialogs);

        SubMain();

        platform::setDialogs(&m_dialogs);
        QCOMPARE(dialogs.seen.mid(0, 2), (QStringList{"frmLauncherBig", "frmUpdateDB"}));
        for (const char *name : {"frmLauncherBig", "frmUpdateDB"})
            windows::existing(QString::fromLatin1(name))->close();
    }
};

QTEST_MAIN(tst_startwindows)
#include "tst_startwindows.moc"
