/*
 * Exercises the download layer built on HTTPClass: HttpGetFile and HttpGetFileDate against a
 * LocalHttpServer, plus the helpers MakePath, ReadTextFile and UpdateServerSettings. initTestCase
 * starts the server, installs the wait window and registers m_progress as the download progress
 * object, which cleanupTestCase removes again. Each test builds an UpdateFixture first, which
 * supplies the program folder, the local tree and a captured log, and may then change
 * updateServer() settings such as the server folder, password or address. Results are judged by
 * the files left on disk, the log text, the shared failed and cancelled flags, and the requests
 * the server recorded.
 */
#include "UpdateFixture.h"
#include "app/WindowRegistry.h"
#include "app/frmPlsWait.h"
#include "update/HTTPClass.h"
#include "update/WaitWindowProgress.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Downloads into the installation tree from the real test server.
class tst_httpgetfile : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    update::WaitWindowProgress m_progress;

    // Requests carry the credentials as a query string, so this keeps only the part before the
    // first '?' to compare paths alone.
    static QStringList pathsWithoutQuery(const QStringList &paths)
    {
        QStringList out;
        for (const QString &p : paths)
            out << p.section(u'?', 0, 0);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        installWaitWindow();
        // The progress object is process-wide. cleanupTestCase clears it, so nothing keeps
        // pointing at this member once the test object is gone.
        update::setDownloadProgress(&m_progress);
    }

    void cleanupTestCase() { update::setDownloadProgress(nullptr); }

    // A plain path, a leading backslash and forward slashes all reduce to one request below the
    // server folder with the credentials appended. The update list lands directly in the program
    // folder, not in a launcher subfolder.
    void relativePathFormsMeetAtOneFile_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::newRow("plain") << "launcher\\updates.txt";
        QTest::newRow("leading backslash") << "\\launcher\\updates.txt";
        QTest::newRow("slashes") << "/launcher/updates.txt";
    }
    void relativePathFormsMeetAtOneFile()
    {
        QFETCH(QString, remote);
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("apps/launcher/updates.txt"), "1|a|Lab|FILE|lab\\lab.exe\r\n");
        HttpGetFile(remote, true);
        QCOMPARE(m_server.requestedPaths(),
                 QStringList{QStringLiteral("/apps/launcher/updates.txt?Username=norvix&Password=tolbun")});
        QCOMPARE(UpdateFixture::read(site.programFolder() + QStringLiteral("/updates.txt")),
                 QByteArray("1|a|Lab|FILE|lab\\lab.exe\r\n"));
        QVERIFY(site.log.content.contains(QStringLiteral("Done get. ")
                                          + QDir::toNativeSeparators(site.programFolder() + QStringLiteral("/updates.txt"))));
        QVERIFY(!shared::requestFailed());
    }

    // Missing folders along the path are created, and a space in a name survives into both the
    // request and the local file name. The request asks for no-cache and carries the user agent
    // checked below.
    void newFoldersAreMadeAndSentRequestsAskForAFreshCopy()
    {
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("apps/dll/dll/x y.dll"), "dll");
        HttpGetFile(QStringLiteral("\\dll\\dll\\x y.dll"), false);
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("dll/dll/x y.dll"))), QByteArray("dll"));
        const QJsonObject r = m_server.requests().value(0);
        QCOMPARE(r.value(QStringLiteral("pragma")).toString(), QStringLiteral("no-cache"));
        QCOMPARE(r.value(QStringLiteral("userAgent")).toString(), QStringLiteral("HTTP Client"));
    }

    // With backup requested, the old file moves to the target name plus the first free number.
    // Here 1 and 2 are taken, so it becomes 3, the earlier backups keep their content, and no " -
    // new" file is left.
    void thirdBackupName()
    {
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "new");
        const QString target = site.local(QStringLiteral("lab/lab.exe"));
        UpdateFixture::write(target, "old");
        UpdateFixture::write(target + u'1', "first");
        UpdateFixture::write(target + u'2', "second");
        HttpGetFile(QStringLiteral("lab\\lab.exe"), true);
        QCOMPARE(UpdateFixture::read(target), QByteArray("new"));
        QCOMPARE(UpdateFixture::read(target + u'3'), QByteArray("old"));
        QCOMPARE(UpdateFixture::read(target + u'1'), QByteArray("first"));
        QVERIFY(!QFile::exists(target + QStringLiteral(" - new")));
    }

    // Without backup, the longer old content is fully replaced rather than partly overwritten.
    // Listing hidden files too catches a leftover temporary file.
    void withoutBackupTheTargetIsReplaced()
    {
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("apps/scripts/a.sql"), "fresh");
        const QString target = site.local(QStringLiteral("scripts/a.sql"));
        UpdateFixture::write(target, "stale content that is longer");
        HttpGetFile(QStringLiteral("scripts\\a.sql"), false);
        QCOMPARE(UpdateFixture::read(target), QByteArray("fresh"));
        // No backup, and no temporary file left beside it.
        QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.sql")});
    }

    // Each row makes the download fail in a different way: an error status, a refused password on
    // the auth route, a short body, or a redirect to another host.
    void failedRequestLeavesTheTargetAlone_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("password");
        QTest::newRow("404") << "status/404/apps" << "tolbun";
        QTest::newRow("500") << "status/500/apps" << "tolbun";
        QTest::newRow("credentials refused") << "auth/apps" << "wrong";
        QTest::newRow("short body") << "short/apps" << "tolbun";
        QTest::newRow("redirect to another host") << "redirectaway/apps" << "tolbun";
    }
    void failedRequestLeavesTheTargetAlone()
    {
        QFETCH(QString, folder);
        QFETCH(QString, password);
        UpdateFixture site(m_server);
        update::updateServer().txtfldrname = folder;
        update::updateServer().pass = password;
        m_server.put(QStringLiteral("apps/refused/lab.exe"), "served");
        const QString target = site.local(QStringLiteral("refused/lab.exe"));
        UpdateFixture::write(target, "installed");
        HttpGetFile(QStringLiteral("refused\\lab.exe"), false);
        // Every failure sets the flag and logs Request Fail without Done get. Both the installed
        // file and the folder listing stay as they were.
        QVERIFY(shared::requestFailed());
        QVERIFY(site.log.content.contains(QStringLiteral("Request Fail")));
        QVERIFY(!site.log.content.contains(QStringLiteral("Done get.")));
        QCOMPARE(UpdateFixture::read(target), QByteArray("installed"));
        QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lab.exe")});
        // A refused redirect is not followed: only the path asked for reached the server.
        for (const QString &p : m_server.requestedPaths())
            QVERIFY2(p.startsWith(u'/' + folder + u'/'), qPrintable(p));
    }

    // A link planted at the name the temporary copy once had (the target & " - new") is never
    // written through, whether the body is installed or refused for its hash: the file outside
    // keeps its content and the target is a regular file.
    void plantedLinkBesideTheTarget_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QByteArray>("sha256");
        QTest::addColumn<bool>("installed");
        const QByteArray body = "served body";
        // The listed hash is the hex SHA-256 of the served body. The 64 'a' characters have the
        // same length but do not match, and the update-list row passes no hash and is still
        // installed.
        const QByteArray right = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
        QTest::newRow("a file, hash as listed") << "lab/lab2.exe" << right << true;
        QTest::newRow("a file, hash refused") << "lab/lab2.exe" << QByteArray(64, 'a') << false;
        QTest::newRow("the update list") << "launcher/updates.txt" << QByteArray() << true;
    }
    void plantedLinkBesideTheTarget()
    {
#ifdef Q_OS_WIN
        QSKIP("symbolic links need privileges on Windows");
#endif
        QFETCH(QString, remote);
        QFETCH(QByteArray, sha256);
        QFETCH(bool, installed);
        UpdateFixture site(m_server);
        QTemporaryDir outside;
        const QString victim = outside.filePath(QStringLiteral("victim"));
        UpdateFixture::write(victim, "precious");
        m_server.put(QStringLiteral("apps/") + remote, "served body");
        const QString target = site.local(remote);
        QDir().mkpath(QFileInfo(target).path());
        // The link sits at the " - new" name and points outside the tree at the file whose content
        // must survive.
        QVERIFY(QFile::link(victim, target + QStringLiteral(" - new")));

        QCOMPARE(HttpGetFile(remote, true, sha256), installed);
        QCOMPARE(UpdateFixture::read(victim), QByteArray("precious"));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(QFileInfo::exists(target), installed);
        if (installed)
            QCOMPARE(UpdateFixture::read(target), QByteArray("served body"));
    }

    // A name from the update list is asked for as it is written, each part percent-encoded:
    // "%2e%2e" is a folder of that name below the server folder, never a step up.
    void encodedNamesAreRequestedLiterally()
    {
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("evil.txt"), "above the server folder");
        m_server.put(QStringLiteral("apps/lab/%2e%2e/%2e%2e/evil.txt"), "literal");
        QVERIFY(HttpGetFile(QStringLiteral("lab/%2e%2e/%2e%2e/evil.txt"), false));
        // Each '%' in the name is itself encoded as %25, so the server sees %252e and serves the
        // literal folder, and nothing above the local tree is written.
        QCOMPARE(pathsWithoutQuery(m_server.requestedPaths()),
                 QStringList{QStringLiteral("/apps/lab/%252e%252e/%252e%252e/evil.txt")});
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/%2e%2e/%2e%2e/evil.txt"))), QByteArray("literal"));
        QVERIFY(!QFile::exists(site.local(QStringLiteral("evil.txt"))));
    }

    // The folders a failed download made are gone again; those that were there stay.
    void failedDownloadLeavesNoNewFolders()
    {
        UpdateFixture site(m_server);
        QDir(site.root()).mkpath(QStringLiteral("lab"));
        // lab exists beforehand, while new and deeper exist only because of this download. After
        // the failure they are gone and lab remains.
        QVERIFY(!HttpGetFile(QStringLiteral("lab/new/deeper/missing.dll"), false));
        QVERIFY(QFileInfo(site.local(QStringLiteral("lab"))).isDir());
        QVERIFY(!QFileInfo::exists(site.local(QStringLiteral("lab/new"))));
    }

    void redirectOnTheSameServerIsFollowed()
    {
        UpdateFixture site(m_server);
        update::updateServer().txtfldrname = QStringLiteral("redirect/apps");
        m_server.put(QStringLiteral("apps/moved/lab.exe"), "moved here");
        HttpGetFile(QStringLiteral("moved\\lab.exe"), false);
        QVERIFY(!shared::requestFailed());
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("moved/lab.exe"))), QByteArray("moved here"));
        // Filtering on /moved/ drops unrelated requests. The first is the path asked for under
        // redirect/apps, and the redirected path under apps must appear after it.
        const QStringList moved = pathsWithoutQuery(m_server.requestedPaths()).filter(QStringLiteral("/moved/"));
        // (A connection the server closed may be tried again, so a path can show twice.)
        QCOMPARE(moved.first(), QStringLiteral("/redirect/apps/moved/lab.exe"));
        QVERIFY2(moved.contains(QStringLiteral("/apps/moved/lab.exe")), qPrintable(moved.join(u' ')));
    }

    void credentialsArePresentedWhenChallenged()
    {
        UpdateFixture site(m_server);
        update::updateServer().txtfldrname = QStringLiteral("auth/apps");
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "secret");
        HttpGetFile(QStringLiteral("lab\\lab.exe"), true);
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/lab.exe"))), QByteArray("secret"));
        const QList<QJsonObject> r = m_server.requests();
        QVERIFY(!r.isEmpty());
        // The first request goes out without an Authorization header. Only after the auth route
        // challenges does a later request carry Basic credentials.
        QVERIFY(r.first().value(QStringLiteral("authorization")).toString().isEmpty());   // only when asked
        QVERIFY(r.last().value(QStringLiteral("authorization")).toString().startsWith(QStringLiteral("Basic ")));
    }

    void cancelInTheMiddle()
    {
        UpdateFixture site(m_server);
        update::updateServer().txtfldrname = QStringLiteral("slow/apps");
        const QByteArray big(4 * 1024 * 1024, 'z');   // about five seconds at the slow pace
        m_server.put(QStringLiteral("apps/big/big.bin"), big);
        const QString target = site.local(QStringLiteral("big/big.bin"));
        UpdateFixture::write(target, "previous");

        QString sizeShown, progressShown;
        // The timer fires while HttpGetFile is still running, so the download keeps the event loop
        // turning. The timer reads the wait window's labels mid-transfer and then presses Cancel.
        QTimer::singleShot(800, [&] {
            auto *wait = qobject_cast<frmPlsWait *>(windows::existing(QStringLiteral("frmPlsWait")));
            QVERIFY(wait && wait->isVisible());
            sizeShown = wait->findChild<QLabel *>(QStringLiteral("lblFileSize"))->text();
            progressShown = wait->findChild<QLabel *>(QStringLiteral("lblDownloaded"))->text();
            wait->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
        QElapsedTimer clock;
        clock.start();
        HttpGetFile(QStringLiteral("big\\big.bin"), true);
        // Cancel must end the transfer well before the roughly five seconds the whole body would
        // take.
        QVERIFY2(clock.elapsed() < 3000, "the transfer went on after Cancel");
        // 4 MiB is 4194304 bytes, shown as 4194304 / 1024 = 4096kb.
        QCOMPARE(sizeShown, QStringLiteral("4096kb"));
        QVERIFY(progressShown.endsWith(QStringLiteral("% ")));
        QVERIFY(shared::downloadCancelled());
        QVERIFY(shared::requestFailed());
        QVERIFY(site.log.content.contains(QStringLiteral("Request Fail")));
        QCOMPARE(UpdateFixture::read(target), QByteArray("previous"));
        // Neither a temporary file nor a backup is left beside it.
        QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()});

        // The flag stays set until the next body download ends.
        update::updateServer().txtfldrname = QStringLiteral("apps");
        m_server.put(QStringLiteral("apps/small.txt"), "ok");
        QString method = QStringLiteral("GET");
        // A successful date lookup leaves the flag set; only the body download below clears it.
        update::httpClient()->GetFileDate(QStringLiteral("/apps/small.txt"), method);
        QVERIFY(shared::requestFailed());
        HttpGetFile(QStringLiteral("small.txt"), false);
        QVERIFY(!shared::requestFailed());
    }

    void waitWindowShowsSizeAndProgress_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("progress");
        // 2560 bytes are three 1 KB blocks, the last one short: 3072 / 2560 * 100 - 1.
        QTest::newRow("with length") << "apps" << "2.5kb" << "119% ";
        // Without a length the size counts as 1 byte; the file itself arrives whole.
        QTest::newRow("without length") << "nolen/apps" << "0.0009765625kb" << "307199% ";
    }
    void waitWindowShowsSizeAndProgress()
    {
        QFETCH(QString, folder);
        QFETCH(QString, size);
        QFETCH(QString, progress);
        UpdateFixture site(m_server);
        update::updateServer().txtfldrname = folder;
        const QByteArray body(2560, 'k');
        m_server.put(QStringLiteral("apps/lab/k.bin"), body);
        HttpGetFile(QStringLiteral("lab\\k.bin"), false);
        QVERIFY(!shared::requestFailed());
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/k.bin"))), body);
        auto *wait = qobject_cast<frmPlsWait *>(windows::existing(QStringLiteral("frmPlsWait")));
        QVERIFY(wait);
        // The window is hidden once the download ends, but its labels keep the last values
        // written: 2560 / 1024 = 2.5kb, and without a length 1 / 1024 gives the tiny size and 3072
        // / 1 * 100 - 1 = 307199%.
        QVERIFY(!wait->isVisible());
        QCOMPARE(wait->findChild<QLabel *>(QStringLiteral("lblFileSize"))->text(), size);
        QCOMPARE(wait->findChild<QLabel *>(QStringLiteral("lblDownloaded"))->text(), progress);
    }

    // With nothing listening, the log holds exactly one entry, the session stays closed and no
    // file is made. HttpGetFileDate afterwards returns empty and logs the same entry.
    void unreachableServer()
    {
        UpdateFixture site(m_server);
        update::updateServer().txtip = QStringLiteral("127.0.0.1:%1").arg(UpdateFixture::closedPort());
        HttpGetFile(QStringLiteral("launcher\\updates.txt"), true);
        QCOMPARE(site.log.content, QStringLiteral("Http not open.") + LogSeparator);
        QVERIFY(!update::sessionOpen());
        QVERIFY(!QFile::exists(site.programFolder() + QStringLiteral("/updates.txt")));
        site.log.content.clear();
        QCOMPARE(HttpGetFileDate(QStringLiteral("launcher\\updates.txt")), QString());
        QCOMPARE(site.log.content, QStringLiteral("Http not open.") + LogSeparator);
    }

    void remoteFileDate()
    {
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "x");
        QFile f(m_server.root() + QStringLiteral("/apps/lab/lab.exe"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC), QFileDevice::FileModificationTime));
        f.close();
        // The session is opened first. The date comes back as month/day/year with a 24-hour time
        // matching the UTC time set above, and a leading backslash is accepted.
        OpenUpdateServer();
        QCOMPARE(HttpGetFileDate(QStringLiteral("\\lab\\lab.exe")), QStringLiteral("03/04/2026 05:06:07"));
        // A missing remote file gives an empty string and logs Request Fail.
        QCOMPARE(HttpGetFileDate(QStringLiteral("lab\\none.exe")), QString());
        QVERIFY(site.log.content.contains(QStringLiteral("Request Fail")));
    }

    // Every folder of the parent path is created, but the final name is treated as a file and is
    // not made.
    void makePathCreatesEveryFolder()
    {
        QTemporaryDir dir;
        MakePath(dir.path() + QStringLiteral("/a/b/c/file.txt"));
        QVERIFY(QFileInfo(dir.path() + QStringLiteral("/a/b/c")).isDir());
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/a/b/c/file.txt")));
    }

    // Each line loses surrounding blanks and ends with CRLF, including the last line and empty
    // lines, so LF-only breaks become CRLF. An empty file gives an empty string, and a line ending
    // in go is kept as written.
    void readTextFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::newRow("trimmed lines") << QByteArray("  a b  \r\nc\n\n  d") << "a b\r\nc\r\n\r\nd\r\n";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("go line") << QByteArray("select 1 go\r\nselect 2") << "select 1 go\r\nselect 2\r\n";
    }
    void readTextFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        UpdateFixture site(m_server);
        UpdateFixture::write(site.programFolder() + QStringLiteral("/t.txt"), content);
        QCOMPARE(ReadTextFile(QStringLiteral("t.txt")), text);
    }

    // A missing file reads as empty and is created in the program folder.
    void readTextFileCreatesAMissingFile()
    {
        UpdateFixture site(m_server);
        QCOMPARE(ReadTextFile(QStringLiteral("none.txt")), QString());
        QVERIFY(QFile::exists(site.programFolder() + QStringLiteral("/none.txt")));
    }

    // The host is the text before a colon and the port the number after it. Without a colon the
    // port is 80, and surrounding blanks are trimmed first.
    void serverSettingsTakeAPort_data()
    {
        QTest::addColumn<QString>("txtip");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "updates.site" << "updates.site" << 80;
        QTest::newRow("host:port") << "10.0.0.5:8080" << "10.0.0.5" << 8080;
        QTest::newRow("blanks") << " updates.site:81 " << "updates.site" << 81;
    }
    void serverSettingsTakeAPort()
    {
        QFETCH(QString, txtip);
        QFETCH(QString, host);
        QFETCH(int, port);
        update::UpdateServerSettings s;
        s.txtip = txtip;
        QCOMPARE(s.host(), host);
        QCOMPARE(s.port(), port);
    }
};

QTEST_MAIN(tst_httpgetfile)
#include "tst_httpgetfile.moc"
