#include "LocalHttpServer.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/types.h>
#include <signal.h>
#endif

// The real executable (NORVIX_STUDIO) stopped with SIGTERM or SIGINT in the middle of a
// download that the server trickles: the download is cancelled, its temporary file and the
// folders it made go, nothing is recorded, and the process still ends as the signal asked.
class tst_download_kill : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;

    static QStringList tree(const QString &root)
    {
        QStringList entries;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(root).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }

private Q_SLOTS:
    void initTestCase()
    {
#ifndef Q_OS_UNIX
        QSKIP("stop signals are a Unix matter");
#endif
        if (qEnvironmentVariableIsEmpty("NORVIX_STUDIO"))
            QSKIP("NORVIX_STUDIO does not name the norvix-studio executable");
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        m_server.put(QStringLiteral("apps/launcher/updates.txt"), "1|x|Lab|FILE|lab\\new\\a.dll\r\n");
        m_server.put(QStringLiteral("apps/lab/new/a.dll"), QByteArray(64 * 1024, 'a'));
    }

    void stoppedMidDownload_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stoppedMidDownload()
    {
        QFETCH(int, signal);
        QTemporaryDir root;
        const QString programFolder = root.filePath(QStringLiteral("launcher"));
        QDir().mkpath(programFolder);
        m_server.clearRequests();

        QProcess p;
        const QString output = root.filePath(QStringLiteral("output.txt"));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardOutputFile(output);
        p.start(qEnvironmentVariable("NORVIX_STUDIO"),
                {QStringLiteral("--app-dir"), programFolder, QStringLiteral("program-update"), QStringLiteral("--server"),
                 m_server.address(), QStringLiteral("--folder"), QStringLiteral("trickle/apps"), QStringLiteral("--apply-all")});
        QVERIFY(p.waitForStarted());
        // The file is asked for once the list (a second of trickle) is in.
        QElapsedTimer waited;
        waited.start();
        while (!m_server.requestedPaths().join(u' ').contains(QLatin1String("a.dll"))) {
            QVERIFY2(p.state() == QProcess::Running && waited.elapsed() < 60000, "the download never started");
            QThread::msleep(50);
        }
        QThread::msleep(500);   // some of it written
        QVERIFY(p.state() == QProcess::Running);
#ifdef Q_OS_UNIX
        ::kill(pid_t(p.processId()), signal);
#endif
        QVERIFY2(p.waitForFinished(10000), "the process did not end after the signal");
        QVERIFY(p.exitStatus() == QProcess::CrashExit || p.exitCode() != 0);

        QFile f(output);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray said = f.readAll();
        QVERIFY2(said.contains("Request Fail"), said.constData());
        QFile ledger(programFolder + QStringLiteral("/InstalledUpdates.txt"));
        QVERIFY(ledger.open(QIODevice::ReadOnly));
        QCOMPARE(ledger.readAll(), QByteArray());
        // Nothing of the download: no temporary file, no folder it made.
        QCOMPARE(tree(root.path()), (QStringList{QStringLiteral("launcher"), QStringLiteral("launcher/InstalledUpdates.txt"),
                                                 QStringLiteral("launcher/updates.txt"), QStringLiteral("output.txt")}));
    }
};

QTEST_MAIN(tst_download_kill)
#include "tst_download_kill.moc"
