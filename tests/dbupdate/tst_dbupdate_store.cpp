/*
 * Tests how UpdateDB lists the local and update-server script stores. The query rows pin the exact
 * SQL that listQuery builds for each mix of filter boxes, search text, newest local version and
 * start date, and which boxes building it switches on. Other cases run ListUpdates on a fixture
 * and read the grids, row marks, lastVer and the log. ListUpdates(0) lists the local store and
 * sets lastVer[0]; ListUpdates(1) then uses it as the lower bound for server ids. Failure and stop
 * handling, table creation and the status-column upgrade are covered too.
 */
#include "DbUpdateFixture.h"

#include "dbupdate/UpdateDB.h"

// The listing of both stores: the exact query for each filter, what the grids then hold, and
// the failure path; creating the tables and the status-column upgrade.
class tst_dbupdate_store : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void query_data()
    {
        QTest::addColumn<int>("index");
        // The letter t sets the field top50, though the queries it yields say "top 20".
        QTest::addColumn<QString>("boxes");      // letters: t top20, p pending, e executed, d descending, m missing, a show all
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("lastLocal");
        QTest::addColumn<QString>("startDate");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("boxesAfter");

        // Every local query ends with this order, or with desc when d is set.
        const QString localOrder = QStringLiteral(" order by cast(version as bigint) asc   ");
        // The status clause starts at 1=0 and each checked box adds an "or". Pending means
        // runstatus 0 or NULL; with neither status box checked, "(1=0 )" matches nothing.
        QTest::newRow("local default")
            << 0 << "tp" << "" << "" << ""
            << QStringLiteral("Select top 20 *  from Build_FILE.dbo.DBUpdates where 1=1 and (1=0  or runstatus=0 or runstatus is null ) ") + localOrder
            << "tp";
        QTest::newRow("local, both status boxes unchecked")
            << 0 << "t" << "" << "" << ""
            << QStringLiteral("Select top 20 *  from Build_FILE.dbo.DBUpdates where 1=1 and (1=0 ) ") + localOrder << "t";
        // A numeric search matches the version exactly and also checks Executed (boxesAfter
        // "tpe"), so a script that already ran is found.
        QTest::newRow("local numeric search checks Exectued")
            << 0 << "tp" << "123" << "" << ""
            << QStringLiteral("Select top 20 *  from Build_FILE.dbo.DBUpdates where 1=1  and version = '123'and (1=0  or runstatus=1 or runstatus=0 or runstatus is null ) ")
                   + localOrder
            << "tpe";
        // Without t there is no "top 20"; a text search uses "like" on the script, and Executed
        // alone means runstatus=1.
        QTest::newRow("local text search, latest first, no top")
            << 0 << "ed" << "abc" << "" << ""
            << QStringLiteral("Select *  from Build_FILE.dbo.DBUpdates where 1=1  and script like '%abc%'and (1=0  or runstatus=1)  order by cast(version as bigint) desc   ")
            << "ed";
        // For "inf" the query still uses the text "like" search and leaves the boxes unchanged.
        QTest::newRow("local search for a word the number parser takes")
            << 0 << "tp" << "inf" << "" << ""
            << QStringLiteral("Select top 20 *  from Build_FILE.dbo.DBUpdates where 1=1  and script like '%inf%'and (1=0  or runstatus=0 or runstatus is null ) ")
                   + localOrder
            << "tp";
        // Server listings filter and order by id; an empty newest local version gives id>0, and a
        // start date adds a datetime bound.
        QTest::newRow("server default, empty newest local version")
            << 1 << "tp" << "" << "" << "11/12/2026"
            << QStringLiteral("Select top 20 *  from UPDATES.dbo.DBUpdates where 1=1  and id>0 and [datetime]  > convert(datetime,'11/12/2026')    order by cast(id as bigint) asc  ")
            << "tp";
        QTest::newRow("server above the newest local version")
            << 1 << "td" << "" << "100" << ""
            << QStringLiteral("Select top 20 *  from UPDATES.dbo.DBUpdates where 1=1  and id>100   order by cast(id as bigint) desc  ") << "td";
        // Missing drops both "top 20" and the id>newest bound, even with t checked.
        QTest::newRow("server missing: no top, no newest filter")
            << 1 << "tm" << "" << "100" << ""
            << QStringLiteral("Select *  from UPDATES.dbo.DBUpdates where 1=1    order by cast(id as bigint) asc  ") << "tm";
        // A numeric search on the server matches the id and checks Show All (boxesAfter "ta").
        QTest::newRow("server numeric search checks Show All")
            << 1 << "t" << "7" << "100" << ""
            << QStringLiteral("Select top 20 *  from UPDATES.dbo.DBUpdates where 1=1  and id = '7'   order by cast(id as bigint) asc  ") << "ta";
    }

    void query()
    {
        QFETCH(int, index);
        QFETCH(QString, boxes);
        QFETCH(QString, search);
        QFETCH(QString, lastLocal);
        QFETCH(QString, startDate);
        QFETCH(QString, sql);
        QFETCH(QString, boxesAfter);

        ListFilters f = filters(boxes);
        f.searchString = search;
        f.startDate = startDate;
        QCOMPARE(listQuery(index, f, lastLocal), sql);
        QCOMPARE(letters(f), letters(filters(boxesAfter)));
    }

    // What the local grid holds for each filter, on real rows.
    void localListing_data()
    {
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("versions");

        // The rows are: 1 ran and succeeded, 2 ran with a NULL Success, 3 has RunStatus 0, 4 has
        // neither. So pending is 3 and 4, and Beta appears in 2 and 4.
        QTest::newRow("pending only") << "tp" << "" << QStringList{"3", "4"};
        QTest::newRow("both unchecked: empty") << "t" << "" << QStringList{};
        QTest::newRow("executed and pending, latest first") << "tped" << "" << QStringList{"4", "3", "2", "1"};
        QTest::newRow("numeric search finds a run script") << "tp" << "2" << QStringList{"2"};
        QTest::newRow("text search") << "tpe" << "Beta" << QStringList{"2", "4"};
    }

    void localListing()
    {
        QFETCH(QString, boxes);
        QFETCH(QString, search);
        QFETCH(QStringList, versions);

        DbUpdateFixture fx;
        fx.addLocalScript("1", "select 1 -- alpha", "1", "1");
        fx.addLocalScript("2", "select 2 -- Beta", "1", QVariant());
        fx.addLocalScript("3", "select 3 -- alpha", "0", QVariant());
        fx.addLocalScript("4", "select 4 -- Beta");
        UpdateDB job(fx.env);
        job.filters = filters(boxes);
        job.filters.searchString = search;
        QVERIFY(job.ListUpdates(0));

        QStringList listed;
        for (int r = 0; r < job.grid[0].rowCount(); ++r)
            listed << job.grid[0].cell(r, 1);
        QCOMPARE(listed, versions);
        // lastVer[0] is "4" for every row here, even when the filter leaves the grid empty.
        QCOMPARE(job.lastVer[0], QStringLiteral("4"));
        QCOMPARE(job.grid[0].columns.size(), 10);
    }

    // Blue for started, green for started and successful, none for pending; TAB as five blanks.
    void localCellsAndMarks()
    {
        DbUpdateFixture fx;
        fx.addLocalScript("1", "a\tb", "1", "1");
        fx.addLocalScript("2", "c", "1");
        fx.addLocalScript("3", "d", "0", "1");
        fx.addLocalScript("4", "e");
        UpdateDB job(fx.env);
        job.filters.executed = true;
        QVERIFY(job.ListUpdates(0));
        const UpdateGrid &g = job.grid[0];
        QCOMPARE(g.rowCount(), 4);
        // The TAB in the script is shown as five blanks in column 6.
        QCOMPARE(g.cell(0, 6), QStringLiteral("a     b"));
        QCOMPARE(g.cell(0, 7), QStringLiteral("tester"));   // the TAB did not shift the later cells
        // Row 3 has RunStatus 0 and Success 1 and is still marked Succeeded. Row 2 has RunStatus 1
        // and a NULL Success, so it is only Started.
        QCOMPARE(g.marks, (QVector<RowMark>{RowMark::Succeeded, RowMark::Started, RowMark::Succeeded, RowMark::None}));
    }

    void serverListing()
    {
        DbUpdateFixture fx;
        for (int i = 1; i <= 25; ++i)
            fx.addServerScript(QStringLiteral("select %1").arg(i));
        fx.addLocalScript("3", "select 3", "1", "1");
        fx.addLocalScript("5", "select 5");
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();

        // lbllastVer(0) is 5 from the local listing: the server lists 6.. at most 20 of them.
        QVERIFY(job.ListUpdates(0));
        // With lastVer[0] at 5, ids 6 to 25 qualify: twenty rows, exactly the cap. lastVer[1]
        // becomes the newest listed id.
        QVERIFY(job.ListUpdates(1));
        QCOMPARE(job.grid[1].rowCount(), 20);
        QCOMPARE(job.grid[1].cell(0, 0), QStringLiteral("6"));
        QCOMPARE(job.lastVer[1], QStringLiteral("25"));
        QVERIFY(fx.log.contains(QStringLiteral("Select top 20 *  from UPDATES.dbo.DBUpdates where 1=1  and id>5   order by cast(id as bigint) asc  ")));

        // Missing: every server script without a local copy, no top 20.
        job.filters.missing = true;
        QVERIFY(job.ListUpdates(1));
        // There are 25 server scripts minus local versions 3 and 5, so 23 rows. The third row is
        // id 4, after 1 and 2.
        QCOMPARE(job.grid[1].rowCount(), 23);
        QCOMPARE(job.grid[1].cell(2, 0), QStringLiteral("4"));

        // Nothing newer: the log says so.
        job.filters.missing = false;
        // Raising the newest local version to the server's last id leaves nothing above it.
        job.lastVer[0] = QStringLiteral("25");
        fx.log.clear();
        QVERIFY(job.ListUpdates(1));
        QCOMPARE(job.grid[1].rowCount(), 0);
        QVERIFY(fx.log.contains(QStringLiteral("no new updates.")));
    }

    // A listing that fails logs its error with the query, reopens the local connection and
    // reconnects the update server; a stop request leaves the grid as it was.
    void failureAndStop()
    {
        DbUpdateFixture fx;
        fx.addLocalScript("1", "select 1");
        UpdateDB job(fx.env);
        job.updateServer = fx.serverHost();
        QVERIFY(job.ListUpdates(0));

        // With a stop requested, ListUpdates still returns true and the grid keeps its one row.
        job.StopRequested = true;
        QVERIFY(job.ListUpdates(0));
        QCOMPARE(job.grid[0].rowCount(), 1);
        job.StopRequested = false;

        // Dropping the table makes the next local listing fail.
        fx.local.execute(QStringLiteral("drop table Build_File.dbo.DBUpdates"));
        fx.log.clear();
        QVERIFY(!job.ListUpdates(0));
        // Exactly two log entries: the engine error ending with the query text, then the reconnect
        // notice. The local connection is reopened once and the grid is emptied.
        QCOMPARE(fx.log.size(), 2);
        QVERIFY2(fx.log.at(0).startsWith(QStringLiteral("Invalid object name")), qPrintable(fx.log.at(0)));
        QVERIFY(fx.log.at(0).endsWith(listQuery(0, job.filters, QString())));
        QCOMPARE(fx.log.at(1), QStringLiteral("Connected to update server."));
        QCOMPARE(fx.reopened, 1);
        QCOMPARE(job.grid[0].rowCount(), 0);
    }

    void unreachableServer()
    {
        DbUpdateFixture fx;
        UpdateDB job(fx.env);
        job.updateServer = QStringLiteral("embedded:") + fx.siteFolder() + QStringLiteral("/nowhere");
        // Closing the fixture's server leaves the bad path as the only route, so the connect
        // attempt fails.
        fx.server.close();
        QVERIFY(!job.ListUpdates(1));
        // The first and last log entries both carry the host and the engine's reason.
        for (const QString &entry : {fx.log.first(), fx.log.last()}) {
            QVERIFY2(entry.startsWith(QStringLiteral("Cannot connect to update server. ") + job.updateServer + QStringLiteral(": ")),
                     qPrintable(entry));
            QVERIFY2(entry.contains(QStringLiteral("does not exist")), qPrintable(entry));   // the engine's reason
        }
        QVERIFY(job.serverConnectFailed());
    }

    void createTablesTwiceAndUpgrade()
    {
        DbUpdateFixture fx;
        fx.addLocalScript("1", "select 1");
        UpdateDB job(fx.env);
        // A second call on an existing store keeps its row and shows no dialog and no log line.
        job.createUpdatesDB(0);
        job.createUpdatesDB(0);
        QCOMPARE(fx.local.scalar(QStringLiteral("select count(*) from Build_File.dbo.DBUpdates")).toInt(), 1);
        QVERIFY(fx.dialogs.shown.isEmpty());
        QVERIFY(fx.log.isEmpty());
        // A new store finds its scripts by version through an index, made once.
        fx.local.setDefaultDatabase(QStringLiteral("Build_File"));
        QCOMPARE(fx.local.query(QStringLiteral("select name from sys.indexes where object_id = object_id('DBUpdates') and name is not null")).rows,
                 (QVector<db::Row>{{QStringLiteral("DBUpdates_byVersion")}}));

        // An older local table without the status columns.
        fx.local.execute(QStringLiteral("drop table Build_File.dbo.DBUpdates"));
        // This table has the older shape, without RunStatus and Success.
        fx.local.execute(QStringLiteral("create table Build_File.dbo.DBUpdates (ID bigint IDENTITY (1, 1) NOT NULL, Version varchar(88), Script text)"));
        fx.local.execute(QStringLiteral("insert into Build_File.dbo.DBUpdates (Version, Script) values ('7', 'x')"));
        // The upgrade adds both columns and sets them to 1 on the existing rows, then adds the
        // version index, logging one line for each change.
        job.updateLogDB();
        QCOMPARE(fx.log, (QStringList{
                             "Added Build_File.dbo.DBUpdates.RunStatus, set to 1 for every script in it.",
                             "Added Build_File.dbo.DBUpdates.Success, set to 1 for every script in it.",
                             "Added the index DBUpdates_byVersion to Build_File.dbo.DBUpdates."}));
        QCOMPARE(fx.localStatus("7", "RunStatus").toString(), QStringLiteral("1"));
        QCOMPARE(fx.localStatus("7", "Success").toString(), QStringLiteral("1"));
        // The older store also gets the index by version that a new one is made with.
        QCOMPARE(fx.local.query(QStringLiteral("select name from sys.indexes where object_id = object_id('DBUpdates') and name is not null")).rows,
                 (QVector<db::Row>{{QStringLiteral("DBUpdates_byVersion")}}));
        // Again, after a new script arrived: the two columns and the index exist and the log
        // says so (not the engine's errors), and the new script stays pending instead of
        // being marked as run.
        fx.local.execute(QStringLiteral("insert into Build_File.dbo.DBUpdates (Version, Script) values ('8', 'y')"));
        fx.log.clear();
        job.updateLogDB();
        QCOMPARE(fx.log, (QStringList{"Build_File.dbo.DBUpdates already has the column RunStatus.",
                                      "Build_File.dbo.DBUpdates already has the column Success.",
                                      "Build_File.dbo.DBUpdates already has the index DBUpdates_byVersion."}));
        QVERIFY(fx.localStatus("8", "RunStatus").isNull());
        QVERIFY(fx.localStatus("8", "Success").isNull());
        QCOMPARE(fx.localStatus("7", "Success").toString(), QStringLiteral("1"));
    }

private:
    // Maps box letters to ListFilters fields in any order; letters absent from the string leave
    // their box unchecked.
    static ListFilters filters(const QString &boxes)
    {
        ListFilters f;
        f.top50 = boxes.contains(u't');
        f.showPending = boxes.contains(u'p');
        f.executed = boxes.contains(u'e');
        f.descending = boxes.contains(u'd');
        f.missing = boxes.contains(u'm');
        f.showAll = boxes.contains(u'a');
        return f;
    }
    // Writes the boxes in the fixed order t p e d m a, so two filters compare equal whatever order
    // their letters came in.
    static QString letters(const ListFilters &f)
    {
        return QString::fromLatin1("%1%2%3%4%5%6")
            .arg(f.top50 ? "t" : "", f.showPending ? "p" : "", f.executed ? "e" : "", f.descending ? "d" : "",
                 f.missing ? "m" : "", f.showAll ? "a" : "");
    }
};

QTEST_MAIN(tst_dbupdate_store)
#include "tst_dbupdate_store.moc"
