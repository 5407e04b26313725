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
#include "platform/ProgramFolder.h"
#include "update/ComponentList.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

// The statements of an insert-script file: each ends at a line break outside a string
// literal, as a query tool that runs the file statement by statement would read it.
QStringList statementsOf(const QString &text)
{
    QStringList statements;
    QString current;
    bool inLiteral = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'')
            inLiteral = !inLiteral;   // a doubled quote leaves and enters again
        if (!inLiteral && text.mid(i, 2) == u"\r\n") {
            if (!current.trimmed().isEmpty())
                statements.append(current);
            current.clear();
            ++i;
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements.append(current);
    return statements;
}

QString readUtf8(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing %1>").arg(path);
}

int count(db::Connection &c, const QString &table, const QString &where = QStringLiteral("1=1"))
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

const QString LocalTable = QStringLiteral("Build_File.dbo.DBUpdates");
const QString ServerTable = QStringLiteral("Updates.dbo.DBUpdates");

} // namespace

// Writing, correcting, storing and exporting scripts, and the store-maintenance buttons.
class tst_dbupdate_authoring : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    std::unique_ptr<DbUpdateFixture> fx;
    CapturedLog m_log;

    // The update server's own Build_File with the full layout (the fixture keeps a short one).
    void fullServerBuildFile()
    {
        fx->server.execute(QStringLiteral("drop table Build_File.dbo.DBUpdates"));
        createUpdatesTables(fx->server, 0);
    }
    void addServerBuildFileScript(const QString &script, const QString &type = QStringLiteral("SCRIPT"))
    {
        fx->server.execute(QStringLiteral("INSERT INTO Build_File.dbo.DBUpdates (Version, DateTime, TYPE, Description, Script) "
                                          "VALUES ('1', getdate(), ?, 'x', ?)"),
                           {type, script});
    }

private Q_SLOTS:
    void initTestCase()
    {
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
        QTest::newRow("same text") << QStringLiteral("UPDATE t SET a = 'x'") << 1;
        QTest::newRow("trailing blank") << QStringLiteral("UPDATE t SET a = 'x' ") << 2;
        QTest::newRow("letter case") << QStringLiteral("update t SET a = 'x'") << 2;
    }
    void newServerScriptStoredOnce()
    {
        QFETCH(QString, second);
        QFETCH(int, rows);
        for (const QString &text : {QStringLiteral("UPDATE t SET a = 'x'"), second}) {
            DoUpdate w(fx->env);
            w.fields.version = QStringLiteral("8.2");
            w.fields.description = QStringLiteral("O'Brien's fix");
            w.fields.script = text;
            QVERIFY(w.cmdSaveUpdate(0));
        }
        QCOMPARE(count(fx->server, ServerTable), rows);
        QCOMPARE(fx->logged(QStringLiteral("already exists ")).size(), rows == 1 ? 1 : 0);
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
        fx->addLocalScript(QStringLiteral("12"), QStringLiteral("SELECT 1"), runStatus, success);
        DoUpdate w(fx->env);
        w.fields.id = QStringLiteral("12");
        w.fields.script = QStringLiteral("SELECT 'corrected'");
        QVERIFY(w.cmdSaveUpdate(1));
        QCOMPARE(count(fx->local, LocalTable), 1);
        QCOMPARE(fx->localStatus(QStringLiteral("12"), "Script").toString(), QStringLiteral("SELECT `corrected`"));
        QCOMPARE(fx->localStatus(QStringLiteral("12"), "RunStatus"), runStatus.isNull() ? QVariant() : runStatus);
        QCOMPARE(fx->localStatus(QStringLiteral("12"), "Success").isNull(), success.isNull());
        QCOMPARE(fx->logged(QStringLiteral("Getting update: 12 ")).size(), 1);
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
        QTest::newRow("clean: a tab at the end stays") << "cmdClean" << "SELECT 1\t" << "SELECT 1\t\nGO\n";
        QTest::newRow("quotes: four become two") << "cmdReplaceQuote" << "''''" << "''";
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
        job.ListUpdates(0);
        fx->dialogs.queue(yes ? platform::Answer::Yes : platform::Answer::No);
        QCOMPARE(job.deleteRow(0, 1), yes);
        QCOMPARE(fx->dialogs.texts(), QStringList{QStringLiteral("delete?%1").arg(second)});
        QCOMPARE(count(fx->local, LocalTable), yes ? 2 : 3);
        QCOMPARE(count(fx->local, LocalTable, QStringLiteral("Version = '2'")), yes ? 0 : 1);
        QCOMPARE(job.grid[0].rowCount(), yes ? 2 : 3);
    }

    // The two files of an export, replayed into an empty store, give back both scripts.
    void exportReplaysIntoAnEmptyStore()
    {
        const QString first = QStringLiteral("UPDATE tbX SET name = `O``Hara`\r\nGO\r\nSELECT 1");
        const QString second = QStringLiteral("CREATE TABLE tbY (a int)");
        fx->addLocalScript(QStringLiteral("21"), first);
        fx->addLocalScript(QStringLiteral("22"), second);
        fx->local.execute(QStringLiteral("UPDATE Build_File.dbo.DBUpdates SET Description = 'it''s', [BY] = 'D''Arcy' "
                                         "WHERE Version = '22'"));
        QFile::remove(fx->siteFolder() + QStringLiteral("/ALLScripts.txt"));
        UpdateDB job(fx->env);
        job.filters.executed = true;
        job.ListUpdates(0);
        QCOMPARE(job.grid[0].rowCount(), 2);
        const ExportResult result = job.exportGrid(0, fx->siteFolder());
        QVERIFY(result.ok);
        QCOMPARE(result.exported, 2);
        QVERIFY(QFileInfo(fx->siteFolder() + QStringLiteral("/updatescripts")).isDir());
        QCOMPARE(readUtf8(fx->siteFolder() + QStringLiteral("/ALLScripts.txt")),
                 first + QStringLiteral("\r\nGO\r\n\r\n") + second + QStringLiteral("\r\nGO\r\n\r\n"));

        QTemporaryDir empty;
        QFile(empty.path() + QStringLiteral("/build_file.sqlite")).open(QIODevice::WriteOnly);
        db::Connection replay;
        replay.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Build_File").arg(empty.path()));
        createUpdatesTables(replay, 0);
        const QStringList statements = statementsOf(readUtf8(fx->siteFolder() + QStringLiteral("/ALLScriptsInsert.txt")));
        QCOMPARE(statements.size(), 2);
        for (const QString &s : statements) {
            QVERIFY2(s.startsWith(QStringLiteral("Insert into Build_File.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,"
                                                  "Script,[BY])  VALUES   ('")),
                     qPrintable(s));
            replay.execute(s);
        }
        const db::ResultSet rows = replay.query(
            QStringLiteral("SELECT Version, TYPE, Description, Script, [BY], RunStatus FROM Build_File.dbo.DBUpdates ORDER BY ID"));
        QCOMPARE(rows.rows.size(), 2);
        QCOMPARE(rows.rows[0].value(0).toString(), QStringLiteral("21"));
        QCOMPARE(rows.rows[0].value(3).toString(), first + QStringLiteral("\r\nGO\r\n"));
        QCOMPARE(rows.rows[1].value(0).toString(), QStringLiteral("22"));
        QCOMPARE(rows.rows[1].value(1).toString(), QStringLiteral("SCRIPT"));
        QCOMPARE(rows.rows[1].value(2).toString(), QStringLiteral("it's"));
        QCOMPARE(rows.rows[1].value(3).toString(), second + QStringLiteral("\r\nGO\r\n"));
        QCOMPARE(rows.rows[1].value(4).toString(), QStringLiteral("D'Arcy"));
        QVERIFY(rows.rows[1].value(5).isNull());   // pending on the site that replays it
    }

    // A stop keeps what was exported so far; each export replaces the files of the one before.
    void exportStopsAndReplaces()
    {
        for (int i = 1; i <= 3; ++i)
            fx->addLocalScript(QString::number(i), QStringLiteral("SELECT %1").arg(i));
        UpdateDB *stopping = nullptr;
        DbUpdateEnv env = fx->env;
        env.yield = [&stopping] {
            if (stopping)
                stopping->StopRequested = true;   // Stop pressed while the first row yields
        };
        UpdateDB job(env);
        job.ListUpdates(0);
        const QString inserts = fx->siteFolder() + QStringLiteral("/ALLScriptsInsert.txt");
        QVERIFY(job.exportGrid(0).ok);   // into the program folder
        QCOMPARE(statementsOf(readUtf8(inserts)).size(), 3);
        stopping = &job;
        const ExportResult result = job.exportGrid(0);
        QVERIFY(result.ok);
        QVERIFY(result.stopped);
        QCOMPARE(result.exported, 1);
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
        QTest::newRow("no updatescripts folder") << "31" << false << "Path not found: ";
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
        auto *w = new frmDoUpdate(frmDoUpdate::sharedWorker());
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmDoUpdate> alive(w);
        w->show();
        child<QLineEdit>(w, "txtUpdateID")->setText(id);
        child<QLineEdit>(w, "txtVer")->setText(QStringLiteral("31"));
        child<QLineEdit>(w, "txtDesc")->setText(QStringLiteral("Bob's change"));
        child<QPlainTextEdit>(w, "txtScript")->setPlainText(QStringLiteral("SELECT 'a'\nGO\n"));
        child<QPushButton>(w, "cmdSaveUpdate_2")->click();
        const QString file = fx->siteFolder() + QStringLiteral("/updatescripts/31.txt");
        if (logged.isEmpty()) {
            QTRY_VERIFY(alive.isNull());   // a save closes the window
            const QString statement =
                QStringLiteral("Insert into Build_File.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,Script,[BY])  VALUES "
                               "('31',getdate(),'SCRIPT', '','Bob''s change','SELECT `a`\r\nGO\r\n','')\r\n");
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
        job.updateServer = fx->serverHost();
        QStringList shown;
        job.deleteDuplicates([&](const QString &s) { shown.append(s); });
        const db::ResultSet left = fx->server.query(QStringLiteral("SELECT ID FROM Build_File.dbo.DBUpdates ORDER BY ID"));
        QStringList ids;
        for (const db::Row &r : left.rows)
            ids.append(r.value(0).toString());
        QCOMPARE(ids, (QStringList{"1", "2", "4", "5"}));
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
        QVERIFY(w.LoadUpdate(QStringLiteral("ID"), 1));
        QVERIFY(!w.fields.script.isEmpty());
        w.Mode = mode;
        w.fields.id = QStringLiteral("999");
        QVERIFY(!w.LoadUpdate(QStringLiteral("ID"), 1));
        QCOMPARE(w.fields.id, QStringLiteral("999"));
        QVERIFY(w.fields.script.isEmpty());
        QVERIFY(w.fields.version.isEmpty());
        QVERIFY(w.fields.description.isEmpty());
        QCOMPARE(w.fields.type, QStringLiteral("SCRIPT"));
        QCOMPARE(fx->logged(QStringLiteral("ID 999 was not found in UPDATES.dbo.DBUpdates.")).size(), 1);
        QCOMPARE(count(fx->local, LocalTable), 0);
        QCOMPARE(fx->logged(QStringLiteral("Executing")).size(), 0);
    }

    // By hand the window empties its fields and says so in a message box.
    void refreshOfAMissingRowInTheWindow()
    {
        const qint64 id = fx->addServerScript(QStringLiteral("SELECT 1"));
        QVERIFY(connectUpdateServer(UpdateServerConn(), fx->serverHost(), {}));
        frmDoUpdate *w = frmDoUpdate::openFixWindow(QStringLiteral("fix"), QString::number(id));
        QCOMPARE(child<QPlainTextEdit>(w, "txtScript")->toPlainText(), QStringLiteral("SELECT 1"));
        child<QLineEdit>(w, "txtUpdateID")->setText(QStringLiteral("77"));
        QTest::keyClick(child<QLineEdit>(w, "txtUpdateID"), Qt::Key_Return);
        QCOMPARE(child<QPlainTextEdit>(w, "txtScript")->toPlainText(), QString());
        QCOMPARE(child<QLineEdit>(w, "txtVer")->text(), QString());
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
        w.show();
        auto *dlls = child<QListWidget>(&w, "lstDLLs");
        QCOMPARE(dlls->count(), int(ComponentList::load().names.size()));
        QVERIFY(dlls->count() > 0);
        child<QPushButton>(&w, "cmdModule")->click();
        QVERIFY(dlls->isHidden());
        QVERIFY(child<QListWidget>(&w, "lstModules")->isHidden());
        child<QComboBox>(&w, "cboUpdatType")->setCurrentText(QStringLiteral("DLLOCX"));
        child<QPushButton>(&w, "cmdModule")->click();
        QVERIFY(!dlls->isHidden());
        QCOMPARE(dlls->y(), child<QPushButton>(&w, "cmdModule")->mapTo(&w, QPoint(0, 0)).y());
        QListWidgetItem *item = dlls->item(dlls->count() - 1);
        Q_EMIT dlls->itemClicked(item);
        QCOMPARE(child<QLineEdit>(&w, "txtModule")->text(), item->text());
        QVERIFY(dlls->isHidden());
        child<QComboBox>(&w, "cboUpdatType")->setCurrentText(QStringLiteral("EXE"));
        child<QPushButton>(&w, "cmdModule")->click();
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
        const QModelIndex second = grid->model()->index(1, 2);
        const QRect cell = grid->visualRect(second);
        m_log.content.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY2(m_log.content.startsWith(QStringLiteral("SELECT 6")), qPrintable(m_log.content));
        m_log.content.clear();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY2(!m_log.content.contains(QStringLiteral("SELECT 6")), qPrintable(m_log.content));   // it opens, not logs
        auto *script = qobject_cast<frmDoUpdate *>(windows::existing(QStringLiteral("frmDoUpdate")));
        QVERIFY(script);
        QVERIFY(script->isVisible());
        QCOMPARE(child<QLineEdit>(script, "txtVer")->text(), QStringLiteral("6"));
        QCOMPARE(child<QPlainTextEdit>(script, "txtScript")->toPlainText(), QStringLiteral("SELECT 6"));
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
        grid->setCurrentIndex(grid->model()->index(0, 1));
        child<QPushButton>(w, "cmdExport_0")->click();
        QCOMPARE(statementsOf(readUtf8(fx->siteFolder() + QStringLiteral("/ALLScriptsInsert.txt"))).size(), 2);
        QVERIFY(m_log.content.contains(QStringLiteral("Saving scripts to...")));
        fx->dialogs.queue(platform::Answer::No);
        child<QPushButton>(w, "cmdDelete_0")->click();
        QCOMPARE(count(fx->local, LocalTable), 2);
        fx->dialogs.queue(platform::Answer::Yes);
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
        QTest::newRow("local into a folder") << QStringList{"--store", "local", "--dir", "OUT"} << 0 << 2;
        QTest::newRow("server") << QStringList{"--store", "server", "--dir", "OUT"} << 0 << 1;
        QTest::newRow("no store") << QStringList{"--dir", "OUT"} << 2 << -1;
        QTest::newRow("unknown store") << QStringList{"--store", "both"} << 2 << -1;
        QTest::newRow("missing folder") << QStringList{"--store", "local", "--dir", "OUT/none"} << 2 << -1;
    }
    void exportCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(int, statements);
        QTemporaryDir out;
        args.replaceInStrings(QStringLiteral("OUT"), out.path());
        fx->addLocalScript(QStringLiteral("1"), QStringLiteral("SELECT 1"), QStringLiteral("1"), QStringLiteral("1"));
        fx->addLocalScript(QStringLiteral("2"), QStringLiteral("SELECT 2"));
        fx->addServerScript(QStringLiteral("SELECT 'server'"));
        args << QStringLiteral("--update-server") << fx->serverHost();
        QString printed, errors;
        QTextStream o(&printed), e(&errors);
        QCOMPARE(runExportScriptsCommand(args, o, e), exit);
        if (statements < 0) {
            QVERIFY(!QFile::exists(out.path() + QStringLiteral("/ALLScripts.txt")));
            return;
        }
        QCOMPARE(statementsOf(readUtf8(out.path() + QStringLiteral("/ALLScriptsInsert.txt"))).size(), statements);
        QVERIFY(QFile::exists(out.path() + QStringLiteral("/ALLScripts.txt")));
        QVERIFY2(printed.contains(QStringLiteral("%1 scripts written to ").arg(statements)), qPrintable(printed));
    }
};

QTEST_MAIN(tst_dbupdate_authoring)
#include "tst_dbupdate_authoring.moc"
