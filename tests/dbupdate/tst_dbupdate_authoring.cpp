/*
 * Tests writing, correcting, storing and exporting update scripts: DoUpdate and UpdateDB are
 * driven directly on a DbUpdateFixture, their windows frmDoUpdate and frmUpdateDB through named
 * controls, and the export through its headless command. init builds a new fixture for every test
 * and points the program at it. cleanup deletes any update windows left open, then uninstalls the
 * site and drops the fixture, so no test sees another's stores. Settings, the log view and window
 * registration are set once per run, and m_log collects logged text, cleared per test. Stored
 * scripts hold grave accents where single quotes were typed, and export tests replay their files
 * through the real executable named by NORVIX_STUDIO.
 */
#include "ProgramSite.h"
#include "config/CapturedLog.h"

#include "app/WindowRegistry.h"
#include "config/LogView.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "dbupdate/DbUpdateCommands.h"
#include "dbupdate/DbUpdateWindows.h"
#include "dbupdate/DoUpdate.h"
#include "dbupdate/UpdateDB.h"
#include "dbupdate/frmDoUpdate.h"
#include "dbupdate/frmUpdateDB.h"
#include "db/FieldText.h"
#include "db/SqlTool.h"
#include "platform/ProgramFolder.h"
#include "update/ComponentList.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

namespace {

// The statements of an insert-script file, cut at GO lines as `sql --file` cuts them.
QStringList statementsOf(const QString &text)
{
    // splitBatches drops blank batches, so the size of the list is the number of statements.
    return db::splitBatches(text);
}

QString readUtf8(const QString &path)
{
    QFile f(path);
    // A missing file gives a marker text instead of an empty string, so a failed comparison shows
    // which path was missing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing %1>").arg(path);
}

int count(db::Connection &c, const QString &table, const QString &where = QStringLiteral("1=1"))
{
    // Both table and where are pasted into the SQL text.
    return c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

const QString LocalTable = QStringLiteral("Build_File.dbo.DBUpdates");
const QString ServerTable = QStringLiteral("Updates.dbo.DBUpdates");

} // namespace

// Writing, correcting, storing and exporting scripts, and the store-maintenance buttons.
class tst_dbupdate_authoring : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    // Rebuilt in init and reset in cleanup, so every test gets fresh temporary folders and
    // connections.
    std::unique_ptr<DbUpdateFixture> fx;
    // Receives every log line through the provider set in initTestCase.
    CapturedLog m_log;

    // The update server's own Build_File with the full layout (the fixture keeps a short one).
    void fullServerBuildFile()
    {
        // Replaces the short table from the fixture with the layout that createUpdatesTables
        // makes.
        fx->server.execute(QStringLiteral("drop table Build_File.dbo.DBUpdates"));
        createUpdatesTables(fx->server, 0);
    }
    void addServerBuildFileScript(const QString &script, const QString &type = QStringLiteral("SCRIPT"))
    {
        // Version '1' and type SCRIPT by default; type lets a row be something other than a
        // script.
        fx->server.execute(QStringLiteral("INSERT INTO Build_File.dbo.DBUpdates (Version, DateTime, TYPE, Description, Script) "
                                          "VALUES ('1', getdate(), ?, 'x', ?)"),
                           {type, script});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Settings go to a folder that lasts for the whole run, and the update windows are
        // registered once for all tests.
        settings::setSettingsRoot(m_settings.path());
        setLogViewProvider([this] { return &m_log; });
        installDbUpdateWindows();
    }
    void cleanupTestCase() { setLogViewProvider(nullptr); }

    void init()
    {
        fx = std::make_unique<DbUpdateFixture>();
        installProgramSite(*fx);
        m_log.content.clear();
    }

    void cleanup()
    {
        // Windows left open by a test are deleted before the site is uninstalled, so none of them
        // outlives the fixture whose connections it used.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmDoUpdate *>(w) || qobject_cast<frmUpdateDB *>(w))
                delete w;
        uninstallProgramSite();
        fx.reset();
    }

    // A new script goes to the server store once; the comparison is exact, so a text that
    // differs in blanks or letter case is another script.
    void newServerScriptStoredOnce_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("rows");
        // Only the identical text counts as the same script and stays a single row.
        QTest::newRow("same text") << QStringLiteral("UPDATE t SET a = 'x'") << 1;
        QTest::newRow("trailing blank") << QStringLiteral("UPDATE t SET a = 'x' ") << 2;
        QTest::newRow("letter case") << QStringLiteral("update t SET a = 'x'") << 2;
    }
    void newServerScriptStoredOnce()
    {
        QFETCH(QString, second);
        QFETCH(int, rows);
        // Saves the fixed text and then the row's second text, each from a new DoUpdate so that no
        // state carries over between the two saves.
        for (const QString &text : {QStringLiteral("UPDATE t SET a = 'x'"), second}) {
            DoUpdate w(fx->env);
            w.fields.version = QStringLiteral("8.2");
            w.fields.description = QStringLiteral("O'Brien's fix");
            w.fields.script = text;
            // Mode 0 of cmdSaveUpdate saves to the server store, as the server row count below
            // shows.
            QVERIFY(w.cmdSaveUpdate(0));
        }
        QCOMPARE(count(fx->server, ServerTable), rows);
        // "already exists" is logged only when the second text is identical to the first.
        QCOMPARE(fx->logged(QStringLiteral("already exists ")).size(), rows == 1 ? 1 : 0);
        // Single quotes in Script are stored as grave accents, while Description keeps its
        // apostrophes as typed.
        QCOMPARE(fx->server.scalar(QStringLiteral("SELECT Script FROM Updates.dbo.DBUpdates WHERE ID = 1")).toString(),
                 QStringLiteral("UPDATE t SET a = `x`"));
        QCOMPARE(fx->server.scalar(QStringLiteral("SELECT Description FROM Updates.dbo.DBUpdates WHERE ID = 1")).toString(),
                 QStringLiteral("O'Brien's fix"));
    }

    // A fetched script saved again over its local copy keeps whether it ran and succeeded.
    void localSaveKeepsStatus_data()
    {
        QTest::addColumn<QVariant>("runStatus");
        QTest::addColumn<QVariant>("success");
        QTest::newRow("run and successful") << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("1"));
        QTest::newRow("started only") << QVariant(QStringLiteral("1")) << QVariant();
        QTest::newRow("pending") << QVariant() << QVariant();
    }
    void localSaveKeepsStatus()
    {
        QFETCH(QVariant, runStatus);
        QFETCH(QVariant, success);
        // The local copy of version 12 starts with the row's run state, which may be NULL.
        fx->addLocalScript(QStringLiteral("12"), QStringLiteral("SELECT 1"), runStatus, success);
        DoUpdate w(fx->env);
        w.fields.id = QStringLiteral("12");
        w.fields.script = QStringLiteral("SELECT 'corrected'");
        // Mode 1 saves to the local store, over the existing copy rather than as a new row.
        QVERIFY(w.cmdSaveUpdate(1));
        QCOMPARE(count(fx->local, LocalTable), 1);
        QCOMPARE(fx->localStatus(QStringLiteral("12"), "Script").toString(), QStringLiteral("SELECT `corrected`"));
        // A NULL RunStatus stays NULL instead of becoming empty or zero.
        QCOMPARE(fx->localStatus(QStringLiteral("12"), "RunStatus"), runStatus.isNull() ? QVariant() : runStatus);
        QCOMPARE(fx->localStatus(QStringLiteral("12"), "Success").isNull(), success.isNull());
        // The save first fetches the update, which logs "Getting update: 12" exactly once.
        QCOMPARE(fx->logged(QStringLiteral("Getting update: 12 ")).size(), 1);
    }

    // "Save Update (local)" of a new script or of a local row opened in the window: stored
    // under the version the window shows, which no other local script may have.
    void localSaveUnderTheShownVersion_data()
    {
        QTest::addColumn<QString>("opened");     // version of the local row loaded first; empty: a new script
        QTest::addColumn<QString>("version");    // txtVer when saved
        QTest::addColumn<QString>("refusal");    // the message; empty when stored
        QTest::addColumn<QStringList>("versions");
        const QString taken = QStringLiteral("Version %1 is already used by another script of the local store (ID %2): "
                                             "give this script another version.");
        QTest::newRow("new script") << "" << "12" << "" << QStringList{"10", "11", "12"};
        // The refusal names the other row's ID: the rows for 10 and 11 are inserted first, so they
        // get IDs 1 and 2.
        QTest::newRow("new script, version of another") << "" << "11" << taken.arg("11", "2") << QStringList{"10", "11"};
        QTest::newRow("new script, no version")
            << "" << " " << "The script has no version: type its number in the version box before saving it in the local store."
            << QStringList{"10", "11"};
        QTest::newRow("opened row, its own version") << "11" << "11" << "" << QStringList{"10", "11"};
        // An opened row saved under a new version moves to it, so 11 disappears and 13 appears.
        QTest::newRow("opened row, a new version") << "11" << "13" << "" << QStringList{"10", "13"};
        QTest::newRow("opened row, version of another") << "11" << "10" << taken.arg("10", "1") << QStringList{"10", "11"};
    }
    void localSaveUnderTheShownVersion()
    {
        QFETCH(QString, opened);
        QFETCH(QString, version);
        QFETCH(QString, refusal);
        QFETCH(QStringList, versions);
        // Version 10 has run and succeeded; version 11 has only RunStatus set.
        fx->addLocalScript(QStringLiteral("10"), QStringLiteral("SELECT 10"), QStringLiteral("1"), QStringLiteral("1"));
        const qint64 eleven = fx->addLocalScript(QStringLiteral("11"), QStringLiteral("SELECT 11"), QStringLiteral("1"));
        DoUpdate w(fx->env);
        if (!opened.isEmpty()) {
            w.fields.id = QString::number(eleven);
            // With a row opened, the save works on that row instead of adding a new one.
            QVERIFY(w.LoadUpdate(QStringLiteral("ID"), 0));
        }
        w.fields.version = version;
        w.fields.script = QStringLiteral("SELECT 'saved'");
        // cmdSaveUpdate returns false on refusal, and the refusal is the only dialog text shown.
        QCOMPARE(w.cmdSaveUpdate(1), refusal.isEmpty());
        QCOMPARE(fx->dialogs.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        QStringList stored;
        for (const db::Row &r : fx->local.query(QStringLiteral("SELECT Version FROM Build_File.dbo.DBUpdates ORDER BY Version")).rows)
            stored.append(r.value(0).toString());
        // Sorted by Version as text; every expected list here is in that order.
        QCOMPARE(stored, versions);
        if (refusal.isEmpty()) {
            QCOMPARE(fx->localStatus(version.trimmed(), "Script").toString(), QStringLiteral("SELECT `saved`"));
            // An opened row keeps whether it ran; a new one is pending.
            QCOMPARE(fx->localStatus(version.trimmed(), "RunStatus").isNull(), opened.isEmpty());
        }
    }

    // In the window: "Save Update (local)" of a new script stores the proposed version and the
    // local list shows the row without a refresh.
    void localSaveFromTheWindowIsListed()
    {
        // With nine rows in the server's Build_File the window proposes version 10, just as
        // viewModes gets 3 from two rows.
        for (int i = 0; i < 9; ++i)
            fx->server.execute(QStringLiteral("INSERT INTO Build_File.dbo.DBUpdates (Version) VALUES ('x')"));
        // The window reaches the update server through this shared connection, which has to be
        // open before the window is fetched.
        QVERIFY(connectUpdateServer(UpdateServerConn(), fx->serverHost(), {}));
        auto *db = qobject_cast<frmUpdateDB *>(windows::get(QStringLiteral("frmUpdateDB")));
        QVERIFY(db);
        auto *grid = child<QTableView>(db, "lstUpdateView_0");
        QCOMPARE(grid->model()->rowCount(), 0);
        child<QPushButton>(db, "cmdAddUpdate")->click();
        frmDoUpdate *w = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<frmDoUpdate *>(top); candidate && candidate->isVisible())
                w = candidate;
        QVERIFY(w);
        QCOMPARE(child<QLineEdit>(w, "txtVer")->text(), QStringLiteral("10"));
        child<QPlainTextEdit>(w, "txtScript")->setPlainText(QStringLiteral("SELECT 'new'\nGO\n"));
        child<QPushButton>(w, "cmdSaveUpdate_1")->click();
        // The LF-only text in the box is stored with CR LF line ends and with grave accents for
        // quotes.
        QCOMPARE(fx->localStatus(QStringLiteral("10"), "Script").toString(), QStringLiteral("SELECT `new`\r\nGO\r\n"));
        // The grid gains the new row without a refresh, and column 1 holds its version.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("10"));
    }

    // "Clean" and "'' to '" on the script box, as the author sees it (line feeds only).
    void editButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("clean: blanks, line break, statement, blanks")
            << "cmdClean" << "   \nSELECT * FROM tbHospitalInfo   " << "SELECT * FROM tbHospitalInfo\nGO\n";
        QTest::newRow("clean: already ends in GO") << "cmdClean" << "  \nSELECT 1\nGO\n  " << "SELECT 1\nGO\n";
        QTest::newRow("clean: ends in a line break") << "cmdClean" << "SELECT 1\n" << "SELECT 1\nGO\n";
        // A trailing tab is not trimmed; only the spaces and line breaks in the rows above are.
        QTest::newRow("clean: a tab at the end stays") << "cmdClean" << "SELECT 1\t" << "SELECT 1\t\nGO\n";
        QTest::newRow("quotes: four become two") << "cmdReplaceQuote" << "''''" << "''";
        // Each pair of quotes becomes one, read left to right: "'''" gives "''", and the lone
        // opening quote stays.
        QTest::newRow("quotes: a single one stays") << "cmdReplaceQuote" << "SELECT 'a''b'''" << "SELECT 'a'b''";
    }
    void editButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, before);
        QFETCH(QString, after);
        DoUpdate worker(fx->env);
        frmDoUpdate w(worker);
        child<QPlainTextEdit>(&w, "txtScript")->setPlainText(before);
        child<QPushButton>(&w, qPrintable(button))->click();
        QCOMPARE(child<QPlainTextEdit>(&w, "txtScript")->toPlainText(), after);
    }

    // Delete asks once about the current row only; No keeps the store as it is.
    void deleteAsksOnce_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void deleteAsksOnce()
    {
        QFETCH(bool, yes);
        fx->addLocalScript(QStringLiteral("1"), QStringLiteral("SELECT 1"));
        const qint64 second = fx->addLocalScript(QStringLiteral("2"), QStringLiteral("SELECT 2"));
        fx->addLocalScript(QStringLiteral("3"), QStringLiteral("SELECT 3"));
        UpdateDB job(fx->env);
        // ListUpdates(0) fills grid[0] from the local store, and the deleteRow below indexes into
        // it.
        job.ListUpdates(0);
        fx->dialogs.queue(yes ? platform::Answer::Yes : platform::Answer::No);
        // Row 1 of grid 0 is version 2. deleteRow returns whether it deleted, which follows the
        // queued answer.
        QCOMPARE(job.deleteRow(0, 1), yes);
        // The question names the row's ID, and only one question is asked, whatever the answer.
        QCOMPARE(fx->dialogs.texts(), QStringList{QStringLiteral("delete?%1").arg(second)});
        QCOMPARE(count(fx->local, LocalTable), yes ? 2 : 3);
        QCOMPARE(count(fx->local, LocalTable, QStringLiteral("Version = '2'")), yes ? 0 : 1);
        // The grid drops the deleted row as well, so it matches the store.
        QCOMPARE(job.grid[0].rowCount(), yes ? 2 : 3);
    }

    // The scripts that a batch splitter would cut apart if their literals held lines: GO lines,
    // a line ending in "go", quotes as accents, CR LF and a lone LF, the escape characters.
    static QList<UpdateFields> awkwardScripts()
    {
        UpdateFields a;
        a.version = QStringLiteral("21");
        // The literals contain GO lines and a line ending in "go", which would cut the statement
        // if the export left line breaks inside its literals.
        a.script = QStringLiteral("UPDATE tbX SET name = `O``Hara`\r\nGO\r\nSELECT 1 -- the logo\r\ngo\r\n");
        a.description = QStringLiteral("it's\r\nGO\r\ntwo lines");
        a.by = QStringLiteral("D'Arcy");
        UpdateFields b;
        b.version = QStringLiteral("22");
        b.type = QStringLiteral("DLLOCX");
        b.module = QStringLiteral("x.ocx");
        // Holds the ~ markers and ^ and other characters, besides a lone CR before the last GO, to
        // check that literal text survives the export's escaping.
        b.script = QStringLiteral("SELECT `~r^n|{}#!$~~`\nGO\n\rGO");
        UpdateFields c;
        c.version = QStringLiteral("23");
        c.script = QStringLiteral("CREATE TABLE tbY (a int)");
        return {a, b, c};
    }

    // Runs `file` through the real `norvix-studio sql --file` into an empty store and reads
    // the rows back.
    static db::ResultSet replayed(const QString &file)
    {
        const QString program = qEnvironmentVariable("NORVIX_STUDIO");
        QTemporaryDir empty;
        // An empty file is an empty database that the connection below can open.
        QFile(empty.path() + QStringLiteral("/build_file.sqlite")).open(QIODevice::WriteOnly);
        const QString cs = QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Build_File").arg(empty.path());
        db::Connection replay;
        replay.open(cs);
        // Gives the replay store the full DBUpdates layout, so every exported column has a place.
        createUpdatesTables(replay, 0);
        QProcess p;
        p.start(program, {QStringLiteral("sql"), QStringLiteral("--connect"), cs, QStringLiteral("--file"), file});
        // A failed run only warns, with its stderr. The row comparison that follows then fails and
        // shows what was missing.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning("sql --file: %s", p.readAllStandardError().constData());
        return replay.query(QStringLiteral("SELECT Version, TYPE, Module, Description, Script, [BY], RunStatus, Success "
                                           "FROM Build_File.dbo.DBUpdates ORDER BY ID"));
    }

    static void compareColumns(const db::Row &row, const UpdateFields &f)
    {
        // The first six selected columns line up with these fields, in the same order.
        const QStringList expected{f.version, f.type, f.module, f.description, f.script, f.by};
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(db::fieldText(row.value(c)), expected.at(c));
        QVERIFY(row.value(6).isNull());   // pending on the site that replays it
        QVERIFY(row.value(7).isNull());
    }

    // Both files of an export, and the per-script file, replayed through the real `sql --file`
    // into an empty store give back every script column by column, byte for byte.
    void exportReplaysIntoAnEmptyStore()
    {
        if (qEnvironmentVariableIsEmpty("NORVIX_STUDIO"))
            QSKIP("NORVIX_STUDIO does not name the norvix-studio executable");
        const QList<UpdateFields> scripts = awkwardScripts();
        for (const UpdateFields &f : scripts)
            fx->local.execute(QStringLiteral("INSERT INTO Build_File.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, "
                                             "Script, [BY], RunStatus, Success) VALUES (?, getdate(), ?, ?, ?, ?, ?, '1', '1')"),
                              {f.version, f.type, f.module, f.description, f.script, f.by});
        UpdateDB job(fx->env);
        // With this filter set, the three rows that have run are listed; the grid check below
        // confirms it.
        job.filters.executed = true;
        job.ListUpdates(0);
        QCOMPARE(job.grid[0].rowCount(), 3);
        // Exports grid 0 into the site folder, writing ALLScripts.txt, ALLScriptsInsert.txt and
        // the updatescripts folder.
        const ExportResult result = job.exportGrid(0, fx->siteFolder());
        QVERIFY(result.ok);
        QCOMPARE(result.exported, 3);
        QVERIFY(QFileInfo(fx->siteFolder() + QStringLiteral("/updatescripts")).isDir());
        QString all;
        for (const UpdateFields &f : scripts)
            all += f.script + QStringLiteral("\r\nGO\r\n\r\n");
        QCOMPARE(readUtf8(fx->siteFolder() + QStringLiteral("/ALLScripts.txt")), all);

        const db::ResultSet rows = replayed(fx->siteFolder() + QStringLiteral("/ALLScriptsInsert.txt"));
        QCOMPARE(rows.rows.size(), scripts.size());
        for (int i = 0; i < scripts.size(); ++i)
            compareColumns(rows.rows.at(i), scripts.at(i));

        // "Generate Insert scripts": updatescripts\<id>.txt replays the same way.
        DoUpdate w(fx->env);
        w.fields = scripts.first();
        w.fields.id = QStringLiteral("21");
        // Mode 2 writes updatescripts/21.txt, relying on the folder the export above created.
        QVERIFY(w.cmdSaveUpdate(2));
        const db::ResultSet one = replayed(fx->siteFolder() + QStringLiteral("/updatescripts/21.txt"));
        QCOMPARE(one.rows.size(), 1);
        compareColumns(one.rows.first(), scripts.first());
    }

    // A stop keeps what was exported so far; each export replaces the files of the one before.
    void exportStopsAndReplaces()
    {
        for (int i = 1; i <= 3; ++i)
            fx->addLocalScript(QString::number(i), QStringLiteral("SELECT %1").arg(i));
        UpdateDB *stopping = nullptr;
        // A copy of the fixture's environment whose yield is replaced to press Stop.
        DbUpdateEnv env = fx->env;
        // During the first export stopping is null and yield does nothing. Once stopping is set,
        // the first yield asks the job to stop.
        env.yield = [&stopping] {
            if (stopping)
                stopping->StopRequested = true;   // Stop pressed while the first row yields
        };
        UpdateDB job(env);
        job.ListUpdates(0);
        const QString inserts = fx->siteFolder() + QStringLiteral("/ALLScriptsInsert.txt");
        // With no folder given, the export writes into the program folder, which
        // installProgramSite set to the site folder.
        QVERIFY(job.exportGrid(0).ok);   // into the program folder
        QCOMPARE(statementsOf(readUtf8(inserts)).size(), 3);
        stopping = &job;
        const ExportResult result = job.exportGrid(0);
        QVERIFY(result.ok);
        QVERIFY(result.stopped);
        // Only the row that was being written when Stop came in is exported.
        QCOMPARE(result.exported, 1);
        // The second export replaces the file, so it now holds one statement instead of three.
        QCOMPARE(statementsOf(readUtf8(inserts)).size(), 1);
    }

    // "Save Text File" and "Generate Insert scripts" from the window, and the file names that
    // a version number must not turn into.
    void insertScriptFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain number") << "31" << true << QString();
        // Without the updatescripts folder the save fails with "Path not found" and writes
        // nothing.
        QTest::newRow("no updatescripts folder") << "31" << false << "Path not found: ";
        // Parent-folder parts in the ID, with either slash, are refused before anything is
        // written.
        QTest::newRow("parent folder") << "../31" << true << "Bad file name: ../31.txt";
        QTest::newRow("backslash") << "..\\31" << true << "Bad file name: ..\\31.txt";
        QTest::newRow("dot dot") << ".." << true << "Bad file name: ...txt";
    }
    void insertScriptFile()
    {
        QFETCH(QString, id);
        QFETCH(bool, folder);
        QFETCH(QString, logged);
        if (folder)
            QDir(fx->siteFolder()).mkpath(QStringLiteral("updatescripts"));
        // WA_DeleteOnClose makes a successful save delete the window, which the QPointer below
        // observes as null.
        auto *w = new frmDoUpdate(frmDoUpdate::sharedWorker());
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmDoUpdate> alive(w);
        w->show();
        // The file name comes from txtUpdateID, while the Version in the statement comes from
        // txtVer.
        child<QLineEdit>(w, "txtUpdateID")->setText(id);
        child<QLineEdit>(w, "txtVer")->setText(QStringLiteral("31"));
        child<QLineEdit>(w, "txtDesc")->setText(QStringLiteral("Bob's change"));
        child<QPlainTextEdit>(w, "txtScript")->setPlainText(QStringLiteral("SELECT 'a'\nGO\n"));
        // Button 2 writes both the per-script file and ALLScriptsInsert.txt.
        child<QPushButton>(w, "cmdSaveUpdate_2")->click();
        const QString file = fx->siteFolder() + QStringLiteral("/updatescripts/31.txt");
        if (logged.isEmpty()) {
            QTRY_VERIFY(alive.isNull());   // a save closes the window
            // CR LF in the script becomes ~r~n inside the literal and is turned back by REPLACE
            // with CHAR(13) and CHAR(10). The description's apostrophe is doubled, and [BY] is
            // empty.
            const QString statement =
                QStringLiteral("Insert into Build_File.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,Script,[BY])  VALUES "
                               "('31',getdate(),'SCRIPT', '','Bob''s change',"
                               "REPLACE(REPLACE('SELECT `a`~r~nGO~r~n', '~r', CHAR(13)), '~n', CHAR(10)),'')\r\nGO\r\n");
            QCOMPARE(readUtf8(file), statement);
            QCOMPARE(readUtf8(fx->siteFolder() + QStringLiteral("/ALLScriptsInsert.txt")), statement);
        } else {
            QVERIFY(alive);   // a failed save keeps the window open
            QVERIFY2(m_log.content.contains(logged), qPrintable(m_log.content));
            QVERIFY(!QFile::exists(file));
            QVERIFY(!QFile::exists(fx->siteFolder() + QStringLiteral("/31.txt")));
            QVERIFY(!QFile::exists(fx->siteFolder() + QStringLiteral("/ALLScriptsInsert.txt")));
        }
    }

    // Duplicate removal compares whole texts: "%" and "_" are characters, not wildcards.
    void duplicatesAreIdenticalTexts()
    {
        fullServerBuildFile();
        addServerBuildFileScript(QStringLiteral("UPDATE t SET p = `5%` WHERE c LIKE `a_`"));    // 1 stays
        addServerBuildFileScript(QStringLiteral("UPDATE t SET p = `50%` WHERE c LIKE `ab`"));   // 2 LIKE would match 1's pattern
        addServerBuildFileScript(QStringLiteral("UPDATE t SET p = `5%` WHERE c LIKE `a_`"));    // 3 identical to 1
        addServerBuildFileScript(QStringLiteral("update t SET p = `5%` WHERE c LIKE `a_`"));    // 4 letter case
        addServerBuildFileScript(QStringLiteral("UPDATE t SET p = `5%` WHERE c LIKE `a_`"), QStringLiteral("EXE"));   // 5 not a script
        addServerBuildFileScript(QStringLiteral("UPDATE t SET p = `5%` WHERE c LIKE `a_`"));    // 6 identical to 1
        UpdateDB job(fx->env);
        // deleteDuplicates reaches the server's Build_File through this host.
        job.updateServer = fx->serverHost();
        QStringList shown;
        // The callback receives the lines the job shows while it works.
        job.deleteDuplicates([&](const QString &s) { shown.append(s); });
        const db::ResultSet left = fx->server.query(QStringLiteral("SELECT ID FROM Build_File.dbo.DBUpdates ORDER BY ID"));
        QStringList ids;
        for (const db::Row &r : left.rows)
            ids.append(r.value(0).toString());
        // Rows 3 and 6 are removed as identical SCRIPT texts of row 1. Row 2 differs despite the
        // pattern, 4 differs in case, and 5 has another type.
        QCOMPARE(ids, (QStringList{"1", "2", "4", "5"}));
        // Shows two lines here, matching the two rows removed.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(fx->dialogs.texts(), QStringList{QStringLiteral("DONE")});
    }

    // A number that is not in the store leaves nothing of the script loaded before: it is not
    // stored, run, or shown under the new number.
    void loadOfAMissingRow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("by hand") << 0;
        QTest::newRow("running") << 1;
        QTest::newRow("fetching") << 3;
    }
    void loadOfAMissingRow()
    {
        QFETCH(int, mode);
        const qint64 id = fx->addServerScript(QStringLiteral("CREATE TABLE Build_File.dbo.tbLoaded (a int)"));
        DoUpdate w(fx->env);
        w.fields.id = QString::number(id);
        // Mode 1 of LoadUpdate reads from the server store, where the script was just added.
        QVERIFY(w.LoadUpdate(QStringLiteral("ID"), 1));
        QVERIFY(!w.fields.script.isEmpty());
        // The modes in the rows are the ones that would otherwise store or run what was loaded.
        w.Mode = mode;
        w.fields.id = QStringLiteral("999");
        QVERIFY(!w.LoadUpdate(QStringLiteral("ID"), 1));
        // The ID the user typed stays, while every loaded field is cleared and the type falls back
        // to SCRIPT.
        QCOMPARE(w.fields.id, QStringLiteral("999"));
        QVERIFY(w.fields.script.isEmpty());
        QVERIFY(w.fields.version.isEmpty());
        QVERIFY(w.fields.description.isEmpty());
        QCOMPARE(w.fields.type, QStringLiteral("SCRIPT"));
        QCOMPARE(fx->logged(QStringLiteral("ID 999 was not found in UPDATES.dbo.DBUpdates.")).size(), 1);
        // No local row and no "Executing" line show that the stale script was neither stored nor
        // run.
        QCOMPARE(count(fx->local, LocalTable), 0);
        QCOMPARE(fx->logged(QStringLiteral("Executing")).size(), 0);
    }

    // By hand the window empties its fields and says so in a message box.
    void refreshOfAMissingRowInTheWindow()
    {
        const qint64 id = fx->addServerScript(QStringLiteral("SELECT 1"));
        QVERIFY(connectUpdateServer(UpdateServerConn(), fx->serverHost(), {}));
        // Opens the window in fix mode on the server script, which it loads at once.
        frmDoUpdate *w = frmDoUpdate::openFixWindow(QStringLiteral("fix"), QString::number(id));
        QCOMPARE(child<QPlainTextEdit>(w, "txtScript")->toPlainText(), QStringLiteral("SELECT 1"));
        child<QLineEdit>(w, "txtUpdateID")->setText(QStringLiteral("77"));
        // Return in the ID box reloads the fields from the typed ID.
        QTest::keyClick(child<QLineEdit>(w, "txtUpdateID"), Qt::Key_Return);
        QCOMPARE(child<QPlainTextEdit>(w, "txtScript")->toPlainText(), QString());
        QCOMPARE(child<QLineEdit>(w, "txtVer")->text(), QString());
        // By hand, the not-found message goes to a dialog as well as the log.
        QCOMPARE(fx->dialogs.texts(), QStringList{QStringLiteral("ID 77 was not found in UPDATES.dbo.DBUpdates.")});
    }

    // The three arrangements of the script window.
    void viewModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("serverSave");
        QTest::addColumn<bool>("idEnabled");
        QTest::addColumn<bool>("scriptReadOnly");
        QTest::addColumn<QString>("version");
        // Only mode 0 proposes a version: 3, one past the two rows inserted below.
        QTest::newRow("0 new") << 0 << true << false << false << "3";
        QTest::newRow("1 stored") << 1 << false << false << true << "";
        QTest::newRow("2 fix") << 2 << true << true << false << "";
    }
    void viewModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, serverSave);
        QFETCH(bool, idEnabled);
        QFETCH(bool, scriptReadOnly);
        QFETCH(QString, version);
        fx->server.execute(QStringLiteral("INSERT INTO Build_File.dbo.DBUpdates (Version) VALUES ('1')"));
        fx->server.execute(QStringLiteral("INSERT INTO Build_File.dbo.DBUpdates (Version) VALUES ('2')"));
        DoUpdate worker(fx->env);
        frmDoUpdate w(worker);
        w.SetViewMode(mode);
        // The window is never shown, so isVisible would be false for every control; isHidden reads
        // what SetViewMode set.
        QCOMPARE(!child<QPushButton>(&w, "cmdSaveUpdate_0")->isHidden(), serverSave);
        QCOMPARE(child<QLineEdit>(&w, "txtUpdateID")->isEnabled(), idEnabled);
        QCOMPARE(child<QPlainTextEdit>(&w, "txtScript")->isReadOnly(), scriptReadOnly);
        QCOMPARE(child<QLineEdit>(&w, "txtVer")->text(), version);
        QCOMPARE(child<QPushButton>(&w, "cmdRunUpdate_0")->isHidden(), mode == 0);
        QCOMPARE(child<QLabel>(&w, "lblINFO")->isHidden(), mode == 0);
    }

    // "..." beside the module: the component list for "DLLOCX", nothing for "SCRIPT".
    void moduleLists()
    {
        DoUpdate worker(fx->env);
        frmDoUpdate w(worker);
        // Shown so the list's position can be compared with the button's.
        w.show();
        auto *dlls = child<QListWidget>(&w, "lstDLLs");
        // The DLL list is filled from ComponentList when the window is built, one item per name.
        QCOMPARE(dlls->count(), int(ComponentList::load().names.size()));
        QVERIFY(dlls->count() > 0);
        // With the default type SCRIPT, the button shows neither list.
        child<QPushButton>(&w, "cmdModule")->click();
        QVERIFY(dlls->isHidden());
        QVERIFY(child<QListWidget>(&w, "lstModules")->isHidden());
        child<QComboBox>(&w, "cboUpdatType")->setCurrentText(QStringLiteral("DLLOCX"));
        child<QPushButton>(&w, "cmdModule")->click();
        QVERIFY(!dlls->isHidden());
        // The list is placed level with the button, in window coordinates.
        QCOMPARE(dlls->y(), child<QPushButton>(&w, "cmdModule")->mapTo(&w, QPoint(0, 0)).y());
        QListWidgetItem *item = dlls->item(dlls->count() - 1);
        // Emitting itemClicked directly fills txtModule with the item's text and hides the list.
        Q_EMIT dlls->itemClicked(item);
        QCOMPARE(child<QLineEdit>(&w, "txtModule")->text(), item->text());
        QVERIFY(dlls->isHidden());
        child<QComboBox>(&w, "cboUpdatType")->setCurrentText(QStringLiteral("EXE"));
        child<QPushButton>(&w, "cmdModule")->click();
        // Types other than DLLOCX and SCRIPT, such as EXE, show the module list.
        QVERIFY(!child<QListWidget>(&w, "lstModules")->isHidden());
    }

    // Grid gestures: activating a row opens it read-only; a click logs its script.
    void gridGestures()
    {
        fx->addLocalScript(QStringLiteral("5"), QStringLiteral("SELECT 5"));
        fx->addLocalScript(QStringLiteral("6"), QStringLiteral("SELECT 6"));
        auto *w = qobject_cast<frmUpdateDB *>(windows::get(QStringLiteral("frmUpdateDB")));
        QVERIFY(w);
        w->show();
        auto *grid = child<QTableView>(w, "lstUpdateView_0");
        QCOMPARE(grid->model()->rowCount(), 2);
        // Column 2 of the second row, the script added second.
        const QModelIndex second = grid->model()->index(1, 2);
        const QRect cell = grid->visualRect(second);
        m_log.content.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // A single click logs the row's script text.
        QVERIFY2(m_log.content.startsWith(QStringLiteral("SELECT 6")), qPrintable(m_log.content));
        m_log.content.clear();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // A double click opens the row instead, logging nothing of its script.
        QVERIFY2(!m_log.content.contains(QStringLiteral("SELECT 6")), qPrintable(m_log.content));   // it opens, not logs
        auto *script = qobject_cast<frmDoUpdate *>(windows::existing(QStringLiteral("frmDoUpdate")));
        QVERIFY(script);
        QVERIFY(script->isVisible());
        QCOMPARE(child<QLineEdit>(script, "txtVer")->text(), QStringLiteral("6"));
        QCOMPARE(child<QPlainTextEdit>(script, "txtScript")->toPlainText(), QStringLiteral("SELECT 6"));
        // The row opens read-only with no server save, as mode 1 in viewModes.
        QVERIFY(child<QPlainTextEdit>(script, "txtScript")->isReadOnly());
        QVERIFY(child<QPushButton>(script, "cmdSaveUpdate_0")->isHidden());
    }

    // The window's Delete and Export buttons reach the store and the program folder.
    void windowDeleteAndExport()
    {
        fx->addLocalScript(QStringLiteral("5"), QStringLiteral("SELECT 5"));
        fx->addLocalScript(QStringLiteral("6"), QStringLiteral("SELECT 6"));
        auto *w = qobject_cast<frmUpdateDB *>(windows::get(QStringLiteral("frmUpdateDB")));
        auto *grid = child<QTableView>(w, "lstUpdateView_0");
        // Row 0, version 5, becomes current; the export below still writes both rows.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        child<QPushButton>(w, "cmdExport_0")->click();
        QCOMPARE(statementsOf(readUtf8(fx->siteFolder() + QStringLiteral("/ALLScriptsInsert.txt"))).size(), 2);
        QVERIFY(m_log.content.contains(QStringLiteral("Saving scripts to...")));
        fx->dialogs.queue(platform::Answer::No);
        // The delete question is answered No, so both rows stay.
        child<QPushButton>(w, "cmdDelete_0")->click();
        QCOMPARE(count(fx->local, LocalTable), 2);
        fx->dialogs.queue(platform::Answer::Yes);
        // Yes deletes the current row, version 5, leaving only 6.
        child<QPushButton>(w, "cmdDelete_0")->click();
        QCOMPARE(count(fx->local, LocalTable), 1);
        QCOMPARE(count(fx->local, LocalTable, QStringLiteral("Version = '6'")), 1);
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    // The headless export writes what the button writes, into the folder asked for.
    void exportCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<int>("statements");
        // Both local rows export, whatever their run state; the server store has one script.
        QTest::newRow("local into a folder") << QStringList{"--store", "local", "--dir", "OUT"} << 0 << 2;
        QTest::newRow("server") << QStringList{"--store", "server", "--dir", "OUT"} << 0 << 1;
        // A missing or unknown store is a usage error, exit code 2, and writes no files.
        QTest::newRow("no store") << QStringList{"--dir", "OUT"} << 2 << -1;
        QTest::newRow("unknown store") << QStringList{"--store", "both"} << 2 << -1;
        QTest::newRow("a folder not there yet is made") << QStringList{"--store", "local", "--dir", "OUT/new/folder"} << 0 << 2;
    }
    void exportCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(int, statements);
        QTemporaryDir out;
        // OUT in each row is replaced by the temporary folder's path.
        args.replaceInStrings(QStringLiteral("OUT"), out.path());
        fx->addLocalScript(QStringLiteral("1"), QStringLiteral("SELECT 1"), QStringLiteral("1"), QStringLiteral("1"));
        fx->addLocalScript(QStringLiteral("2"), QStringLiteral("SELECT 2"));
        fx->addServerScript(QStringLiteral("SELECT 'server'"));
        // Every row gets the fixture's server, so the server row can reach its store.
        args << QStringLiteral("--update-server") << fx->serverHost();
        QString printed, errors;
        QTextStream o(&printed), e(&errors);
        QCOMPARE(runExportScriptsCommand(args, o, e), exit);
        // A negative count marks the refused rows, where only the absence of files is checked.
        if (statements < 0) {
            QVERIFY(!QFile::exists(out.path() + QStringLiteral("/ALLScripts.txt")));
            return;
        }
        // The folder is read back from the arguments, so the nested row checks the folder that was
        // made.
        const QString dir = args.at(args.indexOf(QStringLiteral("--dir")) + 1);
        QCOMPARE(statementsOf(readUtf8(dir + QStringLiteral("/ALLScriptsInsert.txt"))).size(), statements);
        QVERIFY(QFile::exists(dir + QStringLiteral("/ALLScripts.txt")));
        QVERIFY2(printed.contains(QStringLiteral("%1 scripts written to ").arg(statements)), qPrintable(printed));
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(tst_dbupdate_authoring)
#include "tst_dbupdate_authoring.moc"
