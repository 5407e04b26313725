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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("cmdClr"))->text(), QStringLiteral("Clear log"));
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->text(), QStringLiteral("&Close"));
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

    void cancelOnTheWaitWindowSetsTheFlagAndReopeningClearsIt()
    {
        QWidget *w = windows::get(QStringLiteral("frmPlsWait"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Processing"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("PROCESSING"));
        QVERIFY(!shared::downloadCancelled());
        auto *cancel = w->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        QCOMPARE(cancel->text(), QStringLiteral("Stop / Cancel"));
        cancel->click();
        QVERIFY(shared::downloadCancelled());
        QTRY_VERIFY(!windows::existing(QStringLiteral("frmPlsWait")));
        windows::get(QStringLiteral("frmPlsWait"));
        QVERIFY(!shared::downloadCancelled());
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
