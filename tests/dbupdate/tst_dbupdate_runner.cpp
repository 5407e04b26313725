/*
 * Drives DoUpdate, UpdateDB, RunSqlText and AddScriptsFromText against a fresh DbUpdateFixture per
 * test. Results are judged from what the fixture records: its log, shown dialogs and requested
 * downloads, plus the local and update-server stores and the DBUpdates status columns. Each slot
 * ending in _data supplies rows to the test of the same name. executedBatches reads the fixture
 * log back to recover the exact batches a version ran.
 */
#include "DbUpdateFixture.h"

#include "dbupdate/DoUpdate.h"
#include "dbupdate/ScriptBatches.h"
#include "dbupdate/UpdateDB.h"

// The runner on real stores: the batch rule, the quote translation, USE batches, the status
// columns, harmless and reported errors in both modes, downloads, dbversion, and the two
// batch tools.
class tst_dbupdate_runner : public QObject {
    Q_OBJECT

    static QStringList executedBatches(const QStringList &log, const QString &ver)
    {
        // The head ends in two spaces, so for version "1" the log line "Executing update script.
        // VER:1  SELECT 1\r\n" yields "SELECT 1\r\n".
        const QString head = QStringLiteral("Executing update script. VER:") + ver + QStringLiteral("  ");
        // Lines of other versions and other messages are skipped, and batches keep log order.
        QStringList batches;
        for (const QString &l : log)
            if (l.startsWith(head))
                batches << l.mid(head.size());
        // Empty when nothing was logged for that version.
        return batches;
    }

private Q_SLOTS:
    // Each expected batch carries a trailing CR LF even where the stored text had none, as in the
    // first row's final SELECT.
    void batches_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("batches");
        QTest::addColumn<QString>("success");   // Success afterwards; "?" not checked

        // Upper and lower case GO both separate batches.
        QTest::newRow("lower-case go splits")
            << "CREATE TABLE Build_File.dbo.t1 (a int)\r\ngo\r\nSELECT count(*) FROM Build_File.dbo.t1"
            << QStringList{"CREATE TABLE Build_File.dbo.t1 (a int)\r\n", "SELECT count(*) FROM Build_File.dbo.t1\r\n"} << "1";
        // The splitter matches "go" ending a line, not a whole GO line: "-- lets go\r\n" yields
        // the batch "-- lets ", and the empty piece after the final GO still runs as "\r\n".
        QTest::newRow("a line ending in go ends a batch")
            << "-- lets go\r\nCREATE TABLE Build_File.dbo.t2 (a int)\r\nGO\r\n"
            << QStringList{"-- lets ", "CREATE TABLE Build_File.dbo.t2 (a int)\r\n", "\r\n"} << "1";
        // With bare LF endings nothing splits, so the whole text, GO lines included, runs as one
        // batch and Success is not compared.
        QTest::newRow("GO without CR LF is no separator")
            << "CREATE TABLE Build_File.dbo.tg (a int)\nGO\nSELECT 2"
            << QStringList{"CREATE TABLE Build_File.dbo.tg (a int)\nGO\nSELECT 2\r\n"} << "?";
    }

    // With Mode 1, LoadUpdate itself runs the loaded script, so no cmdRunUpdate call is needed
    // before reading the log.
    void batches()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, batches);
        QFETCH(QString, success);

        DbUpdateFixture fx;
        // Being the first row added, this script has ID 1, the id that LoadUpdate looks up below.
        fx.addLocalScript("1", stored);
        DoUpdate w(fx.env);
        w.Mode = 1;
        w.fields.id = QStringLiteral("1");
        // The 0 loads from the local DBUpdates; localCopy passes 1 to load the update server's
        // row.
        w.LoadUpdate(QStringLiteral("ID"), 0);
        QCOMPARE(executedBatches(fx.log, "1"), batches);
        // RunStatus reads "1" in every row, including the one whose single batch holds GO lines.
        QCOMPARE(fx.localStatus("1", "RunStatus").toString(), QStringLiteral("1"));
        if (success != u"?")
            QCOMPARE(fx.localStatus("1", "Success").toString(), success);
    }

    // Grave accents become quotes; "''''" becomes "''" first.
    void quotes()
    {
        // The script is set straight into the fields without LoadUpdate, so no status row exists
        // to be marked.
        DbUpdateFixture fx;
        fx.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.tq (v varchar(20))"));
        DoUpdate w(fx.env);
        w.fields.version = QStringLiteral("9");
        // Trace: `it''''s` first becomes `it''s`, then the accents become quotes, giving the SQL
        // literal 'it''s', which stores it's.
        w.fields.script = QStringLiteral("INSERT INTO Build_File.dbo.tq VALUES (`it''''s`)\r\nGO\r\nINSERT INTO Build_File.dbo.tq VALUES (`plain`)");
        QVERIFY(w.cmdRunUpdate(1));
        const db::Recordset rs = fx.local.openRecordset(QStringLiteral("SELECT v FROM Build_File.dbo.tq ORDER BY v"));
        // Two batches, two rows; ordering by v puts "it's" before "plain", so field 0 of the first
        // record is checked.
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.field(0).toString(), QStringLiteral("it's"));
        QVERIFY(fx.dialogs.shown.isEmpty());
    }

    // "USE " in capitals sets the default database from the rest of the batch; the name is
    // everything after USE, so a statement in the same batch spoils it. Lower case is just run.
    void useBatches_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("tableIn");

        // After the capitalised USE, its batch of its own sets the default database, and the next
        // CREATE TABLE lands in Billing.
        QTest::newRow("USE [Billing] then GO") << "USE [Billing]\r\nGO\r\nCREATE TABLE tbUseTest (a int)\r\nGO\r\n" << true << "Billing";
        QTest::newRow("use [Billing] then go") << "use [Billing]\r\ngo\r\nCREATE TABLE tbUseTest (a int)\r\ngo\r\n" << true << "Billing";
        // Here the database name taken is everything after USE, the CREATE TABLE line included, so
        // the run fails and one dialog is shown.
        QTest::newRow("USE and a statement in one batch") << "USE [Billing]\r\nCREATE TABLE tbUseTest (a int)" << false << "";
        // Lower-case use is passed to the server as ordinary SQL, so both statements run and
        // Billing still receives the table.
        QTest::newRow("use and a statement in one batch") << "use [Billing]\r\nCREATE TABLE tbUseTest (a int)" << true << "Billing";
    }

    void useBatches()
    {
        QFETCH(QString, script);
        QFETCH(bool, success);
        QFETCH(QString, tableIn);

        DbUpdateFixture fx;
        DoUpdate w(fx.env);
        w.fields.version = QStringLiteral("3");
        w.fields.script = script;
        // The return value follows the expected success, and a failure shows exactly one dialog.
        QCOMPARE(w.cmdRunUpdate(1), success);
        QCOMPARE(fx.dialogs.shown.size(), success ? 0 : 1);
        if (!tableIn.isEmpty()) {
            // Database names are compared case-insensitively.
            QCOMPARE(fx.local.defaultDatabase().toLower(), tableIn.toLower());
            QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Billing.dbo.tbUseTest")).toInt(), 0);
        }
    }

    // Index 0 marks RunStatus, then Success ('0' when a batch failed, so that the run is told
    // apart from one that never finished); an empty script marks nothing and still closes.
    void statusColumns_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("runStatus");
        QTest::addColumn<QString>("success");

        // A batch that runs sets both columns to "1".
        QTest::newRow("runs") << "SELECT 1" << "1" << "1";
        // Both columns stay empty, yet onUnload is still counted once.
        QTest::newRow("empty script") << "" << "" << "";
        // Recreating DBUpdates, a table that already exists, is a failed batch: RunStatus "1" but
        // Success "0".
        QTest::newRow("duplicate object") << "CREATE TABLE Build_File.dbo.DBUpdates (a int)" << "1" << "0";
    }

    void statusColumns()
    {
        QFETCH(QString, script);
        QFETCH(QString, runStatus);
        QFETCH(QString, success);

        DbUpdateFixture fx;
        fx.addLocalScript("5", script);
        DoUpdate w(fx.env);
        // Counts onUnload calls, which the header calls closing; exactly one is expected per run.
        int unloaded = 0;
        w.onUnload = [&] { ++unloaded; };
        // ID 1 loads the row whose version is "5", as the next check confirms.
        w.fields.id = QStringLiteral("1");
        w.LoadUpdate(QStringLiteral("ID"), 0);
        QCOMPARE(w.fields.version, QStringLiteral("5"));
        w.cmdRunUpdate(0);
        QCOMPARE(fx.localStatus("5", "RunStatus").toString(), runStatus);
        QCOMPARE(fx.localStatus("5", "Success").toString(), success);
        QCOMPARE(unloaded, 1);
        QVERIFY(fx.dialogs.shown.isEmpty());   // a duplicate object is harmless, even for an operator
    }

    // A reported error: a message box for an operator, the information line and a fix window on
    // the update server in an automatic run; at most one report per run, later batches still run.
    void reportedError_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("operator") << 0;
        QTest::newRow("automatic") << 1;
    }

    void reportedError()
    {
        QFETCH(int, mode);
        DbUpdateFixture fx;
        // Two failing batches precede the CREATE TABLE, so the single-report rule and the later
        // batch still running can both be checked.
        fx.addLocalScript("42", "SELECT * FROM Build_File.dbo.nothere\r\nGO\r\nSELECT * FROM Build_File.dbo.norhere\r\nGO\r\n"
                                "CREATE TABLE Build_File.dbo.tAfter (a int)\r\nGO\r\n");
        DoUpdate w(fx.env);
        QStringList fixes;
        w.openFixWindow = [&](const QString &title, const QString &number) { fixes << title << number; };
        w.Mode = mode;
        w.fields.id = QStringLiteral("1");
        // In operator mode (0) this only loads; cmdRunUpdate below runs the script and reports
        // failure by returning false.
        w.LoadUpdate(QStringLiteral("ID"), 0);   // an automatic mode runs it from here
        if (mode == 0)
            QVERIFY(!w.cmdRunUpdate(0));
        // Two batches fail, yet only one failed run is counted.
        QCOMPARE(w.failedRuns(), 1);

        // The message names the ID, the version and the server's error text, then repeats the
        // failing batch; the second missing table never appears in it.
        const QString message = QStringLiteral("     ERR on ID:1 Ver:42 ... Invalid object name 'Build_File.dbo.nothere'. \r\n"
                                               "SELECT * FROM Build_File.dbo.nothere\r\n");
        if (mode == 0) {
            QCOMPARE(fx.dialogs.texts(), QStringList{message});
            QVERIFY(fixes.isEmpty());
            QVERIFY(w.info.isEmpty());
        } else {
            QVERIFY(fx.dialogs.shown.isEmpty());
            // The fix window is opened once with the message prefixed by its title and with the
            // script's version.
            QCOMPARE(fixes, (QStringList{QStringLiteral("TO FIX ON UPDATE SERVER") + message, QStringLiteral("42")}));
            QCOMPARE(w.info, message);
        }
        // The message reaches the log once in both modes.
        QCOMPARE(fx.log.count(message), 1);
        QCOMPARE(fx.log.count(QStringLiteral("executed.")), 1);
        // The count succeeding, at 0 rows, shows the batch after the errors created tAfter.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.tAfter")).toInt(), 0);
        QCOMPARE(fx.localStatus("42", "Success").toString(), QStringLiteral("0"));
    }

    // An automatic run hitting a duplicate object: nothing shown, nothing opened, not successful.
    void duplicateInAutomaticRun()
    {
        DbUpdateFixture fx;
        // The duplicate is DBUpdates_History; the SELECT batch after it still runs.
        fx.addLocalScript("8", "CREATE TABLE Build_File.dbo.DBUpdates_History (a int)\r\nGO\r\nSELECT 1\r\nGO\r\n");
        DoUpdate w(fx.env);
        int fixes = 0;
        w.openFixWindow = [&](const QString &, const QString &) { ++fixes; };
        w.Mode = 1;
        w.fields.id = QStringLiteral("1");
        // Mode 1 runs the script during the load.
        w.LoadUpdate(QStringLiteral("ID"), 0);
        // A duplicate object opens no fix window and sets no info line, but still counts as a
        // failed run with Success "0".
        QCOMPARE(fixes, 0);
        QVERIFY(fx.dialogs.shown.isEmpty());
        QVERIFY(w.info.isEmpty());
        QCOMPARE(fx.log.count(QStringLiteral("executed.")), 1);
        QCOMPARE(fx.localStatus("8", "RunStatus").toString(), QStringLiteral("1"));
        QCOMPARE(fx.localStatus("8", "Success").toString(), QStringLiteral("0"));
        QCOMPARE(w.failedRuns(), 1);
    }

    // "EXE" rows fetch their file first; a failed fetch ends the run before any status is written.
    void downloads_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("fetchOk");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("success");
        QTest::addColumn<int>("unloaded");

        // EXE requests the row's Module name as is.
        QTest::newRow("EXE fetched") << "EXE" << true << "Billing.exe" << "1" << 1;
        // A failed EXE fetch leaves both status columns empty and skips onUnload.
        QTest::newRow("EXE not fetched") << "EXE" << false << "Billing.exe" << "" << 0;
        // DLLOCX requests the module under "\dll\dll\" and carries on whether or not the fetch
        // succeeds.
        QTest::newRow("DLLOCX failure not checked") << "DLLOCX" << false << "\\dll\\dll\\Billing.exe" << "1" << 1;
        // SCRIPT rows request nothing, so the fetch result never matters.
        QTest::newRow("SCRIPT fetches nothing") << "SCRIPT" << false << "" << "1" << 1;
    }

    void downloads()
    {
        QFETCH(QString, type);
        QFETCH(bool, fetchOk);
        QFETCH(QString, requested);
        QFETCH(QString, success);
        QFETCH(int, unloaded);

        DbUpdateFixture fx;
        fx.downloadSucceeds = fetchOk;
        fx.addLocalScript("6", "SELECT 1", {}, {}, type);
        // Sets the Module on the only row, the one just added.
        fx.local.execute(QStringLiteral("UPDATE Build_File.dbo.DBUpdates SET Module = 'Billing.exe'"));
        DoUpdate w(fx.env);
        int closed = 0;
        w.onUnload = [&] { ++closed; };
        w.fields.id = QStringLiteral("1");
        w.LoadUpdate(QStringLiteral("ID"), 0);
        w.cmdRunUpdate(0);
        QCOMPARE(fx.downloads, requested.isEmpty() ? QStringList{} : QStringList{requested});
        QCOMPARE(fx.localStatus("6", "Success").toString(), success);
        // RunStatus and Success are expected equal in every row: both "1", or both empty.
        QCOMPARE(fx.localStatus("6", "RunStatus").toString(), success);
        QCOMPARE(closed, unloaded);
    }

    // dbversion only grows while running the pending scripts.
    void pendingRaisesDbversion_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("raised to the newest run") << 2 << 4;
        QTest::newRow("never lowered") << 10 << 10;
    }

    void pendingRaisesDbversion()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        DbUpdateFixture fx(before);
        // The two extra "1" arguments add scripts 1 and 2 as already run, so grid 0 lists only 3
        // and 4.
        fx.addLocalScript("1", "SELECT 1", "1", "1");
        fx.addLocalScript("2", "SELECT 2", "1", "1");
        fx.addLocalScript("3", "CREATE TABLE Build_File.dbo.t3 (a int)");
        fx.addLocalScript("4", "CREATE TABLE Build_File.dbo.t4 (a int)");
        UpdateDB job(fx.env);
        QVERIFY(job.ListUpdates(0));
        // Grid 0 is the local list of pending scripts.
        QCOMPARE(job.grid[0].rowCount(), 2);
        QVERIFY(job.RunPendingUpdates());
        // dbversion takes the larger of its old value and the newest script run: 2 becomes 4,
        // while 10 stays 10.
        QCOMPARE(fx.dbversion().toInt(), after);
        // Only scripts 3 and 4 are logged as running.
        QCOMPARE(fx.logged("Running ").size(), 2);
        QVERIFY(fx.log.contains(QStringLiteral("Running 3 CREATE TABLE Build_File.dbo.t3 (a int)")));
        QVERIFY(fx.log.contains(QStringLiteral("Update complete.")));
        // Running re-lists, and grid 0 comes back empty.
        QCOMPARE(job.grid[0].rowCount(), 0);   // listed again: nothing pending
        // The worker's Mode is back at 0 once the pending run ends.
        QCOMPARE(job.worker().Mode, 0);
    }

    // A script deleted between the listing and its run raises nothing: the database is not
    // at that version.
    void scriptGoneBeforeItsRunRaisesNothing()
    {
        DbUpdateFixture fx(2);
        fx.addLocalScript("3", "CREATE TABLE Build_File.dbo.t3 (a int)");
        UpdateDB job(fx.env);
        QVERIFY(job.ListUpdates(0));
        // The row is deleted after listing, so the run finds the ID gone.
        fx.local.execute(QStringLiteral("DELETE FROM Build_File.dbo.DBUpdates WHERE Version = '3'"));
        job.RunPendingUpdates();
        QCOMPARE(fx.dbversion().toInt(), 2);
        // One "ID " line reports the missing row, and dbversion stays at 2.
        QCOMPARE(fx.logged(QStringLiteral("ID ")).size(), 1);
        QVERIFY(fx.logged(QStringLiteral("ID ")).first().endsWith(QStringLiteral(" was not found in Build_FILE.dbo.DBUpdates.")));
    }

    void pendingWithoutDbversionColumn()
    {
        DbUpdateFixture fx;
        // Recreating tbHospitalInfo with only HospitalID removes its dbversion column.
        fx.local.execute(QStringLiteral("DROP TABLE PATIENT_DATA.dbo.tbHospitalInfo"));
        fx.local.execute(QStringLiteral("CREATE TABLE PATIENT_DATA.dbo.tbHospitalInfo (HospitalID int)"));
        fx.addLocalScript("1", "SELECT 1");
        UpdateDB job(fx.env);
        QVERIFY(job.ListUpdates(0));
        QString error;
        // The run fails with an error naming dbversion and leaves script 1's RunStatus empty, so
        // no script ran.
        QVERIFY(!job.RunPendingUpdates(&error));
        QVERIFY2(error.contains(QStringLiteral("dbversion")), qPrintable(error));
        QCOMPARE(fx.localStatus("1", "RunStatus").toString(), QString());
    }

    // cmdRunAll sets dbversion to each server number in turn, lower or not.
    void runAllSetsDbversion()
    {
        // The fixture starts at dbversion 50.
        DbUpdateFixture fx(50);
        fx.addServerScript("CREATE TABLE tbOnServer1 (a int)");
        fx.addServerScript("CREATE TABLE tbOnServer2 (a int)");
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        job.filters.showAll = true;
        // ListUpdates(1) fills grid 1 from the update server; showAll lists both scripts.
        QVERIFY(job.ListUpdates(1));
        QCOMPARE(job.grid[1].rowCount(), 2);
        job.RunAll();
        // After the last server script, 2, dbversion reads 2 although it started at 50.
        QCOMPARE(fx.dbversion().toInt(), 2);
        // The count succeeds at 0 rows, so the second CREATE TABLE ran where fx.server reads.
        QCOMPARE(fx.server.scalar(QStringLiteral("SELECT count(*) FROM tbOnServer2")).toInt(), 0);
        QCOMPARE(fx.log.last(), QStringLiteral("Update complete."));
        QVERIFY(fx.dialogs.shown.isEmpty());
    }

    // A fetched copy keeps the local run status and takes the server's current text.
    void localCopy()
    {
        DbUpdateFixture fx;
        const qint64 id = fx.addServerScript("INSERT INTO t VALUES (`a`)");
        DoUpdate w(fx.env);
        // Mode 3 with source 1 copies the update server's row into the local DBUpdates.
        w.Mode = 3;
        w.fields.id = QString::number(id);
        w.LoadUpdate(QStringLiteral("ID"), 1);
        // Fetching only logs "Getting update:" with the ID; nothing runs.
        QCOMPARE(fx.log, (QStringList{QStringLiteral("Getting update: 1 ")}));
        QCOMPARE(fx.localStatus("1", "Script").toString(), QStringLiteral("INSERT INTO t VALUES (`a`)"));
        QVERIFY(!fx.localStatus("1", "DateTime").isNull());

        // Marks the local copy as run, then changes the server text, so the second load shows
        // which columns each side keeps.
        fx.local.execute(QStringLiteral("UPDATE Build_File.dbo.DBUpdates SET RunStatus='1', Success='1'"));
        fx.server.execute(QStringLiteral("UPDATE Updates.dbo.DBUpdates SET Script='SELECT 2'"));
        w.LoadUpdate(QStringLiteral("ID"), 1);
        // Loading again updates the existing local row; no duplicate is added.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates")).toInt(), 1);
        QCOMPARE(fx.localStatus("1", "Script").toString(), QStringLiteral("SELECT 2"));
        QCOMPARE(fx.localStatus("1", "Success").toString(), QStringLiteral("1"));
    }

    void loadFailureShowsBox()
    {
        DbUpdateFixture fx;
        // With the update server's store closed, the load cannot read its row.
        fx.server.close();
        DoUpdate w(fx.env);
        w.Mode = 3;
        w.fields.id = QStringLiteral("1");
        w.LoadUpdate(QStringLiteral("ID"), 1);
        QCOMPARE(fx.dialogs.shown.size(), 1);
        // The single dialog repeats the log text exactly, and no local row is written.
        QCOMPARE(fx.log, fx.dialogs.texts());
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates")).toInt(), 0);
    }

    // frmSQL: batches as typed; pieces holding only blanks are skipped, so a final GO ends in "done".
    void sqlWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<int>("lastResultRows");

        // An empty text runs nothing and still logs "done".
        QTest::newRow("empty") << "" << QStringList{"done"} << 0 << QStringList{} << 0;
        QTest::newRow("final GO line") << "INSERT INTO Build_File.dbo.ts VALUES ('x')\r\nGO\r\n" << QStringList{"done"} << 1
                                       << QStringList{"(1 row affected)"} << 0;
        // The empty piece between the two GO lines is skipped, so both inserts run.
        QTest::newRow("two GO lines in a row")
            << "INSERT INTO Build_File.dbo.ts VALUES ('x')\r\nGO\r\nGO\r\nINSERT INTO Build_File.dbo.ts VALUES ('y')"
            << QStringList{"done"} << 2 << QStringList{"(1 row affected)", "(1 row affected)"} << 0;
        // A SELECT yields "(n rows)" and writes yield "(n rows affected)"; lastResult keeps the
        // SELECT's two rows after the final UPDATE.
        QTest::newRow("a select, then an update: the select's rows stay")
            << "INSERT INTO Build_File.dbo.ts SELECT 'a' UNION ALL SELECT 'b'\r\nGO\r\nSELECT v FROM Build_File.dbo.ts\r\nGO\r\n"
               "UPDATE Build_File.dbo.ts SET v = 'c'\r\n"
            << QStringList{"done"} << 2 << QStringList{"(2 rows affected)", "(2 rows)", "(2 rows affected)"} << 2;
        // The first failure logs the server's error and the batch, then stops, so the insert into
        // ts never runs.
        QTest::newRow("failing batch ends the run")
            << "INSERT INTO Build_File.dbo.nothere VALUES (1)\r\nGO\r\nINSERT INTO Build_File.dbo.ts VALUES ('x')\r\nGO\r\n"
            << QStringList{"Invalid object name 'Build_File.dbo.nothere'. INSERT INTO Build_File.dbo.nothere VALUES (1)"} << 0
            << QStringList{} << 0;
    }

    void sqlWindow()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, log);
        QFETCH(int, rows);
        DbUpdateFixture fx;
        fx.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.ts (v varchar(20))"));
        SqlTextOutcome outcome;
        // RunSqlText fills outcome with one count per executed batch and the last result set.
        RunSqlText(fx.env, text, &outcome);
        QCOMPARE(fx.log, log);
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.ts")).toInt(), rows);
        QTEST(outcome.counts, "counts");
        QTEST(int(outcome.lastResult.rows.size()), "lastResultRows");
    }

    // frmAddScriptsFromTextFile: each piece tested on the update server, or stored as a new script.
    void addScriptsFromText()
    {
        DbUpdateFixture fx;
        const QString text = QStringLiteral("CREATE TABLE tbImp1 (a int)\r\nGO\r\nCREATE TABEL oops\r\nGO\r\nINSERT INTO tbImp1 VALUES ('7')\r\nGO\r\n");

        // True tests each piece on the update server: two pieces succeed, leaving tbImp1 with one
        // row, and none is stored.
        AddScriptsFromText(fx.env, text, true);
        QCOMPARE(fx.server.scalar(QStringLiteral("SELECT count(*) FROM tbImp1")).toInt(), 1);
        QCOMPARE(fx.server.scalar(QStringLiteral("SELECT count(*) FROM Updates.dbo.DBUpdates")).toInt(), 0);
        QCOMPARE(fx.log.size(), 1);
        // Only the failing piece is logged: the server's error text, two spaces, then the piece.
        QVERIFY2(fx.log.at(0).startsWith(QStringLiteral("Incorrect syntax")), qPrintable(fx.log.at(0)));
        QVERIFY(fx.log.at(0).endsWith(QStringLiteral("  CREATE TABEL oops\r\n")));
        // The run ends with one "Done." dialog.
        QCOMPARE(fx.dialogs.texts(), QStringList{"Done."});

        fx.log.clear();
        // False stores every piece as a new script, the malformed one included, since nothing is
        // tested.
        AddScriptsFromText(fx.env, text, false);
        const db::Recordset rs = fx.server.openRecordset(QStringLiteral("SELECT Script FROM Updates.dbo.DBUpdates ORDER BY ID"));
        QCOMPARE(rs.recordCount(), 3);
        // Stored pieces keep their CR LF but drop the GO line.
        QCOMPARE(rs.field(0).toString(), QStringLiteral("CREATE TABLE tbImp1 (a int)\r\n"));
        // The same text again is stored once.
        AddScriptsFromText(fx.env, QStringLiteral("CREATE TABLE tbImp1 (a int)\r\nGO\r\n"), false);
        QCOMPARE(fx.server.scalar(QStringLiteral("SELECT count(*) FROM Updates.dbo.DBUpdates")).toInt(), 3);
        // The repeated piece is not stored again, and "already exists " is logged.
        QCOMPARE(fx.log.last(), QStringLiteral("already exists "));
    }
};

// Builds the main that runs every private slot, feeding each test its _data rows.
QTEST_MAIN(tst_dbupdate_runner)
#include "tst_dbupdate_runner.moc"
