// The admin window's wiring, offscreen, on a copy of the sample hospital: the access code,
// the first timer tick, the settings its boxes store, the hospital record, the update-server
// fields, the windows it opens and the jobs tab.

#include "AdminSite.h"
#include "WindowKeysAndLayout.h"
#include "config/SiteFixture.h"

#include "admin/AdminWindows.h"
#include "admin/MaintenanceActions.h"
#include "admin/frmAdminTools.h"
#include "app/WindowRegistry.h"
#include "app/frmLauncherBig.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "platform/Clock.h"
#include "update/UpdateServerSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

class tst_admintools : public QObject {
    Q_OBJECT

    std::unique_ptr<SiteFixture> fx;
    // Root for the settings store. init points the store at a subfolder named after the current
    // test function and data tag, so one row's stored values never reach another.
    QTemporaryDir m_settings;
    // Cleared in init, so each count covers only the running test.
    QHash<QString, int> m_created;   // stand-in windows made, by name

    // Looks a control up by object name. A missing name stops the whole test program with its
    // name, rather than failing later on a null pointer.
    template <class T> static T *child(QWidget *w, const QString &name)
    {
        T *c = w->findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }

    // A new window each call; the unique_ptr deletes it when the test ends. Building one starts
    // timer1, so tests that must not see its first tick stop it at once.
    std::unique_ptr<frmAdminTools> adminWindow() { return std::make_unique<frmAdminTools>(); }

    void standIn(const QString &name)
    {
        // Each time the registry needs this window, the count for its name goes up by one and an
        // empty QWidget is handed back. The name is captured by value so that it outlives the
        // caller's string.
        windows::registerWindow(name, [this, name] {
            ++m_created[name];
            return new QWidget;
        });
    }

    db::Connection &site()
    {
        // One connection shared by all tests. Each call opens it again against the current
        // fixture's site, and cleanup closes it before the fixture is dropped.
        static db::Connection c;
        c.open(fx->connectionString(QStringLiteral("master")));
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_EMBEDDED_ENGINE();
        // Builds the sample hospital before the first test, so init only copies its files.
        AdminSite::sample();
        for (const char *name : {"frmBillUpdater", "frmBillRoomAccomodation", "frmUpdate", "frmUpdateDB", "frmSQL"})
            standIn(QLatin1String(name));
        installAdminWindows();
    }

    void init()
    {
        // Example: row "first code" of accessCode gets the folder accessCodefirst code under the
        // temporary root.
        settings::setSettingsRoot(m_settings.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction())
                                  + QString::fromLatin1(QTest::currentDataTag()));
        fx = std::make_unique<SiteFixture>();
        // QFile::copy does not overwrite an existing file, so the folder is emptied first;
        // otherwise databases left by an earlier test would stay in place of the sample's.
        QDir(fx->dbFolder()).removeRecursively();
        AdminSite::copyTo(fx->dbFolder());
        // Stores this fixture's connection string as the site's database server, which the window
        // reads when it loads.
        SaveDBServer(fx->connectionString());
        m_created.clear();
    }

    void cleanup()
    {
        // Deletes any window the registry still holds by these names, including the admin window
        // and launcher made through it in launcherStartsTheAdminWorkstation, so no window carries
        // over into the next test.
        for (const QString &name : {QStringLiteral("frmBillUpdater"), QStringLiteral("frmBillRoomAccomodation"),
                                    QStringLiteral("frmUpdate"), QStringLiteral("frmUpdateDB"), QStringLiteral("frmSQL"),
                                    QStringLiteral("frmAdminTools"), QStringLiteral("frmLauncherBig")})
            if (QWidget *w = windows::existing(name))
                delete w;
        // Closed before the fixture goes, while the site's files still exist.
        site().close();
        fx.reset();
    }

    // 'L' locked, 'U' unlocked after each typed character.
    void accessCode_data()
    {
        // Worked example: "731 " unlocks on the third character and locks again on the blank,
        // giving LLUL. "316K" never unlocks, because the second code only matches with a
        // lower-case k.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("states");
        QTest::newRow("first code") << "731" << "LLU";
        QTest::newRow("second code") << "316k" << "LLLU";
        QTest::newRow("code and a blank") << "731 " << "LLUL";
        QTest::newRow("letter case counts") << "316K" << "LLLL";
        QTest::newRow("other text") << "1234" << "LLLL";
    }

    void accessCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, states);
        auto w = adminWindow();
        auto *tabs = child<QTabWidget>(w.get(), QStringLiteral("sstab2"));
        auto *pw = child<QLineEdit>(w.get(), QStringLiteral("txtPW"));
        QVERIFY(tabs->isHidden());
        QString seen;
        // The state is read after every single key, so a code that unlocks early and then locks
        // again is caught.
        for (QChar ch : typed) {
            QTest::keyClick(pw, ch.toLatin1());
            seen += tabs->isHidden() ? u'L' : u'U';
        }
        QCOMPARE(seen, states);
        // The typed text stays in the box whatever the state, the blank of "731 " included.
        QCOMPARE(pw->text(), typed);
        // Once a code was typed the code box is gone.
        QCOMPARE(child<QGroupBox>(w.get(), QStringLiteral("fraRight"))->isHidden(), states.contains(u'U'));
    }

    void firstTickOpensTheProcessors_data()
    {
        QTest::addColumn<QString>("updatePatientsBill");
        QTest::addColumn<QString>("roomCharge");
        // The two columns are the stored values "0" or "1" of the bill-update and room-charge
        // settings.
        QTest::newRow("room charging") << "0" << "1";
        QTest::newRow("bill totals") << "1" << "0";
        QTest::newRow("both") << "1" << "1";
        QTest::newRow("neither") << "0" << "0";
    }

    void firstTickOpensTheProcessors()
    {
        QFETCH(QString, updatePatientsBill);
        QFETCH(QString, roomCharge);
        // Both settings are written before the window exists, so its first tick reads them.
        settings::write(settings::UpdatePatientsBill, updatePatientsBill);
        settings::write(settings::RoomAccommodation, roomCharge);
        QElapsedTimer clock;
        clock.start();
        auto w = adminWindow();
        QCOMPARE(w->timer1()->interval(), 500);
        QVERIFY(w->timer1()->isActive());
        // Nothing is opened while the window is built; the processors wait for the tick.
        QCOMPARE(m_created.value(QStringLiteral("frmBillRoomAccomodation")), 0);
        // The first tick stops the timer, so its stopping marks the tick as done.
        QTRY_VERIFY_WITH_TIMEOUT(!w->timer1()->isActive(), 5000);
        // The tick must not come early: 450 ms allows 50 ms of slack below the 500 ms interval.
        QVERIFY(clock.elapsed() >= 450);
        // Example: setting "1" must have made exactly one frmBillUpdater, and "0" must have made
        // none.
        QCOMPARE(m_created.value(QStringLiteral("frmBillUpdater")), updatePatientsBill.toInt());
        QCOMPARE(m_created.value(QStringLiteral("frmBillRoomAccomodation")), roomCharge.toInt());
        // chkRA shows the stored room-charge setting.
        QCOMPARE(child<QCheckBox>(w.get(), QStringLiteral("chkRA"))->isChecked(), roomCharge == u"1");
        QVERIFY(fx->dialogs.shown.isEmpty());
    }

    void checkBoxesStoreTheirSettings_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Each row names the box and the application, section and key its value is stored under.
        // The last two rows store under other names than the box's own.
        QTest::newRow("chkAdminPC") << "chkAdminPC" << AppTitle << "settings" << "chkAdminPC";
        QTest::newRow("chkUpdatePatientsBill") << "chkUpdatePatientsBill" << AppTitle << "settings" << "chkUpdatePatientsBill";
        QTest::newRow("chkRA") << "chkRA" << AppTitle << "settings" << "chkRA";
        QTest::newRow("chkAutoUpdate") << "chkAutoUpdate" << AppTitle << "settings" << "autoupdate";
        QTest::newRow("chkAuto") << "chkAuto" << "NORVIX" << "Launcher" << "chkAutoUpdate";
    }

    void checkBoxesStoreTheirSettings()
    {
        QFETCH(QString, box);
        QFETCH(QString, app);
        QFETCH(QString, section);
        QFETCH(QString, key);
        auto w = adminWindow();
        // Stopping the timer keeps its tick from opening processors while the boxes are clicked.
        w->timer1()->stop();
        auto *check = child<QCheckBox>(w.get(), box);
        // The box starts unchecked on fresh settings: the first click stores "1" and the second
        // stores "0".
        check->click();
        QCOMPARE(GetSetting(app, section, key), QStringLiteral("1"));
        check->click();
        QCOMPARE(GetSetting(app, section, key), QStringLiteral("0"));
    }

    void autoLoginFieldsAreStoredWhenLeft()
    {
        auto w = adminWindow();
        auto *user = child<QLineEdit>(w.get(), QStringLiteral("Text1"));
        user->setText(QStringLiteral("8"));
        // Emitting editingFinished stands for the person leaving the field; that alone stores the
        // value, under NORVIX/settings/A.
        Q_EMIT user->editingFinished();
        QCOMPARE(GetSetting(QStringLiteral("NORVIX"), QStringLiteral("settings"), QStringLiteral("A")), QStringLiteral("8"));
    }

    void loadShowsTheSite()
    {
        // The payroll table is stored before the window loads, which is why optC must come up
        // checked.
        SaveSetting(QStringLiteral("NORVIX"), QStringLiteral("GeneralSettings"), QStringLiteral("PayrollTable"), QStringLiteral("tbCMaster"));
        auto w = adminWindow();
        QCOMPARE(child<QLineEdit>(w.get(), QStringLiteral("txtHospName"))->text(), QStringLiteral("St. Aurelia General Hospital"));
        QCOMPARE(child<QLineEdit>(w.get(), QStringLiteral("txtAccessRightsPW"))->text(), QStringLiteral("aurelia"));
        QCOMPARE(child<QLineEdit>(w.get(), QStringLiteral("txtPayrollDB"))->text(), QStringLiteral("Payroll"));
        QCOMPARE(child<QLineEdit>(w.get(), QStringLiteral("txtDBCon"))->text(), fx->connectionString());
        QVERIFY(child<QRadioButton>(w.get(), QStringLiteral("optC"))->isChecked());
        // Twelve built-in jobs; the last one, row 11, is empty, as
        // selectingABuiltInJobLoadsItsScript checks.
        QCOMPARE(child<QListWidget>(w.get(), QStringLiteral("lstJobs"))->count(), 12);
        QCOMPARE(child<QTabWidget>(w.get(), QStringLiteral("sstab2"))->currentIndex(), 0);
        auto *audit = child<QWidget>(w.get(), QStringLiteral("tabAudit"));
        QCOMPARE(audit->layout()->objectName(), QStringLiteral("layAudit"));
        // The audit reports sit on their tab, with the date range of the last month.
        QVERIFY(audit->isAncestorOf(child<QPushButton>(w.get(), QStringLiteral("cmdCancelledTrans"))));
        // The end date is today on the platform clock, written as month/day/year.
        QCOMPARE(child<QLineEdit>(w.get(), QStringLiteral("txtEndDate"))->text(),
                 platform::clock().now().date().toString(QStringLiteral("MM/dd/yyyy")));
    }

    void savingTheHospitalRecord()
    {
        // A second hospital row, so the test shows which fields the save writes to every row and
        // which to one row only.
        site().execute(QStringLiteral("INSERT INTO Patient_DATA.dbo.tbHospitalInfo (HospitalID, Company, PayrollDB) VALUES (2, 'Annex', 'Payroll')"));
        auto w = adminWindow();
        // Both values hold an apostrophe, so a value quoted into SQL by hand would break the
        // statement.
        child<QLineEdit>(w.get(), QStringLiteral("txtHospName"))->setText(QStringLiteral("St. Mary's"));
        child<QLineEdit>(w.get(), QStringLiteral("txtAccessRightsPW"))->setText(QStringLiteral("x'1"));
        child<QPushButton>(w.get(), QStringLiteral("cmsSaveHospInfo"))->click();
        child<QRadioButton>(w.get(), QStringLiteral("optC"))->click();
        child<QLineEdit>(w.get(), QStringLiteral("txtPayrollDB"))->setText(QStringLiteral("HR2"));
        child<QPushButton>(w.get(), QStringLiteral("cmdSave"))->click();
        // One dialog for each of the two saves, in click order.
        QCOMPARE(fx->dialogs.texts(), (QStringList{"Done.", "Saved."}));
        // Clicking optC and saving leaves the stored payroll table as it was.
        QCOMPARE(settings::payrollTable(), QStringLiteral("tbCMaster"));
        const db::ResultSet rows = site().query(QStringLiteral(
            "select Company, OPDPassword, PayrollDB from Patient_DATA..tbHospitalInfo order by HospitalID"));
        QCOMPARE(rows.rows.size(), 2);
        // Row 0, the sample's own record, takes name, password and the new payroll database. Row 1
        // (HospitalID 2) gets the name and password but keeps 'Payroll'.
        QCOMPARE(rows.rows.at(0), (db::Row{QStringLiteral("St. Mary's"), QStringLiteral("x'1"), QStringLiteral("HR2")}));
        QCOMPARE(rows.rows.at(1), (db::Row{QStringLiteral("St. Mary's"), QStringLiteral("x'1"), QStringLiteral("Payroll")}));
    }

    void aFailingSaveIsReportedAndNotDone()
    {
        auto w = adminWindow();
        // The table is dropped after the window has loaded, so only the save meets the missing
        // table.
        site().execute(QStringLiteral("DROP TABLE Patient_DATA.dbo.tbHospitalInfo"));
        child<QPushButton>(w.get(), QStringLiteral("cmsSaveHospInfo"))->click();
        // Exactly one dialog, naming the table, and the window is left enabled rather than stuck
        // disabled.
        QCOMPARE(fx->dialogs.shown.size(), 1);
        QVERIFY(fx->dialogs.shown.first().text.contains(QStringLiteral("tbHospitalInfo")));
        QVERIFY(w->isEnabled());
    }

    void lblUpdateShowsAndHidesTheServerFields()
    {
        auto w = adminWindow();
        // The eight update-server controls, labels and boxes alike; all must hide and show
        // together.
        const QStringList names = {"lblfoldername", "txtfldrname", "lblsvr", "txtip", "usr", "user", "pas", "pass"};
        const auto hidden = [&] {
            int n = 0;
            for (const QString &name : names)
                n += child<QWidget>(w.get(), name)->isHidden() ? 1 : 0;
            return n;
        };
        // All hidden at first; each double-click toggles all eight at once.
        QCOMPARE(hidden(), 8);
        auto *label = child<QLabel>(w.get(), QStringLiteral("lblUpdate"));
        QTest::mouseDClick(label, Qt::LeftButton);
        QCOMPARE(hidden(), 0);
        QTest::mouseDClick(label, Qt::LeftButton);
        QCOMPARE(hidden(), 8);
    }

    void serverFieldsAreTheUpdateServerSettings()
    {
        {
            auto w = adminWindow();
            QCOMPARE(child<QLineEdit>(w.get(), QStringLiteral("txtfldrname"))->text(), QStringLiteral("apps"));
            QCOMPARE(child<QLineEdit>(w.get(), QStringLiteral("user"))->text(), QStringLiteral("norvix"));
            // Typing host:port into the box splits it at once into the update server's host and
            // port.
            child<QLineEdit>(w.get(), QStringLiteral("txtip"))->setText(QStringLiteral("10.0.0.5:8080"));
            QCOMPARE(update::updateServer().host(), QStringLiteral("10.0.0.5"));
            QCOMPARE(update::updateServer().port(), 8080);
        }
        // Once the window is destroyed, the stored host reads the default again: the edit is not
        // kept past the window.
        QCOMPARE(update::updateServer().txtip, update::UpdateServerSettings::DefaultHost);
    }

    void windowButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("message");
        QTest::newRow("cmdUpdate") << "cmdUpdate" << "frmUpdate" << "";
        QTest::newRow("cmdDBUpdate") << "cmdDBUpdate" << "frmUpdateDB" << "";
        QTest::newRow("cmdSQL") << "cmdSQL" << "frmSQL" << "";
        // An empty window name means no window is registered for the button; the message is shown
        // instead.
        QTest::newRow("cmdFixDB") << "cmdFixDB" << "" << "The window \"Fix DB\" is not available in this installation.";
        QTest::newRow("cmdManualUpdate") << "cmdManualUpdate" << ""
                                         << "The window \"Update Modules\" is not available in this installation.";
    }

    void windowButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, message);
        auto w = adminWindow();
        // Clicked twice: a registered window must be made once and shown again, and a missing one
        // must report on each click.
        child<QPushButton>(w.get(), button)->click();
        child<QPushButton>(w.get(), button)->click();
        if (!window.isEmpty()) {
            QCOMPARE(m_created.value(window), 1);   // made on first use, shown again after
            QVERIFY(windows::existing(window)->isVisible());
        }
        // Example: for cmdFixDB two clicks give the same message twice.
        const QStringList expected = message.isEmpty() ? QStringList{} : QStringList{message, message};
        QCOMPARE(fx->dialogs.texts(), expected);
    }

    void selectingABuiltInJobLoadsItsScript()
    {
        auto w = adminWindow();
        auto *jobs = child<QListWidget>(w.get(), QStringLiteral("lstJobs"));
        auto *script = child<QPlainTextEdit>(w.get(), QStringLiteral("txtAddJob"));
        // Rows 8 and 9 are built-in jobs whose scripts the list fills into txtAddJob when
        // selected.
        jobs->setCurrentRow(9);
        QCOMPARE(jobs->currentItem()->text(), QStringLiteral("BackUptbInvMaster"));
        QVERIFY(script->toPlainText().contains(QStringLiteral("sp_add_job @job_name=N'BackUptbinvMaster'")));
        jobs->setCurrentRow(8);
        QVERIFY(script->toPlainText().contains(QStringLiteral("Maintenance Plans\\NORVIX DAILY BACKUP")));

        // The empty entry: nothing to add.
        jobs->setCurrentRow(11);
        // Selecting the empty entry clears the script left from row 8.
        QCOMPARE(script->toPlainText(), QString());
        // Adding with an empty script shows no dialog and writes no "Done Add." to the log.
        child<QPushButton>(w.get(), QStringLiteral("cmdAddJob"))->click();
        QVERIFY(fx->dialogs.shown.isEmpty());
        QVERIFY(!fx->log.content.contains(QStringLiteral("Done Add.")));
    }

    void addingAJobOnTheEmbeddedEngine()
    {
        auto w = adminWindow();
        // Row 2 is a built-in job; adding it reaches the embedded engine, which refuses it.
        child<QListWidget>(w.get(), QStringLiteral("lstJobs"))->setCurrentRow(2);
        child<QPushButton>(w.get(), QStringLiteral("cmdAddJob"))->click();
        QCOMPARE(fx->dialogs.shown.size(), 1);
        // One dialog saying SQL Server is needed, no success in the log, and the window stays
        // enabled.
        QVERIFY(fx->dialogs.shown.first().text.contains(QStringLiteral("needs Microsoft SQL Server")));
        QVERIFY(!fx->log.content.contains(QStringLiteral("Done Add.")));
        QVERIFY(w->isEnabled());
    }

    void removeWithNothingSelectedDoesNothing()
    {
        auto w = adminWindow();
        child<QPushButton>(w.get(), QStringLiteral("cmdRemoveJob"))->click();
        QVERIFY(fx->dialogs.shown.isEmpty());
    }

    void jobFilesOfTheProgramFolder()
    {
        // Job files are read from the jobs folder under the program folder.
        QDir(fx->folder()).mkpath(QStringLiteral("jobs"));
        QFile f(fx->folder() + QStringLiteral("/jobs/Nightly Purge.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written with CRLF line ends, which the script box must show as plain newlines. WHERE 1=0
        // matches no row, so running it changes nothing.
        f.write("DELETE FROM Station..tbNurseLogBook WHERE 1=0\r\nGO\r\n");
        f.close();
        auto w = adminWindow();
        auto *files = child<QListWidget>(w.get(), QStringLiteral("File1"));
        // The one file written here is the only entry.
        QCOMPARE(files->count(), 1);
        files->setCurrentRow(0);
        QCOMPARE(child<QPlainTextEdit>(w.get(), QStringLiteral("txtAddJob"))->toPlainText(),
                 QStringLiteral("DELETE FROM Station..tbNurseLogBook WHERE 1=0\nGO\n"));
        // Running the file shows no dialog and logs "Done Add." first.
        child<QPushButton>(w.get(), QStringLiteral("cmdExecJob"))->click();
        QVERIFY(fx->dialogs.shown.isEmpty());
        QVERIFY(fx->log.content.startsWith(QStringLiteral("Done Add.")));
    }

    void adminAccountWithoutDatabaseIsLogged()
    {
        // Removing the stored server file leaves the window with no database to open.
        QFile::remove(fx->dbServerPath());
        auto w = adminWindow();
        // Cleared after the window is built, so only the click is looked at.
        fx->dialogs.shown.clear();
        child<QPushButton>(w.get(), QStringLiteral("cmdCreateAdminUser"))->click();
        // The failure goes to the log, not to a dialog.
        QVERIFY(fx->log.content.startsWith(QStringLiteral("Database not opened")));
    }

    std::unique_ptr<frmAdminTools> unlockedWindow()
    {
        auto w = adminWindow();
        // The timer is stopped so that no processor window opens during the checks.
        w->timer1()->stop();
        // A fixed size, so every tab lays out the same way on each run.
        w->resize(1000, 640);
        w->show();
        // Typing the first code unlocks; processEvents lets the unlock take effect before the
        // checks.
        QTest::keyClicks(child<QLineEdit>(w.get(), QStringLiteral("txtPW")), QStringLiteral("731"));
        QCoreApplication::processEvents();
        return w;
    }

    // The captions as designed, whatever letter the mnemonic underlines.
    void captionsKeepTheirText_data()
    {
        // The '&' is removed before comparing, so moving a mnemonic to another letter does not
        // change the caption.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        const char *rows[][2] = {
            {"chkAdminPC", "Admin Computer (auto-open this window)"}, {"chkUpdatePatientsBill", "Update patients total estimated bill"},
            {"chkRA", "Room Accomodation Charging"}, {"chkAutoUpdate", "Auto Update Database @2AM"}, {"chkAuto", "Auto-Update"},
            {"chkFileExists", "Check Module File Exits"}, {"cmsSaveHospInfo", "Save Hosp. Info"}, {"cmdSave", "Save"},
            {"optP", "Personell - PMaster"}, {"optC", "Payroll - CMaster"}, {"cmdSaveDB", "Save DB Con"}, {"cmdConnect", "Connect"},
            {"cmdUpdate", "NORVIX Update"}, {"cmdDBUpdate", "DB Update"}, {"cmdFixDB", "Fix DB"}, {"cmdManualUpdate", "Update Modules"},
            {"cmdSQL", "SQL"}, {"cmdClose", "Close"}, {"cmdListJobs", "List Server Jobs"}, {"cmdAddJob", "Add Job"},
            {"cmdExecJob", "Add / Execute"}, {"cmdRemoveJob", "Remove Job"}, {"cmdUpdateModule", "Update Module"},
            {"cmdCreateIndex", "Drop/Create Indexes"}, {"cmdCreateAdminUser", "re-Create Admin User (8)"},
            {"cmdDefaultListView", "Default List Views"}, {"cmdCancelledTrans", "Show Cancelled Trans"}, {"cmdPrintCancelled", "Print"},
            {"cmdRecentLogin", "Recent Logins"}, {"cmdPrint", "Print"}};
        // The button's object name is also the row's name.
        for (const auto &r : rows)
            QTest::newRow(r[0]) << r[0] << r[1];
    }
    void captionsKeepTheirText()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        auto w = adminWindow();
        // Example: "Show &Cancelled Trans" compares as "Show Cancelled Trans".
        QCOMPARE(child<QAbstractButton>(w.get(), button)->text().remove(u'&'), caption);
    }

    // On every tab, each captioned button a person sees has an Alt+letter of its own, each
    // input has a label, and Tab walks the controls in reading order.
    void keyboard_data()
    {
        // The tab indexes of sstab2, in order.
        QTest::addColumn<int>("tab");
        QTest::newRow("Settings") << 0;
        QTest::newRow("Jobs") << 1;
        QTest::newRow("Audit") << 2;
        QTest::newRow("Maintenance") << 3;
    }
    void keyboard()
    {
        QFETCH(int, tab);
        auto w = unlockedWindow();
        child<QTabWidget>(w.get(), QStringLiteral("sstab2"))->setCurrentIndex(tab);
        // The update-server fields too, when they are shown.
        QTest::mouseDClick(child<QLabel>(w.get(), QStringLiteral("lblUpdate")), Qt::LeftButton);
        // Lets the server fields show before the window is walked.
        QCoreApplication::processEvents();
        QCOMPARE(mnemonicProblems(w.get()), QStringList());
        QCOMPARE(unlabelledInputs(w.get()), QStringList());
        // Example: with the fields shown, the server boxes too must have labels, mnemonics and a
        // place in the Tab order.
        QCOMPARE(tabOrderProblems(w.get(), TabWalk::Containers), QStringList());
        // At least five stops, so a chain that lost most of its controls cannot pass by being
        // empty.
        QVERIFY(tabChain(w.get()).size() >= 5);
    }

    void keyboardLocked()
    {
        auto w = adminWindow();
        w->show();
        // Locked, only the code box and Close take Tab; the hidden tabs add no stops.
        QCOMPARE(namesOf(tabChain(w.get())), (QStringList{"txtPW", "cmdClose"}));
    }

    // Unlocking, and showing and hiding the update-server fields, move nothing and do not
    // resize the window.
    void nothingMoves()
    {
        auto w = adminWindow();
        w->timer1()->stop();
        w->resize(1, 1);   // as small as it lets itself be: any room the tabs lack would show
        w->show();
        // Waits until the window is really shown at its smallest size before measuring.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QSize size = w->size();
        const auto place = [&w](const char *name) {
            QWidget *c = child<QWidget>(w.get(), QLatin1String(name));
            return QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size());
        };
        // Positions are taken relative to the window, so moving the window itself does not count.
        const QRect tabs = place("sstab2"), close = place("cmdClose"), code = place("fraRight");
        QTest::keyClicks(child<QLineEdit>(w.get(), QStringLiteral("txtPW")), QStringLiteral("731"));
        QCoreApplication::processEvents();
        // Unlocking swaps the code box for the tabs without resizing the window or moving the tabs
        // or Close.
        QCOMPARE(w->size(), size);
        QCOMPARE(place("sstab2"), tabs);
        QCOMPARE(place("cmdClose"), close);
        // The code box's top-left corner lies inside the area the tabs take, so the tabs appear
        // where the code box was.
        QVERIFY(tabs.contains(code.topLeft()));   // the code box sat where the tabs came

        // Every control's place with the server fields hidden; both toggles must come back to it.
        const Placement before = placementOf(w.get());
        auto *label = child<QLabel>(w.get(), QStringLiteral("lblUpdate"));
        QTest::mouseDClick(label, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(child<QWidget>(w.get(), QStringLiteral("txtip"))->isVisible());
        // Showing the fields moves no other control.
        QCOMPARE(movedBetween(before, placementOf(w.get())), QStringList());
        QTest::mouseDClick(label, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(movedBetween(before, placementOf(w.get())), QStringList());
    }

    // What the two destructive repairs leave behind: the indexes of the nurse log book and
    // the administrator's rows, one line.
    QString repairState()
    {
        // The shared connection is reopened by site(), so changing its default database here lasts
        // only until the next call.
        db::Connection &c = site();
        QStringList state;
        c.setDefaultDatabase(QStringLiteral("STATION"));
        // Index names of the nurse log book. Rows with a null name are skipped, and the names are
        // sorted so the line does not depend on the order the server lists them.
        db::Recordset rs = c.openRecordset(QStringLiteral(
            "select name from sys.indexes where object_id = (select object_id from sys.objects where name = 'tbnurselogbook')"));
        for (; !rs.eof(); rs.moveNext())
            if (!rs.field(0).isNull())
                state << rs.field(0).toString();
        state.sort();
        // Then the number of employee '8' rows in each of the two password tables.
        for (const char *table : {"tbpasswordmaster", "tbpasswordmain"})
            state << c.scalar(QStringLiteral("select count(*) from password..%1 where employeeid='8'").arg(QLatin1String(table))).toString();
        // Names first, then the two counts, joined by spaces into one line that compares as a
        // whole.
        return state.join(u' ');
    }

    void destructiveRepairsAskOnce_data()
    {
        // One button, the answer given to its question, the dialog texts expected in order, and
        // whether repairState changes.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");   // a text ending in "*" is the start of the text shown
        QTest::addColumn<bool>("changed");
        // Answering No shows only the question and changes nothing.
        QTest::newRow("indexes, No") << "cmdCreateIndex" << false << QStringList{admin::RebuildIndexesQuestion} << false;
        QTest::newRow("indexes, Yes") << "cmdCreateIndex" << true
                                      << QStringList{admin::RebuildIndexesQuestion,
                                                     QStringLiteral("Indexes rebuilt on Station..tbNurseLogBook. Dropped: *")}
                                      << true;
        // Yes on the admin user still changes nothing, because the embedded engine refuses the
        // procedure.
        QTest::newRow("admin user, No") << "cmdCreateAdminUser" << false << QStringList{admin::RecreateAdminUserQuestion} << false;
        // The account's procedure lives on SQL Server: the embedded engine refuses it and the
        // old rows stay (the server's answer is in tst_adminunits).
        QTest::newRow("admin user, Yes") << "cmdCreateAdminUser" << true
                                         << QStringList{admin::RecreateAdminUserQuestion, QStringLiteral("*needs Microsoft SQL Server*")}
                                         << false;
    }

    void destructiveRepairsAskOnce()
    {
        QFETCH(QString, button);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        QFETCH(bool, changed);
        // An index the rebuild drops, so that a rebuild shows.
        site().execute(QStringLiteral("CREATE NONCLUSTERED INDEX [tbNurseLogBook_byTransDate] ON Station.dbo.tbNurseLogBook ([TransDate] ASC)"));
        // Taken after the extra index exists, so a rebuild that drops it makes the state differ.
        const QString before = repairState();
        auto w = adminWindow();
        // Cleared after the window is built, so only the click's dialogs are counted.
        fx->dialogs.shown.clear();
        // Exactly one answer is queued. None left afterwards means the button asked exactly once.
        fx->dialogs.queue(yes ? platform::Answer::Yes : platform::Answer::No);
        child<QPushButton>(w.get(), button)->click();
        QCOMPARE(fx->dialogs.answersLeft(), 0);
        const QStringList shown = fx->dialogs.texts();
        QCOMPARE(shown.size(), texts.size());
        // The first dialog is the question, and it offers Yes and No.
        QCOMPARE(fx->dialogs.shown.first().buttons, platform::Buttons::YesNo);
        // Each expected text becomes an anchored wildcard: '*' stands for any run of characters,
        // and the rest must match the shown text exactly.
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(texts.at(i), QRegularExpression::UnanchoredWildcardConversion)
                                        .prepend(u'^').append(u'$')).match(shown.at(i)).hasMatch(),
                     qPrintable(shown.at(i)));
        // Compares whether the state changed with the row's expectation, in both directions.
        QCOMPARE(repairState() != before, changed);
        // A rebuild must drop the index created above.
        if (changed)
            QVERIFY(!repairState().contains(QStringLiteral("tbNurseLogBook_byTransDate")));
    }

    // The administration workstation: the launcher opens this window unlocked and checks
    // chkAdminPC, which stores the setting again.
    void launcherStartsTheAdminWorkstation()
    {
        // Resets the launcher's start-up state, so this test's launcher runs its start-up again.
        resetLauncherStartupForTests();
        // Stored before the launcher is installed, which reads it at start-up.
        settings::write(settings::AdminPC, QStringLiteral("1"));
        installLauncher();
        // windows::get makes the launcher; the cast fails if something else is registered under
        // that name.
        auto *launcher = qobject_cast<frmLauncherBig *>(windows::get(QStringLiteral("frmLauncherBig")));
        QVERIFY(launcher);
        // The launcher's first tick is done once its timer stops, and that tick is what opens the
        // admin window.
        QTRY_VERIFY(!launcher->timer1()->isActive());
        auto *admin = qobject_cast<frmAdminTools *>(windows::existing(QStringLiteral("frmAdminTools")));
        QVERIFY(admin);
        QVERIFY(admin->isVisible());
        // Opened unlocked: the tabs show without a code being typed.
        QVERIFY(!child<QTabWidget>(admin, QStringLiteral("sstab2"))->isHidden());
        QVERIFY(child<QCheckBox>(admin, QStringLiteral("chkAdminPC"))->isChecked());
        // Checking chkAdminPC stores the setting again, and it still reads "1".
        QCOMPARE(settings::readText(settings::AdminPC), QStringLiteral("1"));

        // "Check Module File Exits" marks the launcher's buttons: no module is installed here.
        QPushButton *first = launcher->moduleButtons().first();
        // Before the check, the first module button has a white background.
        QCOMPARE(first->palette().color(QPalette::Button), QColor(Qt::white));
        child<QCheckBox>(admin, QStringLiteral("chkFileExists"))->click();
        // No module file exists in this site, so the button turns the launcher's missing colour.
        QCOMPARE(first->palette().color(QPalette::Button), frmLauncherBig::missingColour());
    }
};

// QTEST_MAIN runs the private slots in the order they are declared, with init before and cleanup
// after each test function and each data row.
QTEST_MAIN(tst_admintools)
#include "tst_admintools.moc"
