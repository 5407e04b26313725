#include "ProgramSite.h"
#include "WindowTestSetting.h"
#include "config/CapturedLog.h"

#include "config/LogView.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
#include "dbupdate/DbUpdateWindows.h"
#include "dbupdate/UpdateGridModel.h"
#include "dbupdate/frmDoUpdate.h"
#include "dbupdate/frmUpdateDB.h"
#include "app/WindowRegistry.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QBrush>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

// The windows' wiring: what the database-update window lists and shows at load, its boxes,
// the automatic mode and its timer, the access code, and the fix window of a failed run.
class tst_dbupdate_windows : public QObject {
    Q_OBJECT

    WindowTestSetting m_setting;
    platform::SettableClock &m_clock = m_setting.clock;
    CapturedLog &m_log = m_setting.log;
    std::unique_ptr<DbUpdateFixture> fx;

    frmUpdateDB *openWindow()
    {
        auto *w = qobject_cast<frmUpdateDB *>(windows::get(QStringLiteral("frmUpdateDB")));
        if (!w)
            qFatal("frmUpdateDB not registered");
        return w;
    }

private Q_SLOTS:
    void initTestCase() { m_setting.install(); }
    void cleanupTestCase() { m_setting.uninstall(); }

    void init()
    {
        m_clock.set(QDateTime(QDate::currentDate(), QTime(1, 59)));
        fx = std::make_unique<DbUpdateFixture>(2);
        fx->addLocalScript("1", "SELECT 1", "1", "1");
        fx->addLocalScript("2", "SELECT 2", "1");
        fx->addLocalScript("3", "CREATE TABLE Build_File.dbo.tbWin3 (a int)");
        for (int i = 1; i <= 5; ++i)
            fx->addServerScript(QStringLiteral("CREATE TABLE Build_File.dbo.tbSrv%1 (a int)\r\nGO\r\n").arg(i));
        installProgramSite(*fx);
        m_log.content.clear();
    }

    void cleanup()
    {
        for (const char *name : {"frmUpdateDB", "frmDoUpdate", "frmSQL"})
            if (QWidget *w = windows::existing(QLatin1String(name)))
                delete w;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmDoUpdate *>(w))
                delete w;
        uninstallProgramSite();
        fx.reset();
    }

    // txtLogIn(0) shows the admin window's connection text, its password masked, and loads
    // that window, found under the one name it is registered by.
    void logInBoxLoadsTheAdminWindow()
    {
        int made = 0;
        windows::registerWindow(QStringLiteral("frmAdminTools"), [&made] {
            ++made;
            auto *admin = new QWidget;
            auto *con = new QLineEdit(admin);
            con->setObjectName(QStringLiteral("txtDBCon"));
            con->setText(QStringLiteral("PROVIDER=SQLOLEDB;Server=(LOCAL);uid=sa;pwd=s3cret;database=password"));
            return admin;
        });
        frmUpdateDB *w = openWindow();
        QCOMPARE(made, 1);
        QCOMPARE(child<QLineEdit>(w, "txtLogIn_0")->text(),
                 QStringLiteral("PROVIDER=SQLOLEDB;Server=(LOCAL);uid=sa;pwd=********;database=password"));
        delete windows::existing(QStringLiteral("frmAdminTools"));
    }

    // The log window opens beside this one, but never past the screen's edge.
    void logWindowBesideButOnTheScreen()
    {
        windows::registerWindow(QStringLiteral("frmLog"), [] {
            auto *log = new QWidget;
            log->resize(640, 420);
            return log;
        });
        frmUpdateDB *w = openWindow();
        QWidget *log = windows::existing(QStringLiteral("frmLog"));
        QVERIFY(log);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(log->frameGeometry()), qPrintable(QStringLiteral("log at %1,%2 beside a window %3 wide")
                                                                     .arg(log->x()).arg(log->y()).arg(w->frameGeometry().width())));
        delete log;
    }

    // Opening the database-update window brings the log up beside it without activating the
    // log: the keyboard stays with the window the administrator opened. (The offscreen
    // platform activates every window it shows, so the log is open before, behind the window
    // the administrator starts from.)
    void logWindowLeavesTheKeyboardToTheUpdateWindow()
    {
        windows::registerWindow(QStringLiteral("frmLog"), [] { return new QWidget; });
        QWidget *log = windows::get(QStringLiteral("frmLog"));
        log->show();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        QWidget launcher;   // where the administrator opens the window from
        launcher.show();
        launcher.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&launcher));
        struct Watch : QObject {
            int activated = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                activated += e->type() == QEvent::WindowActivate ? 1 : 0;
                return false;
            }
        } watch;
        log->installEventFilter(&watch);
        QWidget *w = windows::show(QStringLiteral("frmUpdateDB"));
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::qWait(100);   // any activation still queued arrives
        QCOMPARE(watch.activated, 0);
        QVERIFY(!log->isActiveWindow());
        QCOMPARE(QApplication::activeWindow(), w);
        QVERIFY(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
        delete log;
    }

    void loadListsTheLocalStore()
    {
        frmUpdateDB *w = openWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("NORVIX Database Update"));
        QVERIFY(m_log.content.contains(QStringLiteral("Done connect local db.")));
        auto *grid = child<QTableView>(w, "lstUpdateView_0");
        QAbstractItemModel *m = grid->model();
        QCOMPARE(m->rowCount(), 1);                                   // pending: 3 only
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("3"));
        QVERIFY(grid->isColumnHidden(0));
        // Every shown header is whole ("Version" and "RunStatus" were cut to "ersio", "RunSt").
        for (int c = 0; c < m->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                QVERIFY2(grid->columnWidth(c) >= grid->horizontalHeader()->sectionSizeHint(c),
                         qPrintable(m->headerData(c, Qt::Horizontal).toString()));
        }
        QCOMPARE(child<QLabel>(w, "lblCount_0")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(w, "lbllastVer_0")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLineEdit>(w, "txtUpdateServer")->text(), fx->serverHost());
        QCOMPARE(child<QLineEdit>(w, "txtStartDate")->text(),
                 m_clock.now().date().addDays(-30).toString(QStringLiteral("MM/dd/yyyy")));
        QVERIFY(!child<QTimer>(w, "tmrAutoUpdate")->isActive());

        // Executed and pending: blue for started, green for successful, nothing for pending.
        child<QCheckBox>(w, "chkExecuted")->setChecked(true);
        child<QPushButton>(w, "cmdRefershUpdates_0")->click();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->index(0, UpdateGridModel::TypeColumn).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 128, 0));
        QCOMPARE(m->index(1, UpdateGridModel::TypeColumn).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
        QVERIFY(!m->index(2, UpdateGridModel::TypeColumn).data(Qt::ForegroundRole).isValid());

        // Both status boxes unchecked: an empty listing.
        child<QCheckBox>(w, "chkExecuted")->setChecked(false);
        child<QCheckBox>(w, "chkShowPending")->setChecked(false);
        child<QPushButton>(w, "cmdRefershUpdates_0")->click();
        QCOMPARE(m->rowCount(), 0);
        QCOMPARE(child<QLabel>(w, "lblCount_0")->text(), QStringLiteral("0"));

        // A numeric search checks Exectued and finds the run script.
        child<QLineEdit>(w, "txtSearchString")->setText(QStringLiteral("1"));
        QTest::keyClick(child<QLineEdit>(w, "txtSearchString"), Qt::Key_Return);
        QVERIFY(child<QCheckBox>(w, "chkExecuted")->isChecked());
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(child<QCheckBox>(w, "chkShowAllUpdates")->isChecked());
        QCOMPARE(child<QTableView>(w, "lstUpdateView_1")->model()->rowCount(), 1);
    }

    void manualSteps()
    {
        frmUpdateDB *w = openWindow();
        child<QPushButton>(w, "cmdConnectDB")->click();
        QVERIFY(m_log.content.contains(QStringLiteral("Connected to update server.")));
        child<QPushButton>(w, "cmdRefershUpdates_1")->click();
        QCOMPARE(child<QTableView>(w, "lstUpdateView_1")->model()->rowCount(), 2);   // 4 and 5
        child<QPushButton>(w, "cmdGetUpdates")->click();
        QCOMPARE(child<QTableView>(w, "lstUpdateView_0")->model()->rowCount(), 3);  // 3, 4, 5 pending
        child<QPushButton>(w, "cmdUpdateDB")->click();
        QCOMPARE(child<QTableView>(w, "lstUpdateView_0")->model()->rowCount(), 0);
        QCOMPARE(fx->dbversion().toInt(), 5);
        QVERIFY(fx->dialogs.shown.isEmpty());
    }

    // Check: the pending scripts tried on a copy of the site, the report in the log, nothing run.
    void checkLogsTheReport()
    {
        frmUpdateDB *w = openWindow();
        fx->server.execute(QStringLiteral("UPDATE Updates.dbo.DBUpdates SET Script = 'SELECT 1/0' WHERE ID = 5"));
        child<QPushButton>(w, "cmdCheck")->click();
        QVERIFY2(m_log.content.contains(QStringLiteral("Check of the pending scripts:\r\nscript 3: would run\r\nserver script 4: would run\r\n"
                                                       "server script 5: would fail: Divide by zero error encountered.\r\n    SELECT 1/0")),
                 qPrintable(m_log.content));
        QCOMPARE(fx->dbversion().toInt(), 2);
        QVERIFY(fx->localStatus(QStringLiteral("3"), "RunStatus").isNull());
        QVERIFY_THROWS_EXCEPTION(db::DbError, fx->local.execute(QStringLiteral("SELECT * FROM Build_File.dbo.tbWin3")));
        QVERIFY(fx->dialogs.shown.isEmpty());
    }

    void autoUpdateBox()
    {
        frmUpdateDB *w = openWindow();
        auto *box = child<QCheckBox>(w, "chkAutoUpdate");
        auto *running = child<QGroupBox>(w, "fraRunning");
        box->click();
        QVERIFY(w->tmrAutoUpdate()->isActive());
        QVERIFY(w->tmrRunning()->isActive());
        QVERIFY(!running->isHidden());
        QCOMPARE(settings::readText(settings::AutoUpdate), QStringLiteral("1"));
        // "Running" blinks.
        const bool before = running->isHidden();
        QTRY_VERIFY_WITH_TIMEOUT(running->isHidden() != before, 2000);
        box->click();
        QVERIFY(!w->tmrAutoUpdate()->isActive());
        QVERIFY(!w->tmrRunning()->isActive());
        QVERIFY(running->isHidden());
        QCOMPARE(settings::readText(settings::AutoUpdate), QStringLiteral("0"));
    }

    // autoupdate 1 at start: waiting at 01:59, the cycle at 02:00:05, once.
    void nightlyTimer()
    {
        settings::write(settings::AutoUpdate, QStringLiteral("1"));
        frmUpdateDB *w = openWindow();
        QVERIFY(child<QCheckBox>(w, "chkAutoUpdate")->isChecked());
        QVERIFY(w->tmrAutoUpdate()->isActive());
        QCOMPARE(w->tmrAutoUpdate()->interval(), 5000);
        w->tmrAutoUpdate()->setInterval(20);
        QTest::qWait(100);
        QVERIFY(!w->job().AutoUpdateDone);
        QCOMPARE(fx->dbversion().toInt(), 2);

        m_clock.set(QDateTime(QDate::currentDate(), QTime(2, 0, 5)));
        QTRY_VERIFY(w->job().AutoUpdateDone);
        QCOMPARE(fx->dbversion().toInt(), 5);
        QCOMPARE(m_log.content.count(QStringLiteral("Fetch complete.")), 2);   // 3 run, then 4 and 5 fetched and run
    }

    // Cancel pressed while "Update Now" yields: the cycle stops at its next check and the
    // window closes after it, not under it.
    void closeDuringCycle()
    {
        QPointer<frmUpdateDB> w = openWindow();
        w->show();
        QTimer::singleShot(0, w.data(), [this, w] { child<QPushButton>(w.data(), "cmdCancel")->click(); });
        child<QPushButton>(w, "cmdUpdateNow")->click();
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->job().cycleRunning());
        QCOMPARE(fx->dbversion().toInt(), 2);   // stopped before anything ran
        QTRY_VERIFY(w.isNull());
    }

    void accessCodeOneCharacterAtATime()
    {
        frmUpdateDB *w = openWindow();
        auto *pw = child<QLineEdit>(w, "txtPW");
        auto *frame = child<QGroupBox>(w, "fraNORVIX");
        const QString code = QStringLiteral("316k");
        for (int i = 0; i < code.size(); ++i) {
            QTest::keyClick(pw, code.at(i).toLatin1());
            QCOMPARE(frame->isHidden(), i < 3);
        }
        QCOMPARE(child<QTableView>(w, "lstUpdateView_1")->model()->rowCount(), 2);
        QVERIFY(child<QTableView>(w, "lstUpdateView_1")->isColumnHidden(1));   // Version
        // The listing took the start date the window set at load.
        QVERIFY(m_log.content.contains(QStringLiteral(" and id>3 and [datetime]  > convert(datetime,'")
                                       + child<QLineEdit>(w, "txtStartDate")->text() + QStringLiteral("') ")));
        pw->setText(QStringLiteral("731"));
        QVERIFY(!frame->isHidden());
        pw->setText(QStringLiteral("x"));
        QVERIFY(frame->isHidden());
    }

    // A failing script in an automatic run opens the fix window on the update server's row.
    void fixWindowOfAFailedRun()
    {
        fx->local.execute(QStringLiteral("UPDATE Build_File.dbo.DBUpdates SET Script = 'SELECT * FROM nothere' WHERE Version = '3'"));
        fx->server.execute(QStringLiteral("UPDATE Updates.dbo.DBUpdates SET Script = 'SELECT 3 -- server copy' WHERE ID = 3"));
        frmUpdateDB *w = openWindow();
        // The shared script window the loop drives; closing it after each row only hides it.
        auto *sharedWindow = new frmDoUpdate(frmDoUpdate::sharedWorker());
        child<QPushButton>(w, "cmdConnectDB")->click();
        child<QPushButton>(w, "cmdUpdateDB")->click();
        QVERIFY2(fx->dialogs.shown.isEmpty(), qPrintable(fx->dialogs.texts().join(u'|')));
        QVERIFY(child<QLabel>(sharedWindow, "lblINFO")->text().startsWith(QStringLiteral("     ERR on ID:3 Ver:3 ... ")));
        frmDoUpdate *fix = nullptr;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->windowTitle().startsWith(QStringLiteral("TO FIX ON UPDATE SERVER     ERR on ID:3 Ver:3 ... ")))
                fix = qobject_cast<frmDoUpdate *>(t);
        QVERIFY(fix);
        QCOMPARE(child<QLineEdit>(fix, "txtUpdateID")->text(), QStringLiteral("3"));
        QVERIFY(child<QLineEdit>(fix, "txtUpdateID")->isEnabled());
        QCOMPARE(child<QPlainTextEdit>(fix, "txtScript")->toPlainText(), QStringLiteral("SELECT 3 -- server copy"));
        QCOMPARE(fx->localStatus("3", "Success").toString(), QStringLiteral("0"));
    }

    // Text typed into a text box comes with LF line breaks; the GO lines still cut it.
    void sqlWindowRunsTypedBatches()
    {
        fx->local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.tbTyped (v varchar(5))"));
        QWidget *w = windows::get(QStringLiteral("frmSQL"));
        QVERIFY(w);
        OpenDB();
        child<QPlainTextEdit>(w, "txtScript")->setPlainText(
            QStringLiteral("INSERT INTO Build_File.dbo.tbTyped VALUES ('a')\nGO\nINSERT INTO Build_File.dbo.tbTyped VALUES ('b')\ngo\n"));
        child<QPushButton>(w, "cmdRunUpdate")->click();
        QVERIFY2(m_log.content.startsWith(QStringLiteral("done")), qPrintable(m_log.content));
        QCOMPARE(fx->local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbTyped")).toInt(), 2);

        // The last result with rows is shown in the grid, each batch's count under it.
        child<QPlainTextEdit>(w, "txtScript")->setPlainText(
            QStringLiteral("SELECT v AS Value, NULL AS Missing FROM Build_File.dbo.tbTyped ORDER BY v\nGO\nDELETE FROM Build_File.dbo.tbTyped WHERE v = 'a'\n"));
        child<QPushButton>(w, "cmdRunUpdate")->click();
        QAbstractItemModel *grid = child<QTableView>(w, "grdResult")->model();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Value"));
        QCOMPARE(grid->index(1, 0).data().toString(), QStringLiteral("b"));
        QCOMPARE(grid->index(1, 1).data().toString(), QString());
        QCOMPARE(child<QLabel>(w, "lblRowsAffected")->text(), QStringLiteral("(2 rows) (1 row affected)"));
        delete w;
    }

    // The blinking "Running" frame keeps its place while hidden: the buttons below it stay put.
    void blinkingMovesNothing()
    {
        frmUpdateDB *w = openWindow();
        w->resize(1200, 760);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto places = [w] {
            QList<QRect> r;
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->isVisible())
                    r.append(QRect(b->mapTo(w, QPoint(0, 0)), b->size()));
            return r;
        };
        auto *fraRunning = w->findChild<QWidget *>(QStringLiteral("fraRunning"));
        fraRunning->show();
        QCoreApplication::processEvents();
        const QList<QRect> shown = places();
        for (int blink = 0; blink < 2; ++blink) {
            QMetaObject::invokeMethod(w->tmrRunning(), "timeout");
            QCoreApplication::processEvents();
            QCOMPARE(places(), shown);
        }
        fraRunning->hide();
        w->hide();
    }

    // The script window worked by hand: a failing batch shows one message box and the rest runs.
    void scriptWindowByHand()
    {
        frmUpdateDB *w = openWindow();
        Q_UNUSED(w);
        auto *script = new frmDoUpdate(frmDoUpdate::sharedWorker());
        child<QLineEdit>(script, "txtUpdateID")->setText(QStringLiteral("3"));
        QTest::keyClick(child<QLineEdit>(script, "txtUpdateID"), Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(script, "txtVer")->text(), QStringLiteral("3"));
        child<QPlainTextEdit>(script, "txtScript")->setPlainText(
            QStringLiteral("SELECT * FROM nothere\nGO\nSELECT * FROM norhere\nGO\nCREATE TABLE Build_File.dbo.tbByHand (a int)\n"));
        child<QPushButton>(script, "cmdRunUpdate_1")->click();
        QCOMPARE(fx->dialogs.shown.size(), 1);
        QVERIFY(fx->dialogs.shown.first().text.startsWith(QStringLiteral("     ERR on ID:3 Ver:3 ... Invalid object name 'nothere'.")));
        QCOMPARE(fx->local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tbByHand")).toInt(), 0);
        QCOMPARE(fx->localStatus("3", "RunStatus").toString(), QString());   // index 1 marks nothing
        delete script;
    }
};

QTEST_MAIN(tst_dbupdate_windows)
#include "tst_dbupdate_windows.moc"
