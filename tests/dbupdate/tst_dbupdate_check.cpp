/*
 * Tests for the db-update --check command, which tries each pending script and prints a verdict
 * per script without changing the site. The check helper points the program at a fixture's site
 * folder, runs the command through runDbUpdateCommand and returns its exit code with stdout and
 * stderr joined. The hashes helper snapshots the site folder so a test can show that no file
 * changed. The tests expect exit code 0 when every script would run, 1 when one would fail, and 2
 * when the site or the update server cannot be read. The last test calls checkSite directly over a
 * recording driver to see what is sent on SQL Server.
 */
#include "DbUpdateFixture.h"
#include "admin/RecordingDriver.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "dbupdate/DbUpdateCommands.h"
#include "dbupdate/UpdateCheck.h"
#include "dbupdate/UpdateLock.h"
#include "dbupdate/UpdateServerConn.h"
#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTest>

// db-update --check: tonight's scripts tried on a copy of the site, the site left as it was.
class tst_dbupdate_check : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

    static int check(DbUpdateFixture &fx, QString *printed, const QString &host = QString())
    {
        // Reset before the run as well as after it, so state left by an earlier test or an earlier
        // check in the same test cannot leak into this one.
        shared::resetSharedStateForTests();
        platform::setProgramFolder(fx.siteFolder());
        // Points the command at the fixture's embedded store in the site folder, with Build_File
        // as the database.
        SaveDBServer(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=Build_File").arg(fx.siteFolder()));
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QStringList args{QStringLiteral("--check")};
        if (!host.isEmpty())
            args << QStringLiteral("--update-server") << host;
        // A host is passed only when given; without one the command picks its own update server.
        const int rc = runDbUpdateCommand(args, out, err);
        out.flush();
        err.flush();
        *printed = outText + errText;
        // Closes any update-server connection the command opened, so the next check or the test's
        // own reopen starts without it.
        UpdateServerConn().close();
        shared::resetSharedStateForTests();
        platform::setProgramFolder(QString());
        return rc;
    }

    // Every file of the site folder but DBServer.txt (which the test itself writes), by name.
    static QMap<QString, QByteArray> hashes(const QString &folder)
    {
        QMap<QString, QByteArray> out;
        // Not recursive: only files directly in the folder are hashed, hidden ones included. A
        // file that cannot be opened is left out of the map, not counted as changed.
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName() == u"DBServer.txt")
                continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                out.insert(it.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { settings::setSettingsRoot(m_settings.path()); }

    void secondOfThreeFails_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("batchLine");
        // Each row gives the failing second batch of script 9, the server's error text, and that
        // batch as the report echoes it.
        QTest::newRow("missing table") << QStringLiteral("INSERT INTO Billing.dbo.tbNowhere (a) VALUES (1)")
                                       << QStringLiteral("Invalid object name 'Billing.dbo.tbNowhere'.")
                                       << QStringLiteral("INSERT INTO Billing.dbo.tbNowhere (a) VALUES (1)");
        // Passes on a typeless engine; the server refuses it.
        QTest::newRow("type rule") << QStringLiteral("INSERT INTO Billing.dbo.tbCodes (Code) VALUES (`TOO LONG`)")
                                   << QStringLiteral("String or binary data would be truncated in table 'Billing.dbo.tbCodes', "
                                                     "column 'Code'. Truncated value: 'TOO L'.")
                                   << QStringLiteral("INSERT INTO Billing.dbo.tbCodes (Code) VALUES ('TOO LONG')");
    }

    void secondOfThreeFails()
    {
        QFETCH(QString, second);
        QFETCH(QString, error);
        QFETCH(QString, batchLine);
        DbUpdateFixture fx(7);
        // Script 8 creates tbCodes as varchar(5), so the truncation row fails only because script
        // 8's effect is visible to script 9.
        fx.addLocalScript(QStringLiteral("8"), QStringLiteral("CREATE TABLE Billing.dbo.tbCodes (Code varchar(5) NULL)\r\nGO\r\n"
                                                              "INSERT INTO Billing.dbo.tbCodes (Code) VALUES (`A1`)"));
        fx.addLocalScript(QStringLiteral("9"), QStringLiteral("SELECT 1\r\nGO\r\n") + second);
        fx.addLocalScript(QStringLiteral("10"), QStringLiteral("INSERT INTO Billing.dbo.tbCodes (Code) VALUES (`B2`)"));
        // Both fixture connections are closed before the snapshot, so neither is open while the
        // hashes are taken or while the command opens the stores.
        fx.local.close();
        fx.server.close();
        const auto before = hashes(fx.siteFolder());
        QVERIFY(before.contains(QStringLiteral("billing.sqlite")));

        QString printed;
        // The update server has nothing newer: a server host that holds an empty store.
        QCOMPARE(check(fx, &printed, fx.serverHost()), 1);
        const QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
        // Script 9 passes its SELECT 1 batch, and only the failing batch after GO is echoed,
        // indented four spaces with no trailing CRLF.
        QCOMPARE(lines.value(0), QStringLiteral("script 8: would run"));
        QCOMPARE(lines.value(1), QStringLiteral("script 9: would fail: ") + error);
        QCOMPARE(lines.value(2), QStringLiteral("    ") + batchLine);
        // A failure does not stop the check: script 10 is still tried after script 9 fails.
        QCOMPARE(lines.value(3), QStringLiteral("script 10: would run"));
        QCOMPARE(lines.size(), 4);

        // Every file except DBServer.txt is byte for byte the same, so nothing the check ran
        // reached the site's files.
        QCOMPARE(hashes(fx.siteFolder()), before);
        fx.local.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Build_File").arg(fx.siteFolder()));
        // The version stays 7, script 9 has no run status, and tbCodes was never created, so even
        // script 8's CREATE did not persist.
        QCOMPARE(fx.dbversion().toInt(), 7);
        QVERIFY(fx.localStatus(QStringLiteral("9"), "RunStatus").isNull());
        QVERIFY_THROWS_EXCEPTION(db::DbError, fx.local.execute(QStringLiteral("SELECT * FROM Billing.dbo.tbCodes")));
    }

    void serverScriptsRunAfterTheLocalOnes()
    {
        DbUpdateFixture fx(1);
        // With the site at version 1, only script 2 is reported as local work.
        fx.addLocalScript(QStringLiteral("1"), QStringLiteral("SELECT 1"), 1, 1);
        fx.addLocalScript(QStringLiteral("2"), QStringLiteral("CREATE TABLE Billing.dbo.tbNew (Flag tinyint)"));
        fx.addServerScript(QStringLiteral("SELECT 1"));   // ID 1: the site has it
        fx.addServerScript(QStringLiteral("SELECT 2"));   // ID 2: the site has it
        // Server script 3 inserts into tbNew, which only local script 2 creates. Getting an
        // overflow instead of a missing-table error shows the server scripts run after the local
        // ones, on the same copy.
        fx.addServerScript(QStringLiteral("INSERT INTO Billing.dbo.tbNew (Flag) VALUES (300)"));
        const int serverRows = fx.server.scalar(QStringLiteral("SELECT count(*) FROM Updates.dbo.DBUpdates")).toInt();
        fx.local.close();
        QString printed;
        QCOMPARE(check(fx, &printed, fx.serverHost()), 1);
        QCOMPARE(printed, QStringLiteral("script 2: would run\nserver script 3: would fail: "
                                         "Arithmetic overflow error for data type tinyint, value = 300.\n"
                                         "    INSERT INTO Billing.dbo.tbNew (Flag) VALUES (300)\n"));
        // Read, not stored: the local store did not get the server's script.
        fx.local.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Build_File").arg(fx.siteFolder()));
        // Both stores keep their row counts: the check reads the server's script but copies
        // nothing into the local DBUpdates.
        QCOMPARE(fx.local.scalar(QStringLiteral("SELECT count(*) FROM Build_File.dbo.DBUpdates")).toInt(), 2);
        QCOMPARE(fx.server.scalar(QStringLiteral("SELECT count(*) FROM Updates.dbo.DBUpdates")).toInt(), serverRows);
    }

    void unreadableSiteOrServer()
    {
        DbUpdateFixture fx(1);
        fx.addLocalScript(QStringLiteral("2"), QStringLiteral("SELECT 1"));
        fx.local.close();
        QString printed;
        // A server path that does not exist gives exit 2, yet the local script line is still
        // printed before the server error.
        QCOMPARE(check(fx, &printed, QStringLiteral("embedded:") + fx.siteFolder() + QStringLiteral("/nowhere")), 2);
        QVERIFY2(printed.startsWith(QStringLiteral("script 2: would run\nCannot check: the update server: Cannot connect to update server.")),
                 qPrintable(printed));

        // With the site's script store file gone, the check fails before listing any script, and
        // the message names the store.
        QVERIFY(QFile::remove(fx.siteFolder() + QStringLiteral("/build_file.sqlite")));
        // printed is overwritten by each call, so this assertion sees only the second run.
        QCOMPARE(check(fx, &printed, fx.serverHost()), 2);
        QVERIFY2(printed.startsWith(QStringLiteral("Cannot check: the site's script store: ")), qPrintable(printed));
    }

    void nightlyCycleIsNotHeldUp()
    {
        // A cycle holding the update lock (another workstation's, mid-run) does not stop the
        // check, and the check takes no lock that would hold up or double a cycle.
        DbUpdateFixture fx(1);
        fx.addLocalScript(QStringLiteral("2"), QStringLiteral("SELECT 1"));
        // The lock is held on the fixture's own connection, standing in for a cycle that is still
        // running.
        DatabaseUpdateLock cycle(&fx.local);
        QString why;
        QCOMPARE(cycle.acquire(&why), DatabaseUpdateLock::Outcome::Acquired);
        fx.local.beginTrans();
        // The cycle raises dbversion to 2 and commits while it still holds the lock; the check
        // below still lists script 2.
        fx.local.execute(QStringLiteral("UPDATE PATIENT_DATA.dbo.tbHospitalInfo SET dbversion = 2"));
        fx.local.commitTrans();
        QString printed;
        // The check returns at once with exit 0 rather than waiting for or refusing the held lock.
        QCOMPARE(check(fx, &printed, fx.serverHost()), 0);
        QCOMPARE(printed, QStringLiteral("script 2: would run\n"));
        cycle.release();
        db::Connection other;
        other.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Build_File").arg(fx.siteFolder()));
        // A fresh connection can take the lock right after release, so the check left no lock of
        // its own behind.
        DatabaseUpdateLock next(&other);
        QCOMPARE(next.acquire(&why), DatabaseUpdateLock::Outcome::Acquired);
    }

    void sqlServerCompilesEachBatch()
    {
        // On SQL Server the batches are compiled with SET NOEXEC ON on the site's connection.
        RecordingServer sql;
        ListFilters pending;
        // The recording server answers only the exact text of listQuery, so the filters must match
        // what checkSite builds for the pending list.
        pending.top50 = false;
        db::ResultSet scripts;
        scripts.columns = {QStringLiteral("ID"), QStringLiteral("Version"), QStringLiteral("Script")};
        scripts.rows = {{1, QStringLiteral("5"), QStringLiteral("SELECT 1\r\nGO\r\nUPDATE t SET a = `x`")},
                        {2, QStringLiteral("6"), QStringLiteral("EXEC sp_nothere")}};
        sql.results.insert(listQuery(0, pending, QString()), scripts);
        // Any batch containing sp_nothere is answered with an error.
        sql.failing = {QStringLiteral("sp_nothere")};
        db::Connection site;
        RecordingDriver::open(site, sql);
        // No update-server connection is given, only its error text, so the report must end in
        // exit code 2 even though the site was checked.
        const UpdateCheckReport report = checkSite(site.connectionString(), &site, nullptr, QStringLiteral("not connected"), QString());
        QCOMPARE(report.exitCode(), 2);   // the update server was not read
        // The first text sent is the listing query, so it is skipped here.
        const QStringList sent = sql.texts().mid(1);
        const auto compiled = [](const QString &batch) {
            return QStringList{QStringLiteral("SET NOEXEC ON"), batch, QStringLiteral("SET NOEXEC OFF")};
        };
        // Each batch split at GO keeps its trailing CRLF and is wrapped on its own in SET NOEXEC
        // ON and OFF, backticks turned into single quotes.
        QCOMPARE(sent, compiled(QStringLiteral("SELECT 1\r\n")) + compiled(QStringLiteral("UPDATE t SET a = 'x'\r\n"))
                           + compiled(QStringLiteral("EXEC sp_nothere\r\n")));
        const QStringList lines = report.lines();
        // Scripts are named by their Version column, not their ID, and on SQL Server a passing
        // script is reported as "compiles" rather than "would run".
        QCOMPARE(lines.value(0), QStringLiteral("script 5: compiles"));
        QCOMPARE(lines.value(1), QStringLiteral("script 6: would fail: Could not find stored procedure 'sp_nothere'."));
        QCOMPARE(lines.value(2), QStringLiteral("    EXEC sp_nothere"));
        QCOMPARE(lines.value(3), QStringLiteral("Cannot check: the update server: not connected"));
        // The report ends with a caution that compiling is weaker than running.
        QVERIFY(lines.value(4).startsWith(QStringLiteral("Compiled only (SET NOEXEC ON): a script that compiles can still fail when it runs")));
    }
};

// Runs each private slot in order, with secondOfThreeFails repeated once for each row of its _data
// slot.
QTEST_MAIN(tst_dbupdate_check)
#include "tst_dbupdate_check.moc"
