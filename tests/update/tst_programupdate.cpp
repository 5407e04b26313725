/*
 * Tests program updates: the ledger of installed updates (InstalledUpdates.txt) and the manifest
 * (updates.txt) in the program folder, applying FILE and SCRIPT entries, and the runProgramUpdate
 * command, against the local server and an embedded database. A ProgramUpdate is used in order:
 * LoadInstalledUpdates, then LoadManifest or GetUpdates (which fetches the manifest first), then
 * ProcessUpdate or ApplyAllUpdates. List1 holds installed lines, List2 new ones, and failures
 * collects what failed. Tests check the ledger byte for byte, files, permissions, server requests,
 * dialogs and the log. shared::resetSharedStateForTests is called between command runs and before
 * separate database reads.
 */
#include "UpdateFixture.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/ProcessLauncher.h"
#include "update/ProgramUpdate.h"
#include "update/UpdateCommands.h"

#include <QCryptographicHash>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// What the window would show, recorded.
struct RecordingView : update::UpdateView {
    // logFront calls are appended in call order, so index 0 is the earliest entry.
    QStringList log;            // txtLog entries, oldest first
    QStringList scriptsShown;
    // Raised when the update asks the program to end, which the tests expect after the launcher is
    // replaced.
    int ended = 0;
    void logFront(const QString &text) override { log.append(text); }
    void showScript(const QString &text) override { scriptsShown.append(text); }
    void endProgram() override { ++ended; }
};

// Ledger entries are manifest lines followed by a space and an optional mark such as "Disregard",
// each ending in "\r\n", with a blank line closing the file. Loaded, this gives installed IDs
// "|12|7|" and version 12, the top entry's ID.
const QByteArray Ledger = "12|a|Lab|FILE|lab\\lab.exe \r\n7|b|Lab|SCRIPT|scripts\\7.sql Disregard\r\n\r\n";

} // namespace

// The manifest, the ledger and applying updates, against the test server and the embedded
// database engine.
class tst_programupdate : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    platform::RecordingLauncher m_launcher;

    // The ledger and the manifest copy both sit in the program folder.
    static QString ledger(const UpdateFixture &site) { return site.programFolder() + QStringLiteral("/InstalledUpdates.txt"); }
    static QString manifest(const UpdateFixture &site) { return site.programFolder() + QStringLiteral("/updates.txt"); }

    // Puts the manifest on the test server at the path GetUpdates fetches it from.
    void publish(const QByteArray &lines) { m_server.put(QStringLiteral("apps/launcher/updates.txt"), lines); }

    // Opens its own connection to the embedded database folder and returns one value, so results
    // are read apart from the program's shared connection.
    static QVariant scalar(const QString &dbFolder, const QString &sql)
    {
        db::Connection c;
        c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=password").arg(dbFolder));
        return c.scalar(sql);
    }

private Q_SLOTS:
    // The server and the recording launcher serve the whole run; init only forgets earlier starts.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        platform::setProcessLauncher(&m_launcher);
    }
    void cleanupTestCase() { platform::setProcessLauncher(nullptr); }
    void init() { m_launcher.starts.clear(); }

    // Installed IDs are kept between '|' marks, so a membership test matches whole IDs. List1
    // keeps the ledger lines without line ends but with their trailing space and mark.
    // LoadManifest lists each non-blank manifest line whose ID is not installed; the line of
    // spaces gives nothing.
    void ledgerAndManifest()
    {
        UpdateFixture site(m_server);
        UpdateFixture::write(ledger(site), Ledger);
        UpdateFixture::write(manifest(site), "12|a|Lab|FILE|lab\\lab.exe\r\n  \r\n2|c|Lab|FILE|lab\\two.exe\r\n"
                                             "7|b|Lab|SCRIPT|scripts\\7.sql\r\n123|d|Rad|SCRIPT|scripts\\123.sql|x\r\n");
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        QCOMPARE(work.txtInstalledIDs, QStringLiteral("|12|7|"));
        QCOMPARE(work.txtInstalledVer, QStringLiteral("12"));
        QCOMPARE(work.List1, (QStringList{QStringLiteral("12|a|Lab|FILE|lab\\lab.exe "),
                                          QStringLiteral("7|b|Lab|SCRIPT|scripts\\7.sql Disregard")}));
        work.LoadManifest();
        // ID 2 is new although "|12|" holds a 2; 123 is new although it starts with 12.
        QCOMPARE(work.List2, (QStringList{QStringLiteral("2|c|Lab|FILE|lab\\two.exe"),
                                          QStringLiteral("123|d|Rad|SCRIPT|scripts\\123.sql|x")}));
        // A non-empty list shows the updates-available label and hides the info frame.
        QVERIFY(work.lblUpdatesAvailVisible);
        QVERIFY(!work.fraInfoVisible);

        work.List2.clear();
        work.chkScriptsOnly = true;
        work.LoadManifest();
        QCOMPARE(work.List2, QStringList{QStringLiteral("123|d|Rad|SCRIPT|scripts\\123.sql|x")});
    }

    // With neither file present, both are created. The installed IDs are just "|", the version is
    // empty, nothing is new, and the info frame shows "No new updates.".
    void missingFilesAreCreatedAndNothingIsNew()
    {
        UpdateFixture site(m_server);
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.LoadManifest();
        QVERIFY(QFile::exists(ledger(site)));
        QVERIFY(QFile::exists(manifest(site)));
        QCOMPARE(work.txtInstalledIDs, QStringLiteral("|"));
        QCOMPARE(work.txtInstalledVer, QString());
        QVERIFY(work.List2.isEmpty());
        QVERIFY(work.fraInfoVisible);
        QCOMPARE(work.lblINFO, QStringLiteral("No new updates."));
        QVERIFY(!work.lblUpdatesAvailVisible);
    }

    // MarkInstalled takes row 1 of List2 (ID 3), writes it to the top of the ledger as the line
    // plus " Disregard", and removes it from List2. The ID becomes the installed version, so a
    // fresh load offers only ID 2.
    void disregardWritesTheLedgerEntryOnTop()
    {
        UpdateFixture site(m_server);
        UpdateFixture::write(ledger(site), Ledger);
        UpdateFixture::write(manifest(site), "2|c|Lab|FILE|lab\\two.exe\r\n3|c|Lab|FILE|lab\\three.exe\r\n");
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.LoadManifest();
        work.MarkInstalled(update::UpdateList::New, 1, QStringLiteral("Disregard"));
        QCOMPARE(UpdateFixture::read(ledger(site)), "3|c|Lab|FILE|lab\\three.exe Disregard\r\n" + Ledger + "\r\n");
        QCOMPARE(work.List2, QStringList{QStringLiteral("2|c|Lab|FILE|lab\\two.exe")});
        QCOMPARE(work.txtInstalledVer, QStringLiteral("3"));
        work.List2.clear();
        work.LoadManifest();
        QCOMPARE(work.List2, QStringList{QStringLiteral("2|c|Lab|FILE|lab\\two.exe")});
    }

    // GetUpdates fetches the manifest and both lines are new. Processing row 0 downloads
    // lab\lab.exe from the server's apps folder into lab/lab.exe and records the line with a
    // trailing space, keeping the "|more" field. It also drops the line from List2, so the missing
    // file is row 0 next.
    void fileUpdateIsFetchedAndRecorded()
    {
        UpdateFixture site(m_server);
        publish("5|x|Lab|FILE|lab\\lab.exe|more\r\n6|x|Lab|FILE|lab\\gone.exe\r\n");
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "v2");
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.List2.size(), 2);
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true), update::UpdateOutcome::Recorded);
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/lab.exe"))), QByteArray("v2"));
        // A missing file is not recorded: the next check offers it again.
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true), update::UpdateOutcome::DownloadFailed);
        QVERIFY(site.log.content.contains(QStringLiteral("Request Fail")));
        // The failed download added nothing: the ledger holds only the one recorded entry and its
        // closing blank line.
        QCOMPARE(UpdateFixture::read(ledger(site)), QByteArray("5|x|Lab|FILE|lab\\lab.exe|more \r\n\r\n"));
        QCOMPARE(work.List2, QStringList{QStringLiteral("6|x|Lab|FILE|lab\\gone.exe")});
        QCOMPARE(work.failures.size(), 1);

        // Re-Get of an installed line fetches it again and records it once more.
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "v3");
        // Processing an installed line fetches the file again and records the entry once more, so
        // "…|more " comes back as "…|more  " with one more space.
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::Installed, true), update::UpdateOutcome::Recorded);
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/lab.exe"))), QByteArray("v3"));
        QCOMPARE(work.List1.first(), QStringLiteral("5|x|Lab|FILE|lab\\lab.exe|more  "));
    }

    // A FILE update that did not arrive stays new, whatever stopped it; the file in place stays.
    void failedFileDownloadIsNotRecorded_data()
    {
        // Each row points downloads at another server folder, or the whole server at a closed
        // port, so both FILE downloads fail the way the row names.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("404") << "status/404/apps" << false;
        QTest::newRow("short body") << "short/apps" << false;
        QTest::newRow("redirect to another host") << "redirectaway/apps" << false;
        QTest::newRow("server down") << "apps" << true;
    }
    void failedFileDownloadIsNotRecorded()
    {
        QFETCH(QString, folder);
        QFETCH(bool, serverDown);
        UpdateFixture site(m_server);
        publish("5|x|Lab|FILE|lab\\lab.exe\r\n6|x|Lab|FILE|lab\\other.exe\r\n");
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "a new lab program");
        m_server.put(QStringLiteral("apps/lab/other.exe"), "another new program");
        UpdateFixture::write(site.local(QStringLiteral("lab/lab.exe")), "installed");
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.List2.size(), 2);
        // Changed after GetUpdates, so the manifest itself still came from the usual folder.
        update::updateServer().txtfldrname = folder;
        if (serverDown) {
            update::updateServer().txtip = QStringLiteral("127.0.0.1:%1").arg(UpdateFixture::closedPort());
            update::setSessionOpen(false);
        }
        // Both lines stay new with one failure each, nothing is recorded, the installed lab.exe
        // keeps its bytes and other.exe never appears.
        work.ApplyAllUpdates();
        QCOMPARE(work.List2.size(), 2);
        QVERIFY(work.List1.isEmpty());
        QCOMPARE(UpdateFixture::read(ledger(site)), QByteArray());
        QCOMPARE(work.failures.size(), 2);
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/lab.exe"))), QByteArray("installed"));
        QVERIFY(!QFile::exists(site.local(QStringLiteral("lab/other.exe"))));
    }

    // Manifest paths are outside input: one that leaves the installation root, or names a
    // drive, a share or a control character, is refused before anything is fetched or run.
    void manifestPathOutsideTheRootIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        // The process ID keeps the marker unique to this run, so the closing scan of folders only
        // matches files this test planted.
        const QString mark = QStringLiteral("norvix-escape-%1").arg(QCoreApplication::applicationPid());
        QTest::newRow("backslash up") << "FILE" << QStringLiteral("..\\%1.txt").arg(mark);
        QTest::newRow("slash up") << "FILE" << QStringLiteral("../%1.txt").arg(mark);
        QTest::newRow("up inside a path") << "FILE" << QStringLiteral("lab\\..\\..\\%1.txt").arg(mark);
        QTest::newRow("deep") << "FILE" << QStringLiteral("..\\..\\..\\..\\..\\..\\..\\..\\tmp\\%1.txt").arg(mark);
        // The NUL sits inside the path, before ".txt".
        QTest::newRow("NUL") << "FILE" << QStringLiteral("lab\\lab.exe") + QChar(0) + QStringLiteral(".txt");
        QTest::newRow("control character") << "FILE" << QStringLiteral("lab\\lab\x01.exe");
        QTest::newRow("tab") << "FILE" << QStringLiteral("lab\\lab\t.exe");
        QTest::newRow("drive") << "FILE" << QStringLiteral("C:\\Windows\\%1.exe").arg(mark);
        QTest::newRow("drive-relative") << "FILE" << QStringLiteral("c:%1.exe").arg(mark);
        QTest::newRow("UNC") << "FILE" << QStringLiteral("\\\\server\\share\\%1.exe").arg(mark);
        QTest::newRow("UNC with slashes") << "FILE" << QStringLiteral("//server/share/%1.exe").arg(mark);
        // "lab\.." resolves to the root folder itself rather than to a file below it, and is
        // refused too.
        QTest::newRow("the root itself") << "FILE" << QStringLiteral("lab\\..");
        QTest::newRow("script up") << "SCRIPT" << QStringLiteral("..\\%1.sql").arg(mark);
        QTest::newRow("script deep") << "SCRIPT" << QStringLiteral("..\\..\\..\\..\\..\\..\\..\\..\\tmp\\%1.sql").arg(mark);
    }
    // The planted .sql files are what a script path leaving the root would reach, and the line is
    // checked before anything is fetched. The refusal happens in ProcessUpdate, not in
    // LoadManifest, which still lists the line.
    void manifestPathOutsideTheRootIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        UpdateFixture site(m_server);
        const QString mark = QStringLiteral("norvix-escape-%1").arg(QCoreApplication::applicationPid());
        // What an escaping script would find and run, and what an escaping file would replace.
        QStringList outside{QDir::tempPath() + u'/' + mark + QStringLiteral(".sql"),
                            QFileInfo(site.root()).absolutePath() + u'/' + mark + QStringLiteral(".sql")};
        // The temporary folder and the root's parent can be the same folder; keeping one entry
        // means a single file is planted and checked.
        outside.removeDuplicates();
        // The destructor removes the planted files even when a failed QCOMPARE returns early from
        // the test.
        struct RemoveOnExit {
            const QStringList &files;
            ~RemoveOnExit()
            {
                for (const QString &f : files)
                    QFile::remove(f);
            }
        } removeOnExit{outside};
        for (const QString &f : outside)
            UpdateFixture::write(f, "CREATE TABLE escaped (a int)\r\n");
        UpdateFixture::write(site.local(QStringLiteral("lab/lab.exe")), "installed");
        const QString line = QStringLiteral("7|x|m|") + kind + u'|' + path;
        // toLatin1 carries the NUL and the control characters byte for byte into the manifest.
        UpdateFixture::write(manifest(site), line.toLatin1() + "\r\n");
        RecordingView view;
        update::ProgramUpdate work(&view);
        work.LoadInstalledUpdates();
        work.LoadManifest();
        QCOMPARE(work.List2.size(), 1);
        // Refused leaves no server request, an empty ledger, the line still new, one failure and a
        // "Refused" log entry. No script is shown, and the lab folder holds only its untouched
        // lab.exe.
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true), update::UpdateOutcome::Refused);
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(UpdateFixture::read(ledger(site)), QByteArray());
        QCOMPARE(work.List2.size(), 1);
        QCOMPARE(work.failures.size(), 1);
        QVERIFY2(site.log.content.contains(QStringLiteral("Refused")), qPrintable(site.log.content));
        QVERIFY(view.scriptsShown.isEmpty());
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/lab.exe"))), QByteArray("installed"));
        QCOMPARE(QDir(site.local(QStringLiteral("lab"))).entryList(QDir::Files), QStringList{QStringLiteral("lab.exe")});
        for (const QString &f : outside)
            QCOMPARE(UpdateFixture::read(f), QByteArray("CREATE TABLE escaped (a int)\r\n"));
        // Nothing else of that name appeared beside the root or in the system's temporary folder.
        for (const QString &dir : {QDir::tempPath(), QFileInfo(site.root()).absolutePath()})
            QCOMPARE(QDir(dir).entryList({mark + QStringLiteral("*")}, QDir::Files),
                     QStringList{mark + QStringLiteral(".sql")});
    }

    // Each check keeps the copy it replaces, the ten newest of them: the eleventh takes the
    // place of the oldest, and the names stay updates.txt1 (oldest) to updates.txt10.
    void manifestKeepsTheTenNewestBackups()
    {
        // Each GetUpdates call replaces the manifest copy and moves the old one into the numbered
        // backups. After twelve checks the copy holds v12. updates.txt1 holds v2 and updates.txt10
        // holds v11, each backup n holding version n+1, and there is no updates.txt11.
        UpdateFixture site(m_server);
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        for (int n = 1; n <= 12; ++n) {
            publish("1|x|Lab|FILE|lab\\v" + QByteArray::number(n) + ".exe\r\n");
            work.GetUpdates();
        }
        QCOMPARE(UpdateFixture::read(manifest(site)), QByteArray("1|x|Lab|FILE|lab\\v12.exe\r\n"));
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(UpdateFixture::read(manifest(site) + QString::number(n)),
                     "1|x|Lab|FILE|lab\\v" + QByteArray::number(n + 1) + ".exe\r\n");
        QVERIFY(!QFileInfo::exists(manifest(site) + QStringLiteral("11")));
        QVERIFY(work.failures.isEmpty());
    }

    // The ledger, the update list copy and the started marks are files of the installation:
    // one that is a link leading out of the program folder is never written through.
    void ledgerLinkedOutIsRefused()
    {
#ifdef Q_OS_WIN
        QSKIP("symbolic links need privileges on Windows");
#endif
        // The ledger is a link to a file in a folder outside the installation. The download itself
        // succeeds, but recording must not write through the link. The outcome is Failed, the
        // outside file keeps its bytes, the link stays a link and the failure names the cause.
        UpdateFixture site(m_server);
        QTemporaryDir outside;
        const QString victim = outside.filePath(QStringLiteral("victim"));
        UpdateFixture::write(victim, "precious\r\n");
        QVERIFY(QFile::link(victim, ledger(site)));
        publish("5|x|Lab|FILE|lab\\lab.exe\r\n");
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "new");
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true), update::UpdateOutcome::Failed);
        QCOMPARE(UpdateFixture::read(victim), QByteArray("precious\r\n"));
        QVERIFY(QFileInfo(ledger(site)).isSymLink());
        QVERIFY2(work.failures.join(u'\n').contains(QStringLiteral("leads out of")), qPrintable(work.failures.join(u'\n')));
    }

    // A script marked as started and not recorded (the program was stopped in between) is not
    // run again by itself: the check says so and fails, until the administrator marks it done
    // (recorded, not run) or asks for it again (run once more).
    void interruptedScriptWaitsForTheAdministrator_data()
    {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("mark done") << "--mark-done" << 1;
        QTest::newRow("retry") << "--retry" << 2;
    }
    void interruptedScriptWaitsForTheAdministrator()
    {
        QFETCH(QString, decision);
        QFETCH(int, rowsAfter);
        UpdateFixture site(m_server);
        // The inner block closes its connection before the command opens the same database. The
        // table starts with the one row an interrupted run left.
        const QString dbFolder = site.useEmbeddedDatabase();
        {
            db::Connection c;
            c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=password").arg(dbFolder));
            c.execute(QStringLiteral("CREATE TABLE runs (a int)"));
            c.execute(QStringLiteral("INSERT INTO runs VALUES (1)"));   // what the cut-short run did
        }
        const QByteArray line = "60|x|Lab|SCRIPT|scripts\\60.sql";
        publish(line + "\r\n");
        m_server.put(QStringLiteral("apps/scripts/60.sql"), "INSERT INTO runs VALUES (1)\r\n");
        // The started-marks file names the line while the ledger has no entry, which is how a run
        // stopped during the script leaves things.
        UpdateFixture::write(site.programFolder() + QStringLiteral("/InstalledUpdates.started"), line + "\r\n");
        const QString interrupted = QStringLiteral("Update 60 was interrupted while its script ran: check whether it ran, "
                                                   "then mark it (program-update --mark-done 60, or --retry 60 to run it again).");

        // Each run goes to the test server and applies everything, plus any extra arguments. The
        // streams write into the given strings and flush when they are destroyed at the lambda's
        // end. Shared state is reset so the next run and the database reads start fresh.
        const auto run = [&](const QStringList &extra, QString *outText, QString *errText) {
            QTextStream o(outText);
            QTextStream e(errText);
            const int status = runProgramUpdate(QStringList{QStringLiteral("--server"), m_server.address(),
                                                            QStringLiteral("--apply-all")} + extra, o, e);
            shared::resetSharedStateForTests();
            return status;
        };
        QString out, err;
        // Without a decision the command exits 1 with the interrupted message. The script does not
        // run again, so the count stays 1, and nothing is recorded.
        QCOMPARE(run({}, &out, &err), 1);
        QVERIFY2(err.contains(interrupted), qPrintable(err));
        QCOMPARE(scalar(dbFolder, QStringLiteral("SELECT COUNT(*) FROM runs")).toInt(), 1);
        QCOMPARE(UpdateFixture::read(ledger(site)), QByteArray());

        out.clear();
        err.clear();
        // After a decision the command exits 0 with no error text. "--mark-done" records without
        // running, so the count stays 1, and "--retry" runs the script once more, giving 2. Both
        // write the entry with its trailing space and empty the started marks.
        QCOMPARE(run({decision, QStringLiteral("60")}, &out, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(scalar(dbFolder, QStringLiteral("SELECT COUNT(*) FROM runs")).toInt(), rowsAfter);
        QCOMPARE(UpdateFixture::read(ledger(site)), line + " \r\n\r\n");
        QCOMPARE(UpdateFixture::read(site.programFolder() + QStringLiteral("/InstalledUpdates.started")), QByteArray());

        // Settled once: asking again about it is an error.
        out.clear();
        err.clear();
        QCOMPARE(run({decision, QStringLiteral("60")}, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("update 60 is not an interrupted update")), qPrintable(err));
    }

    // Stopped after the record but before its mark was cleared: the administrator, seeing that
    // the script ran, marks it done; the ledger keeps one entry, not two.
    void markDoneAfterTheRecordKeepsOneEntry()
    {
        // The entry is already in the ledger and still marked as started. "--mark-done" only
        // reports that it is recorded and clears the mark, leaving the ledger as it was.
        UpdateFixture site(m_server);
        site.useEmbeddedDatabase();
        const QByteArray line = "61|x|Lab|SCRIPT|scripts\\61.sql";
        publish(line + "\r\n");
        UpdateFixture::write(ledger(site), line + " \r\n");
        UpdateFixture::write(site.programFolder() + QStringLiteral("/InstalledUpdates.started"), line + "\r\n");
        QString outText, errText;
        QTextStream o(&outText);
        QTextStream e(&errText);
        QCOMPARE(runProgramUpdate(QStringList{QStringLiteral("--server"), m_server.address(), QStringLiteral("--mark-done"),
                                              QStringLiteral("61")},
                                  o, e),
                 0);
        shared::resetSharedStateForTests();
        // The stream is still alive, so its buffered text must be flushed before outText is read.
        o.flush();
        QVERIFY2(outText.contains(QStringLiteral("Update 61 is already recorded as installed.")), qPrintable(outText));
        QCOMPARE(UpdateFixture::read(ledger(site)), line + " \r\n");
        QCOMPARE(UpdateFixture::read(site.programFolder() + QStringLiteral("/InstalledUpdates.started")), QByteArray());
    }

    // A folder or a file of the installation that is a symbolic link to somewhere else is
    // not written through; a link that stays inside the installation is.
    void linksOutOfTheRootAreNotFollowed_data()
    {
        QTest::addColumn<QString>("link");      // below the root
        QTest::addColumn<QString>("pointsTo");  // "out:" a path in a folder outside, "in:" one below the root
        QTest::addColumn<bool>("written");
        QTest::newRow("a folder linked out") << "lab" << "out:" << false;
        QTest::newRow("the file linked out") << "lab/lab.exe" << "out:lab.exe" << false;
        QTest::newRow("a link to nothing") << "lab/lab.exe" << "out:missing/lab.exe" << false;
        // lab is a link to lab-4.1 below the root, so the download lands in lab-4.1/lab.exe.
        QTest::newRow("a folder linked inside") << "lab" << "in:lab-4.1" << true;
    }
    void linksOutOfTheRootAreNotFollowed()
    {
#ifdef Q_OS_WIN
        QSKIP("symbolic links need privileges on Windows");
#endif
        QFETCH(QString, link);
        QFETCH(QString, pointsTo);
        QFETCH(bool, written);
        UpdateFixture site(m_server);
        QTemporaryDir outside;
        UpdateFixture::write(outside.filePath(QStringLiteral("lab.exe")), "outside");
        QDir(site.root()).mkpath(QStringLiteral("lab-4.1"));
        // "out:" is four characters and "in:" three; the rest is the path in the outside folder or
        // below the root.
        const QString target = pointsTo.startsWith(QLatin1String("out:")) ? outside.filePath(pointsTo.mid(4))
                                                                           : site.local(pointsTo.mid(3));
        // Makes the link's parent folder, as a path relative to the root: the root and its
        // separator are cut from the front.
        QDir(site.root()).mkpath(QFileInfo(site.local(link)).path().mid(site.root().size() + 1));
        // "out:" with nothing after it links to the outside folder itself rather than to a file in
        // it.
        QVERIFY(QFile::link(pointsTo == QLatin1String("out:") ? outside.path() : target, site.local(link)));
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "from the server");
        // The fetch's result is read back through shared::requestFailed.
        HttpGetFile(QStringLiteral("lab\\lab.exe"), false);
        QCOMPARE(!shared::requestFailed(), written);
        // In every row the outside folder still holds only its own lab.exe, unchanged, so nothing
        // was written through the link.
        QCOMPARE(UpdateFixture::read(outside.filePath(QStringLiteral("lab.exe"))), QByteArray("outside"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("lab.exe")});
        if (written)
            QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab-4.1/lab.exe"))), QByteArray("from the server"));
        else
            QVERIFY2(site.log.content.contains(QStringLiteral("leads through a link")), qPrintable(site.log.content));
    }

    // The file takes the permissions of the one it replaces; a new program the launcher
    // would start is made executable.
    void permissionsOfTheReplacedFileAreKept_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("before");   // -1: no file there yet
        QTest::addColumn<bool>("executable");
        // Modes are octal. -1 means the file does not exist beforehand, and a new executable is
        // expected to get exactly 0755.
        QTest::newRow("replaced program") << "lab\\lab" << 0755 << true;
        QTest::newRow("replaced launcher") << "launcher\\norvixlauncher" << 0750 << true;
        QTest::newRow("replaced private file") << "lab\\lab.ini" << 0600 << false;
        QTest::newRow("new program") << "lab\\new.exe" << -1 << true;
        QTest::newRow("new launcher") << "launcher\\norvixlauncher" << -1 << true;
        QTest::newRow("new text file") << "lab\\readme.txt" << -1 << false;
    }
    void permissionsOfTheReplacedFileAreKept()
    {
#ifdef Q_OS_WIN
        QSKIP("no executable bit on Windows");
#endif
        QFETCH(QString, path);
        QFETCH(int, before);
        QFETCH(bool, executable);
        UpdateFixture site(m_server);
        QString served = path;
        served.replace(u'\\', u'/');
        m_server.put(QStringLiteral("apps/") + served, "#!/bin/sh\nexit 0\n");
        const QString target = site.local(served);
        if (before >= 0) {
            UpdateFixture::write(target, "old");
            // chmod sets the exact mode, whatever the process umask, so the comparison after the
            // download is exact.
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(before)) == 0);
        }
        HttpGetFile(path, true);
        QVERIFY(!shared::requestFailed());
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
        // The 07777 mask drops the file-type bits and keeps the permission bits together with
        // setuid, setgid and sticky.
        const int mode = int(st.st_mode & 07777);
        if (before >= 0)
            QCOMPARE(mode, before);
        else if (executable)
            QCOMPARE(mode, 0755);
        // In every row the owner's execute bit must match whether the file is expected to be
        // executable.
        QCOMPARE(bool(mode & S_IXUSR), executable);
    }

    // Fields after the fifth may carry "sha256=" and the file's hash; a download that does
    // not match it is a failed request.
    void sha256Field_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("installed");
        const QByteArray body = "CREATE TABLE hashed (a int)\r\n";
        const QString good = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
        // A 64-character hex value used as the mismatching hash.
        const QString bad = QString(64, u'0');
        QTest::newRow("file matches") << "FILE" << QStringLiteral("|sha256=") + good << true;
        QTest::newRow("file matches, upper case, later field") << "FILE" << QStringLiteral("|note|sha256=") + good.toUpper() << true;
        QTest::newRow("file differs") << "FILE" << QStringLiteral("|sha256=") + bad << false;
        QTest::newRow("file differs, later field") << "FILE" << QStringLiteral("|v2|sha256=") + bad + u'|' << false;
        // "sha256=short" is not a 64-character hash; the download is expected to be installed, so
        // such a field does not count as a hash.
        QTest::newRow("no hash") << "FILE" << QStringLiteral("|anything at all|sha256=short") << true;
        QTest::newRow("script matches") << "SCRIPT" << QStringLiteral("|sha256=") + good << true;
        QTest::newRow("script differs") << "SCRIPT" << QStringLiteral("|sha256=") + bad << false;
    }
    void sha256Field()
    {
        QFETCH(QString, kind);
        QFETCH(QString, extra);
        QFETCH(bool, installed);
        REQUIRE_EMBEDDED_ENGINE();
        UpdateFixture site(m_server);
        const QString dbFolder = site.useEmbeddedDatabase();
        // OpenDB connects the shared connection that SCRIPT updates run on.
        OpenDB();
        QVERIFY(shared::isConnected());
        m_server.put(QStringLiteral("apps/lab/hashed.sql"), "CREATE TABLE hashed (a int)\r\n");
        const QString target = site.local(QStringLiteral("lab/hashed.sql"));
        UpdateFixture::write(target, "old");
        publish((QStringLiteral("9|x|Lab|") + kind + QStringLiteral("|lab\\hashed.sql") + extra + QStringLiteral("\r\n")).toLatin1());
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.List2.size(), 1);
        // A matching or missing hash gives Recorded. A mismatch gives DownloadFailed, keeps the
        // old bytes, records nothing and logs "SHA-256". No " - new" file remains either way.
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true),
                 installed ? update::UpdateOutcome::Recorded : update::UpdateOutcome::DownloadFailed);
        QCOMPARE(work.List1.size(), installed ? 1 : 0);
        QCOMPARE(UpdateFixture::read(target), installed ? QByteArray("CREATE TABLE hashed (a int)\r\n") : QByteArray("old"));
        QVERIFY(!QFile::exists(target + QStringLiteral(" - new")));
        if (!installed)
            QVERIFY(site.log.content.contains(QStringLiteral("SHA-256")));
        shared::resetSharedStateForTests();
        bool tableMade = true;
        // scalar throws DbError when the table is missing. The table exists only for an installed
        // SCRIPT, since a FILE update just stores the bytes.
        try {
            scalar(dbFolder, QStringLiteral("SELECT COUNT(*) FROM hashed"));
        } catch (const db::DbError &) {
            tableMade = false;
        }
        QCOMPARE(tableMade, kind == QLatin1String("SCRIPT") && installed);
    }

    void updateAllWorksFromTheLastEntry()
    {
        UpdateFixture site(m_server);
        publish("1|x|Lab|FILE|a\\one.exe\r\n2|x|Lab|FILE|a\\two.exe\r\n3|x|Lab|FILE|a\\three.exe\r\n");
        for (const char *n : {"one", "two", "three"})
            m_server.put(QStringLiteral("apps/a/%1.exe").arg(QLatin1String(n)), n);
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.GetUpdates();
        // Clearing here leaves only the requests made by ApplyAllUpdates, not the manifest fetch.
        m_server.clearRequests();
        work.ApplyAllUpdates();
        QStringList order;
        // section drops any query string, so only the paths are compared.
        for (const QString &p : m_server.requestedPaths())
            order << p.section(u'?', 0, 0);
        // Entries are applied from the last to the first. Each record goes on top of the ledger,
        // so the entry applied last, one.exe, heads List1.
        QCOMPARE(order, (QStringList{QStringLiteral("/apps/a/three.exe"), QStringLiteral("/apps/a/two.exe"),
                                     QStringLiteral("/apps/a/one.exe")}));
        QCOMPARE(work.List1.first(), QStringLiteral("1|x|Lab|FILE|a\\one.exe "));
        QVERIFY(work.List2.isEmpty());
    }

    void launcherReplacedRestarts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("windows name") << "launcher\\NorvixLauncher.exe";
        QTest::newRow("linux name") << "launcher\\norvixlauncher";
    }
    // The launcher entry is last in the manifest, so it is applied first. Replacing it ends the
    // program once and starts the new launcher minimised from its local path.
    void launcherReplacedRestarts()
    {
        QFETCH(QString, path);
        UpdateFixture site(m_server);
        QString served = path;
        served.replace(u'\\', u'/');
        m_server.put(QStringLiteral("apps/") + served, "new launcher");
        publish("1|x|Lab|FILE|lab\\first.exe\r\n9|x|Launcher|FILE|" + path.toLatin1() + "\r\n");
        RecordingView view;
        update::ProgramUpdate work(&view);
        work.LoadInstalledUpdates();
        work.GetUpdates();
        work.ApplyAllUpdates();
        QCOMPARE(view.ended, 1);
        QCOMPARE(m_launcher.starts.size(), 1);
        QCOMPARE(m_launcher.starts.first().program, site.local(served));
        QCOMPARE(m_launcher.starts.first().style, platform::WindowStyle::Minimised);
        // The program ends at once: the entry before the launcher is left for the next run.
        QCOMPARE(work.List2, QStringList{QStringLiteral("1|x|Lab|FILE|lab\\first.exe")});
    }

    // When the new launcher cannot start, the update is still recorded, the program does not end
    // and the launcher's failure text is logged.
    void launcherThatCannotStartKeepsTheProgramRunning()
    {
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("apps/launcher/norvixlauncher.exe"), "new launcher");
        publish("9|x|Launcher|FILE|launcher\\norvixlauncher.exe\r\n");
        m_launcher.failing << site.programFolder() + QStringLiteral("/norvixlauncher.exe");
        RecordingView view;
        update::ProgramUpdate work(&view);
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true), update::UpdateOutcome::Recorded);
        QCOMPARE(view.ended, 0);
        QVERIFY(site.log.content.contains(m_launcher.failureText));
        // The failing path is forgotten so later tests' launches succeed.
        m_launcher.failing.clear();
    }

    // The single "go" splits the body into two batches, run in order. The log shows the fetch
    // messages, then each batch as run: "CREATE TABLE t40 (a int) " and "\nINSERT INTO t40 VALUES
    // (4)\r\n". No dialog appears, and the table ends up holding 4.
    void twoLineScriptRunsAsTwoBatches()
    {
        REQUIRE_EMBEDDED_ENGINE();
        UpdateFixture site(m_server);
        const QString dbFolder = site.useEmbeddedDatabase();
        OpenDB();
        QVERIFY(shared::isConnected());
        publish("40|x|Lab|SCRIPT|scripts\\40.sql\r\n");
        m_server.put(QStringLiteral("apps/scripts/40.sql"), "CREATE TABLE t40 (a int) go\r\nINSERT INTO t40 VALUES (4)");
        RecordingView view;
        update::ProgramUpdate work(&view);
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true), update::UpdateOutcome::Recorded);
        QCOMPARE(view.log, (QStringList{QStringLiteral("Getting script..."), QStringLiteral("Done getting script..."),
                                        QStringLiteral("CREATE TABLE t40 (a int) "),
                                        QStringLiteral("\nINSERT INTO t40 VALUES (4)\r\n")}));
        QVERIFY(site.dialogs.shown.isEmpty());
        QCOMPARE(UpdateFixture::read(ledger(site)), QByteArray("40|x|Lab|SCRIPT|scripts\\40.sql \r\n\r\n"));
        shared::resetSharedStateForTests();
        QCOMPARE(scalar(dbFolder, QStringLiteral("SELECT a FROM t40")).toInt(), 4);
    }

    // The script has three batches separated by "GO" and "Go" lines, and the second fails. The
    // first answer is to "continue running", and No stops before the third batch with Stopped.
    // After Yes the third batch runs and a second question asks whether to mark the update, giving
    // Recorded or NotRecorded.
    void failingBatch_data()
    {
        QTest::addColumn<QList<platform::Answer>>("answers");
        QTest::addColumn<bool>("thirdRan");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<int>("outcome");
        using A = platform::Answer;
        QTest::newRow("yes, yes") << QList<A>{A::Yes, A::Yes} << true << true << int(update::UpdateOutcome::Recorded);
        QTest::newRow("yes, no") << QList<A>{A::Yes, A::No} << true << false << int(update::UpdateOutcome::NotRecorded);
        QTest::newRow("no") << QList<A>{A::No} << false << false << int(update::UpdateOutcome::Stopped);
    }
    void failingBatch()
    {
        QFETCH(QList<platform::Answer>, answers);
        QFETCH(bool, thirdRan);
        QFETCH(bool, recorded);
        QFETCH(int, outcome);
        REQUIRE_EMBEDDED_ENGINE();
        UpdateFixture site(m_server);
        const QString dbFolder = site.useEmbeddedDatabase();
        OpenDB();
        publish("50|x|Lab|SCRIPT|scripts\\50.sql\r\n");
        m_server.put(QStringLiteral("apps/scripts/50.sql"),
                     "CREATE TABLE t50 (a int)\r\nGO\r\nINSERT INTO nosuch VALUES (1)\r\nGo\r\nINSERT INTO t50 VALUES (3)\r\n");
        for (auto a : answers)
            site.dialogs.queue(a);
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(int(work.ProcessUpdate(0, update::UpdateList::New, true)), outcome);
        // Every queued answer must have been used, so the question count matches each row.
        QCOMPARE(site.dialogs.answersLeft(), 0);
        const QString first = site.dialogs.shown.first().text;
        // The first dialog starts with the continue question and ends with the failing batch's
        // SQL.
        QVERIFY2(first.startsWith(QStringLiteral("Error running script. Continue running rest of script? , Error ")), qPrintable(first));
        QVERIFY2(first.endsWith(QStringLiteral(" SQL: \nINSERT INTO nosuch VALUES (1)\r\n .")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("nosuch")));
        if (answers.size() == 2)
            QCOMPARE(site.dialogs.shown.at(1).text, QStringLiteral("Script has errors, mark as updated?"));
        QCOMPARE(work.List2.isEmpty(), recorded);
        QCOMPARE(UpdateFixture::read(ledger(site)),
                 recorded ? QByteArray("50|x|Lab|SCRIPT|scripts\\50.sql \r\n\r\n") : QByteArray());
        shared::resetSharedStateForTests();
        // The table gets its row only when the third batch ran.
        QCOMPARE(scalar(dbFolder, QStringLiteral("SELECT COUNT(*) FROM t50")).toInt(), thirdRan ? 1 : 0);
    }

    // Without DBServer.txt, OpenDB leaves no database. The script's batches are still listed in
    // the log and the update is recorded.
    void withoutDatabaseScriptsAreListedAndRecorded()
    {
        UpdateFixture site(m_server);
        OpenDB();   // no DBServer.txt
        QVERIFY(shared::noDatabase());
        publish("60|x|Lab|SCRIPT|scripts\\60.sql\r\n");
        m_server.put(QStringLiteral("apps/scripts/60.sql"), "select 1 go\r\nselect 2");
        RecordingView view;
        update::ProgramUpdate work(&view);
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true), update::UpdateOutcome::Recorded);
        QVERIFY(view.log.contains(QStringLiteral("select 1 ")));
        QCOMPARE(work.List1.first(), QStringLiteral("60|x|Lab|SCRIPT|scripts\\60.sql "));
    }

    // Passing false fetches the script and shows it without running it. The shown text has the
    // spaces trimmed at both ends and ends in "\r\n". The outcome is Viewed, the line stays new
    // and nothing is installed.
    void viewingAScriptRunsNothing()
    {
        UpdateFixture site(m_server);
        publish("70|x|Lab|SCRIPT|scripts\\70.sql\r\n");
        m_server.put(QStringLiteral("apps/scripts/70.sql"), "  drop table everything  \r\n");
        RecordingView view;
        update::ProgramUpdate work(&view);
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, false), update::UpdateOutcome::Viewed);
        QCOMPARE(view.scriptsShown, QStringList{QStringLiteral("drop table everything\r\n")});
        QCOMPARE(work.List2.size(), 1);
        QVERIFY(work.List1.isEmpty());
    }

    // The script is not on the server, so it is not recorded. An entry of kind ZIP is Ignored.
    // Both lines stay new.
    void scriptThatCannotBeFetchedIsNotRecorded()
    {
        UpdateFixture site(m_server);
        publish("80|x|Lab|SCRIPT|scripts\\80.sql\r\n81|x|Lab|ZIP|a.zip\r\n");
        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        work.GetUpdates();
        QCOMPARE(work.ProcessUpdate(0, update::UpdateList::New, true), update::UpdateOutcome::DownloadFailed);
        QCOMPARE(work.ProcessUpdate(1, update::UpdateList::New, true), update::UpdateOutcome::Ignored);
        QCOMPARE(work.List2.size(), 2);
        QVERIFY(work.List1.isEmpty());
    }

    // Entry 1 is already installed. "--scripts-only" prints only the new SCRIPT line and changes
    // nothing. "--apply-all" then applies 3 before 2, and each goes on top, so the ledger starts
    // with 2, then 3, then the old entry 1. The table t3 exists but is empty.
    void commandPrintsAndAppliesEverything()
    {
        REQUIRE_EMBEDDED_ENGINE();
        UpdateFixture site(m_server);
        const QString dbFolder = site.useEmbeddedDatabase();
        UpdateFixture::write(ledger(site), "1|x|Lab|FILE|lab\\old.exe \r\n");
        publish("1|x|Lab|FILE|lab\\old.exe\r\n2|x|Lab|FILE|lab\\new.exe\r\n3|x|Lab|SCRIPT|s\\3.sql\r\n");
        m_server.put(QStringLiteral("apps/lab/new.exe"), "new");
        m_server.put(QStringLiteral("apps/s/3.sql"), "CREATE TABLE t3 (a int)\r\n");

        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(runProgramUpdate({QStringLiteral("--scripts-only")}, out, err), 0);
        QVERIFY2(outText.contains(QStringLiteral("New updates:\n3|x|Lab|SCRIPT|s\\3.sql\n")), qPrintable(outText));
        QVERIFY(!outText.contains(QStringLiteral("2|x|Lab")));
        QCOMPARE(UpdateFixture::read(ledger(site)), QByteArray("1|x|Lab|FILE|lab\\old.exe \r\n"));

        outText.clear();
        QCOMPARE(runProgramUpdate({QStringLiteral("--apply-all")}, out, err), 0);
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/new.exe"))), QByteArray("new"));
        QVERIFY(UpdateFixture::read(ledger(site)).startsWith("2|x|Lab|FILE|lab\\new.exe \r\n3|x|Lab|SCRIPT|s\\3.sql \r\n1|"));
        shared::resetSharedStateForTests();
        QCOMPARE(scalar(dbFolder, QStringLiteral("SELECT COUNT(*) FROM t3")).toInt(), 0);
    }

    // Headless, a script that could not run is a failure, not an installed update.
    void commandWithoutDatabaseRecordsNoScript_data()
    {
        QTest::addColumn<QByteArray>("dbServer");   // empty: no DBServer.txt
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("damaged") << QByteArray("not a connection string at all\r\n");
    }
    // In both rows there is no usable database, so "--apply-all" exits 1 and names the script line
    // on stderr. The FILE entry, which needs no database, is still recorded.
    void commandWithoutDatabaseRecordsNoScript()
    {
        QFETCH(QByteArray, dbServer);
        UpdateFixture site(m_server);
        if (!dbServer.isEmpty())
            UpdateFixture::write(site.programFolder() + QStringLiteral("/DBServer.txt"), dbServer);
        publish("4|x|Lab|SCRIPT|s\\4.sql\r\n5|x|Lab|FILE|lab\\5.exe\r\n");
        m_server.put(QStringLiteral("apps/s/4.sql"), "CREATE TABLE t4 (a int)\r\n");
        m_server.put(QStringLiteral("apps/lab/5.exe"), "five");
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(runProgramUpdate({QStringLiteral("--apply-all")}, out, err), 1);
        QVERIFY2(errText.contains(QStringLiteral("4|x|Lab|SCRIPT|s\\4.sql")), qPrintable(errText));
        // The file update does not need the database and is installed.
        QCOMPARE(UpdateFixture::read(ledger(site)), QByteArray("5|x|Lab|FILE|lab\\5.exe \r\n\r\n"));
    }

    // A failing batch makes the command exit 1, name the line and record nothing. An unreachable
    // server also gives 1, and an unknown option gives 2.
    void commandFailsOnAFailingBatchAndLeavesItUnrecorded()
    {
        REQUIRE_EMBEDDED_ENGINE();
        UpdateFixture site(m_server);
        site.useEmbeddedDatabase();
        platform::setDialogs(nullptr);   // the command's own answers: No to every question
        publish("4|x|Lab|SCRIPT|s\\4.sql\r\n");
        m_server.put(QStringLiteral("apps/s/4.sql"), "INSERT INTO nosuch VALUES (1)\r\n");
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(runProgramUpdate({QStringLiteral("--apply-all"), QStringLiteral("--folder"), QStringLiteral("apps")}, out, err), 1);
        QVERIFY(errText.contains(QStringLiteral("4|x|Lab|SCRIPT|s\\4.sql")));
        QCOMPARE(UpdateFixture::read(ledger(site)), QByteArray());

        QCOMPARE(runProgramUpdate({QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(UpdateFixture::closedPort())}, out, err), 1);
        QCOMPARE(runProgramUpdate({QStringLiteral("--bogus")}, out, err), 2);
    }
};

QTEST_MAIN(tst_programupdate)
#include "tst_programupdate.moc"
