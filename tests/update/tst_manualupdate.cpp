/*
 * Tests the manual-update window's row list and the per-user "Update Module" path against a local
 * HTTP server and real files in a temporary installation. Each test builds an UpdateFixture site,
 * places a local copy with install and a server copy with publish at chosen times, then drives
 * ModuleRows, serverNotNewer, ManualRowList::CheckRows or download, GetUpdates or
 * UpdateInstalledFile. It then checks rows, colours, dates, files, permissions, the log and the
 * dialogs. The server, the recording launcher and the current-user handler are set up once for the
 * whole run. init clears the recorded starts, the end count, the running path and the server files
 * before every test.
 */
#include "ManualUpdateFiles.h"

#include "app/ModuleCatalogue.h"
#include "config/CurrentUser.h"
#include "config/ObjectFactory.h"
#include "platform/ProcessLauncher.h"
#include "update/CurrentUserUpdates.h"
#include "update/ManualUpdateRows.h"

#include <QTest>

using update::LauncherButton;
using update::RowColour;

// Registers the button list so a QTest data column can carry it.
Q_DECLARE_METATYPE(QList<LauncherButton>)

// The units of the manual-update window and of "Update Module", against the real test
// server and real files.
class tst_manualupdate : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    // Takes the place of the real process launcher for the whole run, so a restart after an update
    // is recorded rather than started.
    platform::RecordingLauncher m_launcher;
    // Raised by the end-program callback handed to installCurrentUserUpdates; a test expects one
    // only when the running program was replaced.
    int m_ended = 0;
    // init leaves it empty, so no replaced file counts as running unless a test sets it to the
    // target path.
    QString m_running;   // what the handler takes for the running program

    // Records each row the list selects or reports as changed, and can act like the Stop button
    // once a chosen row has been checked.
    struct RecordingView : update::ManualRowView {
        QList<int> selected;
        QList<int> changed;
        // Row index at which Stop is pressed; -1 matches no row, so the check is never cut short.
        int stopAfter = -1;
        void selectRow(int row) override { selected.append(row); }
        void rowChanged(int row) override
        {
            changed.append(row);
            // The row is appended before the flag is set, so the row that was being checked still
            // counts; with stopAfter 1 the list ends as {0, 1}.
            if (row == stopAfter)
                shared::setDownloadCancelled(true);   // what Stop does while the row is checked
        }
    };

    // Built once on first use; it is both the file "Update Module" replaces and the last of the
    // two fixed rows ModuleRows appends after the buttons.
    static const QString &studio()
    {
        static const QString s = QStringLiteral("\\1Rodedaduro Studio\\NORVIX Management Studio.exe");
        return s;
    }

private Q_SLOTS:
    // The error text from start goes into the failure message. The handler's two callbacks capture
    // this object, so they read and raise m_ended and m_running for every test.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        platform::setProcessLauncher(&m_launcher);
        update::installCurrentUserUpdates([this] { ++m_ended; }, [this] { return m_running; });
    }
    // Clears both global hooks so nothing left behind after the run still points at this object.
    void cleanupTestCase()
    {
        clsCurrentUser::setUpdatesHandler(nullptr);
        platform::setProcessLauncher(nullptr);
    }
    // Deleting the server root means files published by one test are never served to the next.
    void init()
    {
        m_launcher.starts.clear();
        m_ended = 0;
        m_running.clear();
        QDir(m_server.root()).removeRecursively();
    }

    // The expected rows are only those made from the buttons; the test adds the two fixed rows.
    // Every "&" goes: "Lab && X&ray" gives "Lab  Xray", with two spaces left where "&&" stood. A
    // tag is used as it stands, hidden buttons and empty captions give no row, and "Internet" in
    // the tag or the caption gives the zip row, with exact letter case.
    void moduleRowsFollowTheButtons_data()
    {
        QTest::addColumn<QList<LauncherButton>>("buttons");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("marker, no tag") << QList<LauncherButton>{{"&Billing", "", true}}
                                        << QStringList{"\\Billing\\Billing.exe"};
        QTest::newRow("every marker goes") << QList<LauncherButton>{{"Lab && X&ray", "", true}}
                                           << QStringList{"\\Lab  Xray\\Lab  Xray.exe"};
        QTest::newRow("tag as it stands") << QList<LauncherButton>{{"Inpatient &Billing", "\\Billing\\IP.exe", true}}
                                          << QStringList{"\\Billing\\IP.exe"};
        QTest::newRow("hidden button") << QList<LauncherButton>{{"&Billing", "", false}, {"Lab", "\\Lab\\Lab.exe", true}}
                                       << QStringList{"\\Lab\\Lab.exe"};
        QTest::newRow("empty caption") << QList<LauncherButton>{{"", "\\X\\X.exe", true}} << QStringList{};
        QTest::newRow("Internet in the tag") << QList<LauncherButton>{{"Portal", "\\Internet Portal\\Portal.exe", true}}
                                             << QStringList{"\\norvixnetapp\\NorvixNetAppBuildUpdate.zip"};
        QTest::newRow("Internet as caption") << QList<LauncherButton>{{"&Internet", "", true}}
                                             << QStringList{"\\norvixnetapp\\NorvixNetAppBuildUpdate.zip"};
        QTest::newRow("letter case counts") << QList<LauncherButton>{{"internet", "", true}}
                                            << QStringList{"\\internet\\internet.exe"};
    }
    // Compares the whole list, so both the order of the button rows and the two trailing rows must
    // match.
    void moduleRowsFollowTheButtons()
    {
        QFETCH(QList<LauncherButton>, buttons);
        QFETCH(QStringList, rows);
        rows << "\\1Rodedaduro Studio\\NORVIX Installer.exe" << studio();
        QCOMPARE(update::ModuleRows(buttons), rows);
    }

    // The caption "&Billing" with an empty tag gives \Billing\Billing.exe and "Claims" uses its
    // tag. "Help", under a second section, still follows them, so buttons come from every section
    // in file order; mid(0, 3) leaves out the fixed rows.
    void catalogueGivesEveryButtonInOrder()
    {
        const ModuleCatalogue cat = ModuleCatalogue::parse(
            QStringLiteral("[fraBilling]\n&Billing |\nClaims | \\Billing\\Claims.exe\n[outside]\nHelp |\n"), QStringLiteral("t"));
        QCOMPARE(update::ModuleRows(update::catalogueButtons(cat)).mid(0, 3),
                 (QStringList{"\\Billing\\Billing.exe", "\\Billing\\Claims.exe", "\\Help\\Help.exe"}));
    }

    // Only the calendar day counts. A server time late on the local file's day, or on an earlier
    // day, is "not newer". One second past midnight on the next day is newer, although only
    // minutes later. Empty text or text that is not a month/day/year date also gives false.
    void serverDateColoursByCalendarDay_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("notNewer");
        const QDateTime local(QDate(2026, 11, 20), QTime(10, 0));
        QTest::newRow("later the same day") << local << "11/20/2026 23:59:59" << true;
        QTest::newRow("earlier the same day") << local << "11/20/2026 00:00:00" << true;
        QTest::newRow("a day before") << local << "11/19/2026 10:00:00" << true;
        QTest::newRow("just after midnight") << QDateTime(QDate(2026, 11, 20), QTime(23, 59)) << "11/21/2026 00:00:01" << false;
        QTest::newRow("next year") << local << "01/02/2027 08:00:00" << false;
        QTest::newRow("no date") << local << "" << false;
        QTest::newRow("not a date") << local << "Request Fail" << false;
    }
    void serverDateColoursByCalendarDay()
    {
        QFETCH(QDateTime, local);
        QFETCH(QString, server);
        QFETCH(bool, notNewer);
        QCOMPARE(update::serverNotNewer(local, server), notNewer);
    }

    // The colour is Green when the server copy's day is not after the local file's day. It is Red
    // when the server day is later, when there is no server copy, or when the local file is
    // missing. logged is text the site log must contain, and it is empty where nothing is checked.
    void checkedRowShowsDatesAndColour_data()
    {
        QTest::addColumn<bool>("localCopy");
        QTest::addColumn<int>("serverDay");   // days after the local file's day; 99: no server copy
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("logged");
        QTest::newRow("same day, newer hour") << true << 0 << int(RowColour::Green) << "11/20/2026 18:00:00" << "";
        QTest::newRow("day before") << true << -1 << int(RowColour::Green) << "11/19/2026 18:00:00" << "";
        QTest::newRow("later day") << true << 1 << int(RowColour::Red) << "11/21/2026 18:00:00" << "";
        QTest::newRow("no server copy") << true << 99 << int(RowColour::Red) << "" << "Request Fail";
        QTest::newRow("no local file") << false << 0 << int(RowColour::Red) << "" << "\\dll\\dll\\a.dll Does not exist.";
    }
    // The local copy is dated 09:00 on its day and the server copy 18:00 shifted by serverDay.
    // CheckRows(0, false, true, view) checks only row 0 against the server and returns the number
    // of rows checked. Whatever fields are empty, the row's date text always holds two '|'
    // separators, i.e. three fields.
    void checkedRowShowsDatesAndColour()
    {
        QFETCH(bool, localCopy);
        QFETCH(int, serverDay);
        QFETCH(int, colour);
        QFETCH(QString, remote);
        QFETCH(QString, logged);
        UpdateFixture site(m_server);
        const QString rel = update::ComponentPath(QStringLiteral("a.dll"));
        if (localCopy)
            ManualUpdateFiles::install(site, rel, "old", ManualUpdateFiles::localAt(9));
        if (serverDay != 99)
            ManualUpdateFiles::publish(m_server, rel, "new", ManualUpdateFiles::serverAt(18, serverDay));
        OpenUpdateServer();
        update::ManualRowList list(update::ManualRowList::Kind::Components, {QStringLiteral("a.dll")});
        RecordingView view;
        QCOMPARE(list.CheckRows(0, false, true, view), 1);
        const update::ManualRow &row = list.rows().at(0);
        QCOMPARE(int(row.colour), colour);
        QCOMPARE(row.dates.remote, remote);
        QCOMPARE(row.dates.modified, localCopy ? QStringLiteral("11/20/2026 09:00:00") : QString());
        QCOMPARE(row.dates.text().count(u'|'), 2);
        if (!logged.isEmpty())
            QVERIFY2(site.log.content.contains(logged), qPrintable(site.log.content));
        // The local file is only looked at.
        if (localCopy)
            QCOMPARE(UpdateFixture::read(ManualUpdateFiles::localPath(site, rel)), QByteArray("old"));
    }

    // With the server argument false, CheckRows fills only the local modified date: the colour
    // stays None and no request reaches the server.
    void localDatesOnlyLeaveTheColour()
    {
        UpdateFixture site(m_server);
        ManualUpdateFiles::install(site, "\\Lab\\Lab.exe", "x", ManualUpdateFiles::localAt(7));
        update::ManualRowList list(update::ManualRowList::Kind::Modules, {QStringLiteral("\\Lab\\Lab.exe")});
        RecordingView view;
        list.CheckRows(0, false, false, view);
        QCOMPARE(list.rows().at(0).dates.modified, QStringLiteral("11/20/2026 07:00:00"));
        QCOMPARE(int(list.rows().at(0).colour), int(RowColour::None));
        QVERIFY(m_server.requests().isEmpty());
    }

    // Rows 0 to 3 exist and row 2 is the selected one. With allFiles false only row 2 is checked.
    // With true, every row is checked in order and selected as it goes, and a Stop during row 1
    // ends the pass after it.
    void selectedRowOrAllRows_data()
    {
        QTest::addColumn<bool>("allFiles");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<QList<int>>("checked");
        QTest::newRow("only the selected row") << false << -1 << QList<int>{2};
        QTest::newRow("every row") << true << -1 << QList<int>{0, 1, 2, 3};
        QTest::newRow("Stop during the second row") << true << 1 << QList<int>{0, 1};
    }
    void selectedRowOrAllRows()
    {
        QFETCH(bool, allFiles);
        QFETCH(int, stopAfter);
        QFETCH(QList<int>, checked);
        UpdateFixture site(m_server);
        const QStringList names = {"a.dll", "b.dll", "c.ocx", "d.dll"};
        for (const QString &n : names) {
            ManualUpdateFiles::install(site, update::ComponentPath(n), "old", ManualUpdateFiles::localAt(9));
            ManualUpdateFiles::publish(m_server, update::ComponentPath(n), "new", ManualUpdateFiles::serverAt(9, 1));
        }
        OpenUpdateServer();
        shared::setDownloadCancelled(true);   // a Stop from an earlier check does not carry over
        update::ManualRowList list(update::ManualRowList::Kind::Components, names);
        RecordingView view;
        view.stopAfter = stopAfter;
        // The return value is the number of rows checked, and the changed rows come in the order
        // they were checked. Rows are selected only when every row is checked.
        QCOMPARE(list.CheckRows(2, allFiles, true, view), checked.size());
        QCOMPARE(view.changed, checked);
        QCOMPARE(view.selected, allFiles ? checked : QList<int>{});
        // Each server copy is a day newer, so checked rows turn Red and get a server date. Rows
        // never reached keep None and an empty server date.
        for (int row = 0; row < names.size(); ++row) {
            const bool was = checked.contains(row);
            QCOMPARE(int(list.rows().at(row).colour), int(was ? RowColour::Red : RowColour::None));
            QCOMPARE(list.rows().at(row).dates.remote.isEmpty(), !was);
        }
    }

    // Permissions are kept as an int so the data column can hold them. The row without a local
    // copy does not use its 0.
    void downloadKeepsANumberedBackupAndThePermissions_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("permissions");
        const auto exe = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        const auto privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        QTest::newRow("executable") << true << int(exe);
        QTest::newRow("owner only") << true << int(privateFile);
        QTest::newRow("no local copy") << false << 0;
    }
    // A backup named target+"1" already exists, so the replaced file must go to the next free
    // number, target+"2", and the older backup stays untouched. The new file takes the exact
    // permissions of the one it replaced. Without a local copy no numbered file appears.
    void downloadKeepsANumberedBackupAndThePermissions()
    {
        QFETCH(bool, existing);
        QFETCH(int, permissions);
        UpdateFixture site(m_server);
        const QString rel = QStringLiteral("\\Billing\\Billing.exe");
        const QString target = ManualUpdateFiles::localPath(site, rel);
        if (existing) {
            ManualUpdateFiles::install(site, rel, "old", ManualUpdateFiles::localAt(9));
            UpdateFixture::write(target + u'1', "older");
            QVERIFY(QFile::setPermissions(target, QFileDevice::Permissions(permissions)));
        }
        ManualUpdateFiles::publish(m_server, rel, "new", ManualUpdateFiles::serverAt(9, 1));
        update::ManualRowList list(update::ManualRowList::Kind::Modules, {rel});
        QVERIFY(list.download(0));
        QCOMPARE(UpdateFixture::read(target), QByteArray("new"));
        QCOMPARE(QFileInfo::exists(target + u'2'), existing);
        if (existing) {
            QCOMPARE(UpdateFixture::read(target + u'2'), QByteArray("old"));
            QCOMPARE(UpdateFixture::read(target + u'1'), QByteArray("older"));
            QCOMPARE(int(QFile::permissions(target)), permissions);
        }
        // No file with the " - new" suffix is left beside the target in any row.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(" - new")));
    }

    // "\..\escaped.exe" climbs above the installation root, and the server even has a file at that
    // name. The check still marks the row Red without a single request, download returns false,
    // nothing appears beside the root, and the log names the path.
    void pathLeavingTheRootIsNeitherReadNorWritten()
    {
        UpdateFixture site(m_server);
        const QString rel = QStringLiteral("\\..\\escaped.exe");
        ManualUpdateFiles::publish(m_server, QStringLiteral("escaped.exe"), "bad", ManualUpdateFiles::serverAt(9, 1));
        update::ManualRowList list(update::ManualRowList::Kind::Modules, {rel});
        RecordingView view;
        list.CheckRows(0, false, true, view);
        QCOMPARE(int(list.rows().at(0).colour), int(RowColour::Red));
        QVERIFY(!list.download(0));
        QVERIFY(!QFileInfo::exists(QFileInfo(site.root()).path() + QStringLiteral("/escaped.exe")));
        QVERIFY(site.log.content.contains(rel + QStringLiteral(" is outside the installation folder.")));
        QVERIFY(m_server.requests().isEmpty());
    }

    // "Update Module" hands the program folder, the installation folder, the file name and
    // True to the current-user component.
    void getUpdatesReplacesOnlyWhatIsNewer_data()
    {
        QTest::addColumn<int>("serverDay");      // days after the local file's day; 99: server down
        QTest::addColumn<bool>("running");       // the file is the running program
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("report");
        // A server copy one day after the local file is newer by calendar day. Server copies on
        // the same day or on an earlier day leave the file as it is, whatever their hour.
        QTest::newRow("newer server copy") << 1 << false << true << "was updated to the server copy of 11/21/2026 08:00:00. The old file was kept as ";
        QTest::newRow("same day, later hour") << 0 << false << false << "is already current";
        QTest::newRow("older server copy") << -3 << false << false << "is already current";
        // The expected text is a template: the test fills %1 with this program's own file and %2
        // with the unreachable server address.
        QTest::newRow("server down") << 99 << false << false << "This program, %1, was not updated: the update server %2 cannot be "
                                                                   "reached. The update server is set in Admin Tools, Settings, "
                                                                   "Update Server (double-click it for IP Server, then Connect).";
        QTest::newRow("running program replaced") << 1 << true << true << ". The program restarts now.";
    }
    // The local file gets execute bits, so the check after the call shows that they survive a
    // replacement. The replaced file is kept as target+"1", and the dialog text up to " The
    // program" is also logged.
    void getUpdatesReplacesOnlyWhatIsNewer()
    {
        QFETCH(int, serverDay);
        QFETCH(bool, running);
        QFETCH(bool, replaced);
        QFETCH(QString, report);
        UpdateFixture site(m_server);
        const QString target = ManualUpdateFiles::localPath(site, studio());
        ManualUpdateFiles::install(site, studio(), "old", ManualUpdateFiles::localAt(9));
        const auto exe = QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup;
        QVERIFY(QFile::setPermissions(target, exe));
        // Nothing listens on that port, so the request fails the way it does when the server is
        // down.
        if (serverDay == 99)
            update::updateServer().txtip = QStringLiteral("127.0.0.1:%1").arg(UpdateFixture::closedPort());
        else
            ManualUpdateFiles::publish(m_server, studio(), "new", ManualUpdateFiles::serverAt(8, serverDay));
        if (running)
            m_running = target;

        // The component is made through the object factory by its ProgId, as callers do, so the
        // handler installed in initTestCase does the work.
        auto user = createObjectAs<clsCurrentUser>(clsCurrentUser::ProgId);
        user->GetUpdates(site.programFolder(), QStringLiteral("1Rodedaduro Studio"), QStringLiteral("NORVIX Management Studio.exe"), true);

        // Every case, success or failure, ends in exactly one dialog titled "Update Module".
        QCOMPARE(site.dialogs.shown.size(), 1);
        QCOMPARE(site.dialogs.shown.first().title, QStringLiteral("Update Module"));
        if (serverDay == 99)   // the whole text: this program's own file, not the one the server would name
            QCOMPARE(site.dialogs.shown.first().text,
                     report.arg(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()), update::updateServer().txtip));
        else
            QVERIFY2(site.dialogs.shown.first().text.contains(report), qPrintable(site.dialogs.shown.first().text));
        QCOMPARE(UpdateFixture::read(target), replaced ? QByteArray("new") : QByteArray("old"));
        QCOMPARE(QFile::permissions(target), exe);
        QCOMPARE(QFileInfo::exists(target + u'1'), replaced);
        if (replaced)
            QCOMPARE(UpdateFixture::read(target + u'1'), QByteArray("old"));
        // section keeps the text before " The program", or all of it when that phrase is absent,
        // so the log need not hold the restart sentence.
        QVERIFY(site.log.content.contains(site.dialogs.shown.first().text.section(QStringLiteral(" The program"), 0, 0)));
        // Only a replaced running program ends this one through the callback and starts the new
        // file minimised from its own path.
        QCOMPARE(m_ended, running ? 1 : 0);
        QCOMPARE(m_launcher.starts.size(), running ? 1 : 0);
        if (running) {
            QCOMPARE(m_launcher.starts.first().program, target);
            QCOMPARE(m_launcher.starts.first().style, platform::WindowStyle::Minimised);
        }
    }

    // The folder and the file must be plain names inside the program folder. ".." as the folder or
    // a file name carrying a path is refused, and so is a program folder other than the site's. A
    // file missing locally is fetched.
    void getUpdatesFetchesAMissingFileAndRefusesForeignNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ownProgramFolder");
        QTest::addColumn<QString>("report");
        QTest::newRow("missing locally") << "1Rodedaduro Studio" << "NORVIX Installer.exe" << true << "was updated to the server copy";
        QTest::newRow("folder steps up") << ".." << "NORVIX Installer.exe" << true << "does not name a file of an installation folder.";
        QTest::newRow("name with a path") << "1Rodedaduro Studio" << "..\\..\\x.exe" << true << "does not name a file of an installation folder.";
        QTest::newRow("another program folder") << "1Rodedaduro Studio" << "NORVIX Installer.exe" << false << "is not this program's folder";
    }
    // Only the "was updated" report comes with the Updated outcome and a written file. The backup
    // is empty in every row because no local copy existed to keep.
    void getUpdatesFetchesAMissingFileAndRefusesForeignNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(bool, ownProgramFolder);
        QFETCH(QString, report);
        UpdateFixture site(m_server);
        ManualUpdateFiles::publish(m_server, QStringLiteral("\\1Rodedaduro Studio\\NORVIX Installer.exe"), "setup",
                                   ManualUpdateFiles::serverAt(8));
        const QString programFolder = ownProgramFolder ? site.programFolder() : site.root() + QStringLiteral("/other");
        const update::FileUpdateResult r = update::UpdateInstalledFile(programFolder, folder, file);
        QVERIFY2(r.report.contains(report), qPrintable(r.report));
        const bool fetched = r.outcome == update::FileUpdateOutcome::Updated;
        QCOMPARE(fetched, report.startsWith(QLatin1String("was updated")));
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("1Rodedaduro Studio/NORVIX Installer.exe"))),
                 fetched ? QByteArray("setup") : QByteArray());
        QVERIFY(r.backup.isEmpty());
    }
};

// Provides main, which runs each private slot once per data row, with init before each.
QTEST_MAIN(tst_manualupdate)
#include "tst_manualupdate.moc"
