#include "UpdateFixture.h"
#include "app/WindowRegistry.h"
#include "app/frmPlsWait.h"
#include "update/HTTPClass.h"
#include "update/WaitWindowProgress.h"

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
        update::setDownloadProgress(&m_progress);
    }

    void cleanupTestCase() { update::setDownloadProgress(nullptr); }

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

    void withoutBackupTheTargetIsReplaced()
    {
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("apps/scripts/a.sql"), "fresh");
        const QString target = site.local(QStringLiteral("scripts/a.sql"));
        UpdateFixture::write(target, "stale content that is longer");
        // A temporary file left behind by an earlier run is overwritten, not appended to.
        UpdateFixture::write(target + QStringLiteral(" - new"), "leftover from a crash, longer than the body");
        HttpGetFile(QStringLiteral("scripts\\a.sql"), false);
        QCOMPARE(UpdateFixture::read(target), QByteArray("fresh"));
        QVERIFY(!QFile::exists(target + QStringLiteral(" - new")));
        QVERIFY(!QFile::exists(target + u'1'));
    }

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
        QVERIFY(shared::requestFailed());
        QVERIFY(site.log.content.contains(QStringLiteral("Request Fail")));
        QVERIFY(!site.log.content.contains(QStringLiteral("Done get.")));
        QCOMPARE(UpdateFixture::read(target), QByteArray("installed"));
        QVERIFY(!QFile::exists(target + QStringLiteral(" - new")));
        // A refused redirect is not followed: only the path asked for reached the server.
        for (const QString &p : m_server.requestedPaths())
            QVERIFY2(p.startsWith(u'/' + folder + u'/'), qPrintable(p));
    }

    void redirectOnTheSameServerIsFollowed()
    {
        UpdateFixture site(m_server);
        update::updateServer().txtfldrname = QStringLiteral("redirect/apps");
        m_server.put(QStringLiteral("apps/moved/lab.exe"), "moved here");
        HttpGetFile(QStringLiteral("moved\\lab.exe"), false);
        QVERIFY(!shared::requestFailed());
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("moved/lab.exe"))), QByteArray("moved here"));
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
        QVERIFY2(clock.elapsed() < 3000, "the transfer went on after Cancel");
        QCOMPARE(sizeShown, QStringLiteral("4096kb"));
        QVERIFY(progressShown.endsWith(QStringLiteral("% ")));
        QVERIFY(shared::downloadCancelled());
        QVERIFY(shared::requestFailed());
        QVERIFY(site.log.content.contains(QStringLiteral("Request Fail")));
        QCOMPARE(UpdateFixture::read(target), QByteArray("previous"));
        QVERIFY(!QFile::exists(target + QStringLiteral(" - new")));
        QVERIFY(!QFile::exists(target + u'1'));

        // The flag stays set until the next body download ends.
        update::updateServer().txtfldrname = QStringLiteral("apps");
        m_server.put(QStringLiteral("apps/small.txt"), "ok");
        QString method = QStringLiteral("GET");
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
        QVERIFY(!wait->isVisible());
        QCOMPARE(wait->findChild<QLabel *>(QStringLiteral("lblFileSize"))->text(), size);
        QCOMPARE(wait->findChild<QLabel *>(QStringLiteral("lblDownloaded"))->text(), progress);
    }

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
        OpenUpdateServer();
        QCOMPARE(HttpGetFileDate(QStringLiteral("\\lab\\lab.exe")), QStringLiteral("03/04/2026 05:06:07"));
        QCOMPARE(HttpGetFileDate(QStringLiteral("lab\\none.exe")), QString());
        QVERIFY(site.log.content.contains(QStringLiteral("Request Fail")));
    }

    void makePathCreatesEveryFolder()
    {
        QTemporaryDir dir;
        MakePath(dir.path() + QStringLiteral("/a/b/c/file.txt"));
        QVERIFY(QFileInfo(dir.path() + QStringLiteral("/a/b/c")).isDir());
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/a/b/c/file.txt")));
    }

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

    void readTextFileCreatesAMissingFile()
    {
        UpdateFixture site(m_server);
        QCOMPARE(ReadTextFile(QStringLiteral("none.txt")), QString());
        QVERIFY(QFile::exists(site.programFolder() + QStringLiteral("/none.txt")));
    }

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
