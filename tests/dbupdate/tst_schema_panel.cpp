// The schema-maintenance panel's wiring, with real widgets offscreen on a copy of the
// sample hospital: its controls and captions, the index-script library, the question
// before the history tables go, the copy driven by its button and tmrProcess, and its
// place in the database-update window.

#include "SchemaSiteFixture.h"

#include "app/WindowRegistry.h"
#include "config/CapturedLog.h"
#include "config/LogView.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "dbupdate/DbUpdateWindows.h"
#include "dbupdate/SchemaMaintenancePanel.h"
#include "dbupdate/frmUpdateDB.h"
#include "platform/ProgramFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

// Qt Test class run by QTEST_MAIN below. Each private slot is one test, run in declaration order
// after initTestCase. Each test builds its own SchemaSiteFixture and panel. m_settings stays alive
// for the whole run as the settings root.
class tst_schema_panel : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

    // Finds a descendant by object name (findChild searches recursively by default). A missing
    // control aborts the whole run with qFatal, so callers can use the pointer without a null
    // check, but a misnamed control ends every later test too.
    template <class T> static T *child(QWidget *w, const QString &name)
    {
        T *c = w->findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }

private Q_SLOTS:
    // The settings root must point at the temporary folder before any fixture or panel is built,
    // so settings written during the run land there. sampleSite() is called once, ahead of every
    // test that constructs a SchemaSiteFixture.
    void initTestCase()
    {
        settings::setSettingsRoot(m_settings.path());
        SchemaSiteFixture::sampleSite();
    }

    // Each row pairs an object name with its exact expected text, including ampersand mnemonics,
    // spacing and spelling, so a caption change must also be made here.
    void controlsAndCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const char *const rows[][2] = {
            {"cmdUpdate", "&Demographics"},
            {"cmdReCreateHistTables", "Re-Create &History Tables"},
            {"cmdUploadOccupation", "Upload &Occupation Codes"},
            {"cmdOtherUpdates_0", "Build File &MaxDiscount and TAT"},
            {"cmdOtherUpdates_1", "Add Build File &Revenue Fields"},
            {"cmdOtherUpdates_2", "Update Radioloy &Tables"},
            {"cmdOtherUpdates_3", "Update RadioloyRe&venues"},
            {"cmdPatientFiles", "&2. Create Patient_Files"},
            {"cmdUpdatePatient_Files", "&3. Copy data to  Patient_Files"},
            {"cmdPatientFilesYear", "Create e-Claims Patient_Files by &year"},
            {"lblPatientFilesDrive", "&1. patient_files db location:"},
            {"lblVerifyFolder", "verify that this folder exists"},
            {"lblRenameWhenDone", "Rename Patient_Data..tbDBImage, tbPatientDocs , tbPatientImage when done"},
            {"txtPatientFilesDrive", "D:\\DB\\"},
        };
        // The row tag is the object name, so a failing row names its control in the output.
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }

    // The widget is tried as a button, then a label, then a line edit. For any other class the
    // text stays empty and the comparison fails. The checks after the caption repeat on every row.
    void controlsAndCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        SchemaSiteFixture site;
        SchemaMaintenancePanel panel(site.env);
        QWidget *w = child<QWidget>(&panel, name);
        QString text;
        if (auto *b = qobject_cast<QPushButton *>(w))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->text();
        QCOMPARE(text, caption);
        QVERIFY(child<QPlainTextEdit>(&panel, QStringLiteral("txtExistingColumns")));
        // The timer is reached through tmrProcess() and must be idle at 5000 ms after
        // construction, so nothing is copied until the copy button is pressed.
        QCOMPARE(panel.tmrProcess()->objectName(), QStringLiteral("tmrProcess"));
        QCOMPARE(panel.tmrProcess()->interval(), 5000);
        QVERIFY(!panel.tmrProcess()->isActive());
    }

    void indexScriptsAppendEachClick()
    {
        SchemaSiteFixture site;
        SchemaMaintenancePanel panel(site.env);
        // Tab index 4 is the index-script tab. Switching to it is what fills Grid and txtSQL, so
        // the checks that follow depend on this call.
        auto *tabs = child<QTabWidget>(&panel, QStringLiteral("SSTab1"));
        auto *grid = child<QTableWidget>(&panel, QStringLiteral("Grid"));
        auto *sql = child<QPlainTextEdit>(&panel, QStringLiteral("txtSQL"));
        tabs->setCurrentIndex(4);
        // Six script rows, with row 1 the Inventory one. The instructions appear once after the
        // first visit.
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("Inventory"));
        QCOMPARE(sql->toPlainText().count(QStringLiteral(" For using NORVIX Official Indexes:")), 1);

        // Each click lands in the centre of row 1's cell, in viewport coordinates. Two clicks must
        // append the Inventory script twice rather than replace it, hence the counts of 2 for its
        // USE line and its index statement.
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 0)).center());
        QCOMPARE(sql->toPlainText().count(QStringLiteral(" USE INVENTORY\n")), 2);
        QCOMPARE(sql->toPlainText().count(QStringLiteral("CREATE CLUSTERED INDEX [by_TransDate] ON [dbo].[tbInvStockCard]")), 2);

        // Leaving and coming back keeps the rows and shows the instructions again.
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(4);
        // The second visit keeps six rows rather than adding six more, while the instructions are
        // appended a second time.
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(sql->toPlainText().count(QStringLiteral(" For using NORVIX Official Indexes:")), 2);
        QCOMPARE(site.count(QStringLiteral("Patient_DATA..tbPatientImage")), 4500);   // nothing was run
    }

    // The instructions are long lines: the box wraps them at its width, so that none is cut
    // at the right (a copied script keeps its own lines).
    void indexInstructionsAreWhole()
    {
        SchemaSiteFixture site;
        SchemaMaintenancePanel panel(site.env);
        // A fixed size and a shown window give the text box a real width to wrap against. Without
        // show() no layout takes place.
        panel.resize(900, 560);
        panel.show();
        child<QTabWidget>(&panel, QStringLiteral("SSTab1"))->setCurrentIndex(4);
        auto *sql = child<QPlainTextEdit>(&panel, QStringLiteral("txtSQL"));
        QVERIFY(sql->toPlainText().contains(QStringLiteral("run it at a time when the database is not ")));
        // The box lays its lines out once the events settle.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // A horizontal scroll bar maximum of 0 means no laid-out line is wider than the viewport.
        // QTRY polls until that holds or the 20 s run out.
        QTRY_COMPARE_WITH_TIMEOUT(sql->horizontalScrollBar()->maximum(), 0, 20000);   // slow under a loaded CI
        QCOMPARE(sql->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // WrapAtWordBoundaryOrAnywhere also breaks a single word that is longer than the width,
        // which wrapping at word boundaries alone would leave overhanging.
        QCOMPARE(sql->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // Each row gives the answer queued for the question and how many rows tbhisMaster must hold
    // afterwards: No leaves its 2 rows, Yes leaves it empty.
    void historyTablesAskFirst_data()
    {
        QTest::addColumn<platform::Answer>("answer");
        QTest::addColumn<int>("historyRows");
        QTest::newRow("No changes nothing") << platform::Answer::No << 2;
        QTest::newRow("Yes drops the rows") << platform::Answer::Yes << 0;
    }

    void historyTablesAskFirst()
    {
        QFETCH(platform::Answer, answer);
        QFETCH(int, historyRows);
        SchemaSiteFixture site;
        // Column list read before the panel exists, for comparison after a No.
        const QStringList columns = site.columns(QStringLiteral("patient_data..tbhisPatient"));
        SchemaMaintenancePanel panel(site.env);
        // The answer is queued before the click because the question is asked inside click().
        // Exactly one dialog, a Yes/No one, must be shown.
        site.dialogs.queue(answer);
        child<QPushButton>(&panel, QStringLiteral("cmdReCreateHistTables"))->click();
        QCOMPARE(site.dialogs.shown.size(), 1);
        QCOMPARE(site.dialogs.shown.first().buttons, platform::Buttons::YesNo);
        QVERIFY(site.dialogs.shown.first().text.endsWith(QStringLiteral("and every row in them, and creates them again empty. Go on?")));
        QCOMPARE(site.count(QStringLiteral("patient_data..tbhisMaster")), historyRows);
        // On No, nothing may reach the site log, the history table keeps its columns and the
        // output box stays empty. On Yes, the re-created tbhisPatient must carry EditNum.
        if (answer == platform::Answer::No) {
            QCOMPARE(site.log, QStringList());
            QCOMPARE(site.columns(QStringLiteral("patient_data..tbhisPatient")), columns);
            QCOMPARE(child<QPlainTextEdit>(&panel, QStringLiteral("txtExistingColumns"))->toPlainText(), QString());
        } else {
            QVERIFY(site.columns(QStringLiteral("patient_data..tbhisPatient")).contains(QStringLiteral("EditNum")));
        }
    }

    void occupationButtonReadsTheProgramFolder()
    {
        SchemaSiteFixture site;
        // The panel reads OccupationCodes.txt from the program folder, so the folder is pointed at
        // the site first.
        platform::setProgramFolder(site.folder());
        QFile f(site.folder() + QStringLiteral("/OccupationCodes.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two CR LF lines, each a five-character code followed by its description, as the expected
        // output splits them.
        f.write("Z0100Welder\r\nZ0101Baker\r\n");
        f.close();
        SchemaMaintenancePanel panel(site.env);
        child<QPushButton>(&panel, QStringLiteral("cmdUploadOccupation"))->click();
        // The program folder is cleared straight after the click, before any check can return
        // early, so later tests see the application folder again.
        platform::setProgramFolder(QString());
        // The codes are listed in reverse file order, Z0101 before Z0100, each as code, space,
        // description.
        QCOMPARE(child<QPlainTextEdit>(&panel, QStringLiteral("txtExistingColumns"))->toPlainText(),
                 QStringLiteral("Adding...Z0101 Baker\nAdding...Z0100 Welder\n"));
        // Both codes must land in build_file..tbCoOccupation.
        QCOMPARE(site.local.scalar(QStringLiteral("SELECT count(*) FROM build_file..tbCoOccupation WHERE Code IN ('Z0100', 'Z0101')")).toInt(), 2);
    }

    // The button starts the copy at once and the timer goes on with it until all three
    // tables are complete; a second press pauses it.
    void copyButtonAndTimer()
    {
        SchemaSiteFixture site;
        SchemaMaintenancePanel panel(site.env);
        auto *button = child<QPushButton>(&panel, QStringLiteral("cmdUpdatePatient_Files"));
        // The first press copies one batch at once and starts the timer. 2000 of the 4500 source
        // images is 44.4%, the figure in the log line.
        button->click();
        QVERIFY(panel.tmrProcess()->isActive());
        QVERIFY(site.log.contains(QStringLiteral("After Patient_Files tbPatientImage:2000    44.4%")));
        // The second press stops the timer before any tick, so the count stays at the single batch
        // of 2000.
        button->click();
        QVERIFY(!panel.tmrProcess()->isActive());
        QCOMPARE(site.count(QStringLiteral("Patient_Files..tbPatientImage")), 2000);

        // A 1 ms interval lets the remaining batches run quickly. The wait ends when the copy
        // stops the timer itself, or after 20 s.
        panel.tmrProcess()->setInterval(1);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.tmrProcess()->isActive(), 20000);
        // 4500, 1200 and 600 are the counts the three tables must reach, and allComplete() must
        // agree with them.
        QCOMPARE(site.count(QStringLiteral("Patient_Files..tbPatientImage")), 4500);
        QCOMPARE(site.count(QStringLiteral("Patient_Files..tbPatientDocs")), 1200);
        QCOMPARE(site.count(QStringLiteral("Patient_Files..tbDBImage")), 600);
        QVERIFY(panel.copy().allComplete());
    }

    void folderIsCheckedBeforeTheDatabaseIsCreated()
    {
        SchemaSiteFixture site;
        SchemaMaintenancePanel panel(site.env);
        // A path ending in a separator, under the site folder, that does not exist.
        child<QLineEdit>(&panel, QStringLiteral("txtPatientFilesDrive"))->setText(site.folder() + QStringLiteral("/missing/"));
        // The create button must stop at one message naming the folder problem, and no statement
        // may reach the site log.
        child<QPushButton>(&panel, QStringLiteral("cmdPatientFiles"))->click();
        QCOMPARE(site.dialogs.shown.size(), 1);
        QVERIFY(site.dialogs.shown.first().text.contains(QStringLiteral("does not exist or is not a folder")));
        QCOMPARE(site.log, QStringList());
    }

    // The panel is the second tab of the database-update window; the first keeps the
    // script-store controls as they were.
    void shownInTheDatabaseUpdateWindow()
    {
        SchemaSiteFixture site;
        CapturedLog log;
        // The log view provider returns the captured log, so window output can be read from
        // log.content.
        setLogViewProvider([&log] { return &log; });
        // Everything the window reads globally is set before it is built: shared state, program
        // folder, the fixture's dialogs, the saved server and the AutoUpdate setting.
        shared::resetSharedStateForTests();
        platform::setProgramFolder(site.folder());
        platform::setDialogs(&site.dialogs);
        // The saved server string points the embedded engine at the site folder, with Build_File
        // as the database.
        SaveDBServer(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=Build_File").arg(site.folder()));
        settings::write(settings::AutoUpdate, QStringLiteral("0"));
        installDbUpdateWindows();
        {
            // The block makes the window and its panel be destroyed before the global state is
            // reset below.
            frmUpdateDB w;
            auto *tabs = child<QTabWidget>(&w, QStringLiteral("tabUpdateDB"));
            // Two tabs. Index 1, titled Schema Maintenance, holds the panel. Index 0 still holds
            // lstUpdateView_0 and cmdConnectDB.
            QCOMPARE(tabs->count(), 2);
            QCOMPARE(tabs->tabText(1), QStringLiteral("Schema Maintenance"));
            QVERIFY(qobject_cast<SchemaMaintenancePanel *>(tabs->widget(1)));
            QVERIFY(tabs->widget(0)->isAncestorOf(child<QWidget>(&w, QStringLiteral("lstUpdateView_0"))));
            QVERIFY(tabs->widget(0)->isAncestorOf(child<QWidget>(&w, QStringLiteral("cmdConnectDB"))));
            // The panel works on the window's shared connection.
            child<QPushButton>(&w, QStringLiteral("cmdUpdatePatient_Files"))->click();
            // The same log line as in copyButtonAndTimer, read here from the captured log, shows
            // the first batch ran through the window.
            QVERIFY(log.content.contains(QStringLiteral("After Patient_Files tbPatientImage:2000    44.4%")));
            // The second press stops the timer before the window goes out of scope.
            child<QPushButton>(&w, QStringLiteral("cmdUpdatePatient_Files"))->click();
        }
        // A frmLog window registered during the run is deleted so it does not outlive the test.
        if (QWidget *logWindow = windows::existing(QStringLiteral("frmLog")))
            delete logWindow;
        // Global state is put back to its defaults so later tests start clean.
        shared::resetSharedStateForTests();
        platform::setDialogs(nullptr);
        platform::setProgramFolder(QString());
        setLogViewProvider(nullptr);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(tst_schema_panel)
#include "tst_schema_panel.moc"
