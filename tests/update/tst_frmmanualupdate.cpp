/*
 * Drives the manual-update window on real widgets against the local test server, one installation
 * tree per test. Each test builds an UpdateFixture first, because it sets the program folder and
 * points the update server at the local server's address; only then does it write modules.txt or
 * components.txt and open the window through the registry. Server and local copies get chosen
 * times through ManualUpdateFiles, then a button press or double click runs a check or download.
 * Afterwards the tables' text, background colours, the files on disk and the captured log are
 * compared. init and cleanup reset the site root and the windows between tests.
 */
#include "ManualUpdateFiles.h"
#include "WholeCaptions.h"
#include "WindowKeysAndLayout.h"

#include "app/WindowRegistry.h"
#include "app/frmLauncherBig.h"
#include "app/frmPlsWait.h"
#include "config/CurrentUser.h"
#include "config/Settings.h"
#include "update/ComponentList.h"
#include "update/DownloadProgress.h"
#include "update/UpdateWindows.h"
#include "update/frmManualUpdate.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// The manual-update window on real widgets, opened through the window registry, against the
// real test server.
class tst_frmmanualupdate : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    // Given to settings::setSettingsRoot in initTestCase and kept for the test object's life, so
    // the same folder serves every test.
    QTemporaryDir m_settings;

    // Looks among all descendants by object name; qFatal ends the run with the missing name rather
    // than letting a null pointer crash later.
    template <typename T> static T *child(QWidget *w, const QString &name)
    {
        T *c = w->findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    // qobject_cast yields null if the registry hands back some other type, which the first test
    // checks.
    static frmManualUpdate *open()
    {
        return qobject_cast<frmManualUpdate *>(windows::show(QStringLiteral("frmManualUpdate")));
    }
    // A row without an item gives an empty string, so expected lists use "" for cells the window
    // never filled.
    static QStringList column(QTableWidget *t, int c)
    {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return out;
    }
    // "green", "red" or "" for each row's file cell.
    static QStringList colours(QTableWidget *t)
    {
        // Any colour other than the window's two gives its "#rrggbb" name, so an unexpected colour
        // shows in the failure message.
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r) {
            const QVariant bg = t->item(r, 0)->data(Qt::BackgroundRole);
            const QColor c = bg.isValid() ? bg.value<QBrush>().color() : QColor();
            out << (!c.isValid() ? QString()
                    : c == frmManualUpdate::serverNotNewerColour() ? QStringLiteral("green")
                    : c == frmManualUpdate::serverNewerColour()   ? QStringLiteral("red")
                                                                  : c.name());
        }
        return out;
    }
    // Used for modules.txt and components.txt, which the window reads from the program folder when
    // it opens.
    static void writeProgramFile(const UpdateFixture &site, const QString &name, const QByteArray &text)
    {
        UpdateFixture::write(site.programFolder() + u'/' + name, text);
    }
    // Every modules list ends with these two rows, after the rows taken from modules.txt or the
    // launcher.
    static QStringList fixedRows()
    {
        return {QStringLiteral("\\1Rodedaduro Studio\\NORVIX Installer.exe"),
                QStringLiteral("\\1Rodedaduro Studio\\NORVIX Management Studio.exe")};
    }

private Q_SLOTS:
    // The server starts once for the whole run; a failure here stops every test, and each fixture
    // later clears its request log.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        settings::setSettingsRoot(m_settings.path());
        installWaitWindow();
        installLauncher();
        installUpdateWindows();
    }
    // Drops the progress sink and the updates handler that stay set on the shared objects during
    // the run.
    void cleanupTestCase()
    {
        update::setDownloadProgress(nullptr);
        clsCurrentUser::setUpdatesHandler(nullptr);
    }
    void init()
    {
        // Files one test published would otherwise answer the next test's requests; put recreates
        // the folders when needed.
        QDir(m_server.root()).removeRecursively();
        // The wait window is up before a check starts, as after the first server date of a
        // run: opening it clears a pending cancel.
        windows::get(QStringLiteral("frmPlsWait"));
    }
    void cleanup()
    {
        // Deleting makes the next open build a fresh window from the new fixture's files; delete
        // of a null pointer does nothing.
        delete windows::existing(QStringLiteral("frmManualUpdate"));
        delete windows::existing(QStringLiteral("frmLauncherBig"));
    }

    void opensOnTheModulesWithBothLists()
    {
        UpdateFixture site(m_server);
        // "&Billing |" has no path and turns into \Billing\Billing.exe with the ampersand gone,
        // "Claims" keeps its given path, and the [Frame3] entry does not appear in the expected
        // rows.
        writeProgramFile(site, QStringLiteral("modules.txt"),
                         "[fraBilling]\n&Billing |\nClaims | \\Billing\\Claims.exe\n[Frame3]\nInternet Portal | \\Internet Portal\\IP.exe\n");
        frmManualUpdate *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Manual Update"));
        QCOMPARE(child<QTabWidget>(w, "SSTab1")->currentIndex(), 0);
        auto *modules = child<QTableWidget>(w, "lstModules");
        QCOMPARE(column(modules, 0), QStringList({"\\norvixnetapp\\NorvixNetAppBuildUpdate.zip", "\\Billing\\Billing.exe",
                                                  "\\Billing\\Claims.exe"}) + fixedRows());
        for (const char *name : {"lstModules", "lstDLLs"}) {
            auto *t = child<QTableWidget>(w, name);
            QStringList headers;
            for (int c = 0; c < t->columnCount(); ++c)
                headers << t->horizontalHeaderItem(c)->text();
            QCOMPARE(headers, QStringList({"File", "Modified", "Created", "Remote Modified"}));
        }
        // No components.txt is written here, and the table still matches ComponentList::load(),
        // whose names number 101.
        QCOMPARE(column(child<QTableWidget>(w, "lstDLLs"), 0), ComponentList::load().names);
        QCOMPARE(child<QTableWidget>(w, "lstDLLs")->rowCount(), 101);
        QCOMPARE(child<QPushButton>(w, "chkCheckDate")->text(), QStringLiteral("Check &Version"));
        QCOMPARE(child<QPushButton>(w, "cmdCheckDLL")->text(), QStringLiteral("Check &Version"));
        QCOMPARE(child<QPushButton>(w, "cmdCheckDate_1")->text(), QStringLiteral("Check &Date"));
        QCOMPARE(child<QPushButton>(w, "cmdUpdate_0")->text(), QStringLiteral("&Update"));
        QCOMPARE(child<QCheckBox>(w, "chkAllFiles")->text(), QStringLiteral("&Process All Files"));
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Double-click to download/update."));
        // The fixture closed the session, so opening the window is what opened it.
        QVERIFY(update::sessionOpen());
    }

    // The rows follow the launcher's module buttons rather than modules.txt directly.
    void launcherButtonsGiveTheRows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("blanked");   // caption of a button whose caption is then emptied
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("every button") << "" << "" << QStringList{"\\Lab\\Lab.exe", "\\Billing\\Billing.exe", "\\Billing\\Claims.exe"};
        QTest::newRow("a search hides some") << "bill" << "" << QStringList{"\\Billing\\Billing.exe"};
        QTest::newRow("an empty caption") << "" << "Claims" << QStringList{"\\Lab\\Lab.exe", "\\Billing\\Billing.exe"};
    }
    // "Lab |" gives \Lab\Lab.exe; the search "bill" leaves only Billing; a button whose caption is
    // emptied drops its row.
    void launcherButtonsGiveTheRows()
    {
        QFETCH(QString, search);
        QFETCH(QString, blanked);
        QFETCH(QStringList, rows);
        UpdateFixture site(m_server);
        writeProgramFile(site, QStringLiteral("modules.txt"), "[fraUtils]\nLab |\n[fraBilling]\n&Billing |\nClaims | \\Billing\\Claims.exe\n");
        auto *launcher = qobject_cast<frmLauncherBig *>(windows::show(QStringLiteral("frmLauncherBig")));
        QVERIFY(launcher);
        launcher->timer1()->stop();
        child<QLineEdit>(launcher, "txtSearch")->setText(search);
        for (QPushButton *b : launcher->moduleButtons())
            if (b->text() == blanked)
                b->setText(QString());
        frmManualUpdate *w = open();
        QCOMPARE(column(child<QTableWidget>(w, "lstModules"), 0), rows + fixedRows());
    }

    void unreadableComponentListIsLogged()
    {
        UpdateFixture site(m_server);
        // components.txt is made a folder, so it exists but cannot be read: the table stays empty
        // and the log names the failure.
        QVERIFY(QDir(site.programFolder()).mkpath(QStringLiteral("components.txt")));
        frmManualUpdate *w = open();
        QCOMPARE(child<QTableWidget>(w, "lstDLLs")->rowCount(), 0);
        QVERIFY2(site.log.content.contains(QStringLiteral("The component list ")), qPrintable(site.log.content));
        QVERIFY(site.log.content.contains(QStringLiteral(" cannot be read: ")));
    }

    // Local A, B and C all date from 09:00 on the 20th; the server has A at 18:00 the same day, B
    // at 08:00 the next day and no C. Row 1 (B) is selected.
    void checksColourAndDateTheRows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("allFiles");
        QTest::addColumn<QStringList>("colours");
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<QStringList>("modified");
        // Dates show as month/day/year with a 24-hour clock, so "same" is A's server time and
        // "later" is B's.
        const QString same = QStringLiteral("11/20/2026 18:00:00"), later = QStringLiteral("11/21/2026 08:00:00");
        const QString local = QStringLiteral("11/20/2026 09:00:00");
        // Only B is checked: red, server date filled, local date filled.
        QTest::newRow("Check Version, selected row")
            << "chkCheckDate" << false << QStringList{"", "red", "", "", ""} << QStringList{"", later, "", "", ""}
            << QStringList{"", local, "", "", ""};
        // A, with a later hour on the same day, stays green. B is red. C has no server copy and
        // the two fixed rows have no local file, and all three are red without a server date.
        QTest::newRow("Check Version, all files")
            << "chkCheckDate" << true << QStringList{"green", "red", "red", "red", "red"}
            << QStringList{same, later, "", "", ""} << QStringList{local, local, local, "", ""};
        // Check Date fills only the local dates and neither colours rows nor reads server dates.
        QTest::newRow("Check Date, all files")
            << "cmdCheckDate_0" << true << QStringList{"", "", "", "", ""} << QStringList{"", "", "", "", ""}
            << QStringList{local, local, local, "", ""};
    }
    void checksColourAndDateTheRows()
    {
        QFETCH(QString, button);
        QFETCH(bool, allFiles);
        QFETCH(QStringList, colours);
        QFETCH(QStringList, remote);
        QFETCH(QStringList, modified);
        UpdateFixture site(m_server);
        writeProgramFile(site, QStringLiteral("modules.txt"), "[fraBilling]\nA |\nB |\nC |\n");
        for (const QString &m : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            ManualUpdateFiles::install(site, QStringLiteral("\\%1\\%1.exe").arg(m), "old", ManualUpdateFiles::localAt(9));
        ManualUpdateFiles::publish(m_server, QStringLiteral("\\A\\A.exe"), "new", ManualUpdateFiles::serverAt(18));
        ManualUpdateFiles::publish(m_server, QStringLiteral("\\B\\B.exe"), "new", ManualUpdateFiles::serverAt(8, 1));
        frmManualUpdate *w = open();
        auto *modules = child<QTableWidget>(w, "lstModules");
        modules->setCurrentCell(1, 0);
        child<QCheckBox>(w, "chkAllFiles")->setChecked(allFiles);
        // The click returns only after the check has ended, so the state is asserted straight away
        // with no waiting.
        child<QPushButton>(w, button)->click();
        QCOMPARE(::tst_frmmanualupdate::colours(modules), colours);
        QCOMPARE(column(modules, 3), remote);
        QCOMPARE(column(modules, 1), modified);
        QVERIFY(!w->running());
        QVERIFY(child<QPushButton>(w, "chkCheckDate")->isEnabled());
    }

    // Every component is newer on the server, so any row the check reached would turn red.
    void stopEndsAFullCheckAfterTheCurrentRow()
    {
        UpdateFixture site(m_server);
        const QStringList names = {"a.dll", "b.dll", "c.ocx", "d.dll", "e.dll"};
        writeProgramFile(site, QStringLiteral("components.txt"), names.join(u'\n').toLatin1());
        for (const QString &n : names) {
            ManualUpdateFiles::install(site, update::ComponentPath(n), "old", ManualUpdateFiles::localAt(9));
            ManualUpdateFiles::publish(m_server, update::ComponentPath(n), "new", ManualUpdateFiles::serverAt(8, 2));
        }
        frmManualUpdate *w = open();
        child<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
        child<QCheckBox>(w, "chkAllFiles")->setChecked(true);
        // Pressed while the first row's server date is being read.
        QTimer::singleShot(0, child<QPushButton>(w, "cmdStop"), &QPushButton::click);
        child<QPushButton>(w, "cmdCheckDLL")->click();
        auto *dlls = child<QTableWidget>(w, "lstDLLs");
        // Only the first row was checked: its server date is 08:00 two days after the fixed day,
        // and the selection stays on it.
        QCOMPARE(colours(dlls), QStringList({"red", "", "", "", ""}));
        QCOMPARE(column(dlls, 3), QStringList({"11/22/2026 08:00:00", "", "", "", ""}));
        QCOMPARE(dlls->currentRow(), 0);
        QVERIFY(child<QPushButton>(w, "cmdCheckDLL")->isEnabled());
    }

    void downloadKeepsABackupAndThePermissions_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("relative");
        QTest::newRow("module, double click") << 0 << true << "\\Billing\\Billing.exe";
        QTest::newRow("component, Update") << 1 << false << "\\dll\\dll\\NorvixUser.dll";
    }
    // The local file is readable and runnable by the group but not writable by it, and others get
    // nothing, so a download that rewrote the file with default permissions would show here.
    void downloadKeepsABackupAndThePermissions()
    {
        QFETCH(int, tab);
        QFETCH(bool, doubleClick);
        QFETCH(QString, relative);
        UpdateFixture site(m_server);
        writeProgramFile(site, QStringLiteral("modules.txt"), "[fraBilling]\n&Billing |\n");
        writeProgramFile(site, QStringLiteral("components.txt"), "NorvixUser.dll\n");
        const QString target = ManualUpdateFiles::localPath(site, relative);
        ManualUpdateFiles::install(site, relative, "old", ManualUpdateFiles::localAt(9));
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup;
        QVERIFY(QFile::setPermissions(target, permissions));
        ManualUpdateFiles::publish(m_server, relative, "new", ManualUpdateFiles::serverAt(8, 1));
        frmManualUpdate *w = open();
        child<QTabWidget>(w, "SSTab1")->setCurrentIndex(tab);
        auto *table = child<QTableWidget>(w, tab == 0 ? "lstModules" : "lstDLLs");
        table->setCurrentCell(0, 0);
        if (doubleClick) {
            const QRect cellRect = table->visualItemRect(table->item(0, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
        } else {
            child<QPushButton>(w, QStringLiteral("cmdUpdate_%1").arg(tab))->click();
        }
        // The new content replaces the file; the old one is kept beside it with "1" appended to
        // the name, and the permissions survive the swap.
        QCOMPARE(UpdateFixture::read(target), QByteArray("new"));
        QCOMPARE(UpdateFixture::read(target + u'1'), QByteArray("old"));
        QCOMPARE(QFile::permissions(target), permissions);
        // The log line carries the native form of the path.
        QVERIFY(site.log.content.contains(QStringLiteral("Done get. ") + QDir::toNativeSeparators(target)));
    }

    // Each tab's buttons have Alt letters of their own beside "Process All Files" and "Stop",
    // and Tab walks each tab in reading order.
    void keyboardOnEachTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("modules") << 0;
        QTest::newRow("components") << 1;
    }
    void keyboardOnEachTab()
    {
        QFETCH(int, tab);
        UpdateFixture site(m_server);
        frmManualUpdate *w = open();
        child<QTabWidget>(w, "SSTab1")->setCurrentIndex(tab);
        settleLayouts();
        QStringList problems = mnemonicProblems(w) + tabOrderProblems(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // A chain of fewer than five stops would mean the tab's controls are missing from the Tab
        // walk.
        QVERIFY(tabChain(w).size() >= 5);
        delete w;
    }

    // With the application font at 14 pt on a 1920x1080 screen and with the normal font at a
    // scale of 1.5 (the same screen seen as 1280x720), the window fits and shows every caption
    // whole on both tabs.
    void wholeWithLargeFontsAndScales_data()
    {
        captions::largeFontAndScaleRows();
    }
    // The rows come from captions::largeFontAndScaleRows; LargeFont sets the size for this test's
    // scope.
    void wholeWithLargeFontsAndScales()
    {
        QFETCH(int, points);
        QFETCH(QSize, screen);
        const captions::LargeFont font(points);
        UpdateFixture site(m_server);
        frmManualUpdate *w = open();
        placeOnScreen(w, screen);
        // WindowFrameAllowance adds the frame the minimum size hint leaves out before comparing
        // with the screen.
        const QSize needs = w->minimumSizeHint() + WindowFrameAllowance;
        QVERIFY2(needs.width() <= screen.width() && needs.height() <= screen.height(),
                 qPrintable(QStringLiteral("needs %1x%2").arg(needs.width()).arg(needs.height())));
        const QStringList cut = cutCaptionsOnEveryTab(w);
        // The window goes while the large font is still set, before QVERIFY2 can return early.
        delete w;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // None of the three components is published, and the fixture cleared the request log, so every
    // request the check makes is counted.
    void closingDuringACheckStopsItFirst()
    {
        UpdateFixture site(m_server);
        const QStringList names = {"a.dll", "b.dll", "c.dll"};
        writeProgramFile(site, QStringLiteral("components.txt"), names.join(u'\n').toLatin1());
        for (const QString &n : names)
            ManualUpdateFiles::install(site, update::ComponentPath(n), "old", ManualUpdateFiles::localAt(9));
        // QPointer turns null when the window is deleted, which is how the wait below sees that
        // closing ended in deletion.
        QPointer<frmManualUpdate> w = open();
        child<QCheckBox>(w, "chkAllFiles")->setChecked(true);
        QTimer::singleShot(0, w, &QWidget::close);
        child<QPushButton>(w, "cmdCheckDLL")->click();
        // The check ended after its first row, then the window closed.
        QTRY_VERIFY(w.isNull());
        // One request means the close let the first row finish and stopped the check before the
        // second.
        QCOMPARE(m_server.requests().size(), 1);
    }
};

QTEST_MAIN(tst_frmmanualupdate)
#include "tst_frmmanualupdate.moc"
