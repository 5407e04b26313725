#include "UpdateFixture.h"
#include "update/ProgramUpdate.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QStorageInfo>
#include <QTest>

// A hostile update server (tests/update/update_server.py in its hostile modes): whatever it
// does, checking for updates and applying them ends in bounded time, says what happened in
// words that keep the cause and name the server, records nothing and leaves nothing behind.
class tst_hostileserver : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;

    // Every file and folder below the installation's root, with its size.
    static QStringList tree(const UpdateFixture &site)
    {
        QStringList entries;
        QDirIterator it(site.root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            entries << QDir(site.root()).relativeFilePath(it.filePath()) + u' ' + QString::number(it.fileInfo().size());
        }
        entries.sort();
        return entries;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    void boundedWithItsCause_data()
    {
        QTest::addColumn<QString>("mode");         // the server folder's hostile prefix
        QTest::addColumn<bool>("list");            // the update list fails, else the FILE update
        QTest::addColumn<QByteArray>("fields");    // after the FILE line's fifth field
        QTest::addColumn<int>("speedTime");        // the speed floor's window, s
        QTest::addColumn<qint64>("leaveFree");     // > 0: the disk reserve keeps only this much for the download
        QTest::addColumn<QString>("message");      // %1: the server's address
        QTest::addColumn<int>("seconds");          // it must end within this

        const qint64 none = 0;
        QTest::newRow("closed without an answer") << "close" << true << QByteArray() << 60 << none
                                                  << "%1: connection closed before an answer" << 30;
        QTest::newRow("10 MB of headers") << "bigheader" << true << QByteArray() << 300 << none
                                          << "%1: headers too large" << 240;
        QTest::newRow("redirect loop") << "loop" << true << QByteArray() << 60 << none << "%1: too many redirects" << 30;
        QTest::newRow("invalid compressed body") << "badgzip" << true << QByteArray() << 60 << none
                                                 << "%1: the compressed body is invalid" << 30;
        QTest::newRow("trickled list") << "trickle" << true << QByteArray() << 2 << none
                                       << "the update server sent less than 1 KB/s for 2 s" << 30;
        QTest::newRow("endless list") << "endless" << true << QByteArray() << 60 << none
                                      << "the update server sent more than 16 MB for launcher\\updates.txt" << 60;
        QTest::newRow("endless list, disk at its reserve")
            << "endless" << true << QByteArray() << 60 << qint64(1024 * 1024)
            << "The update list from %1 could not be saved: the disk is full" << 60;
        QTest::newRow("trickled file") << "trickle" << false << QByteArray() << 2 << none
                                       << "the update server sent less than 1 KB/s for 2 s" << 30;
        QTest::newRow("endless file with size=") << "endless" << false << QByteArray("|size=5000") << 60 << none
                                                 << "the update server sent more than 5000 bytes for lab\\new\\a.dll" << 30;
        QTest::newRow("endless file, disk at its reserve")
            << "endless" << false << QByteArray() << 60 << qint64(32 * 1024 * 1024) << "the disk is full" << 120;
        QTest::newRow("file shorter than its size=")
            << "" << false << QByteArray("|size=9000") << 60 << none
            << "the update server sent 4000 bytes for lab\\new\\a.dll where the update list says 9000 bytes" << 30;
        QTest::newRow("file closed without an answer") << "close" << false << QByteArray() << 60 << none
                                                       << "%1: connection closed before an answer" << 30;
    }
    void boundedWithItsCause()
    {
        QFETCH(QString, mode);
        QFETCH(bool, list);
        QFETCH(QByteArray, fields);
        QFETCH(int, speedTime);
        QFETCH(qint64, leaveFree);
        QFETCH(QString, message);
        QFETCH(int, seconds);
        UpdateFixture site(m_server);
        // Long enough that a trickle takes minutes, and the update list's lines are its own.
        m_server.put(QStringLiteral("apps/launcher/updates.txt"),
                     "1|x|Lab|FILE|lab\\new\\a.dll" + fields + "\r\n" + QByteArray("\r\n").repeated(2000));
        m_server.put(QStringLiteral("apps/lab/new/a.dll"), QByteArray(4000, 'a'));
        UpdateFixture::write(site.programFolder() + QStringLiteral("/updates.txt"), "9|x|Lab|FILE|lab\\old.dll\r\n");
        const QString hostile = mode.isEmpty() ? QStringLiteral("apps") : mode + QStringLiteral("/apps");

        update::ProgramUpdate work;
        work.LoadInstalledUpdates();
        if (!list) {
            work.GetUpdates();
            QCOMPARE(work.List2.size(), 1);
        }
        const QStringList before = tree(site);
        auto &server = update::updateServer();
        server.txtfldrname = hostile;
        server.lowSpeedTime = speedTime;
        if (leaveFree > 0)
            server.diskReserve = QStorageInfo(site.root()).bytesAvailable() - leaveFree;

        QElapsedTimer took;
        took.start();
        if (list)
            work.GetUpdates();
        else
            work.ApplyAllUpdates();
        QVERIFY2(took.elapsed() < seconds * 1000, qPrintable(QString::number(took.elapsed())));

        const QString said = work.failures.join(u'\n');
        QVERIFY2(said.contains(QString(message).replace(QStringLiteral("%1"), m_server.address())), qPrintable(said));
        QVERIFY(work.List1.isEmpty());
        QCOMPARE(UpdateFixture::read(site.programFolder() + QStringLiteral("/InstalledUpdates.txt")), QByteArray());
        // The list kept from before is the one listed; no file, folder or temporary file is new.
        QCOMPARE(tree(site), before);
        if (list)
            QCOMPARE(work.List2, QStringList{QStringLiteral("9|x|Lab|FILE|lab\\old.dll")});
    }
};

QTEST_MAIN(tst_hostileserver)
#include "tst_hostileserver.moc"
