/*
 * Runs DoUpdate on one local row against a LocalHttpServer that serves a single file. The program
 * folder is a launcher directory inside a temporary installation root, and the log is captured
 * into m_log. Each data row picks the row's TYPE and Module, then checks whether a file landed
 * under the installation root, whether "Request Fail" was logged, whether RunStatus and Success
 * became "1", and whether onUnload fired.
 */
#include "DbUpdateFixture.h"
#include "config/CapturedLog.h"

#include "app/SharedState.h"
#include "config/WriteLog.h"
#include "dbupdate/DoUpdate.h"
#include "platform/ProgramFolder.h"
#include "update/HttpDownload.h"
#include "update/LocalHttpServer.h"
#include "update/UpdateServerSettings.h"

// "EXE" and "DLLOCX" rows fetch their file from the real update web server before the script
// runs; a failed "EXE" fetch leaves the row as it was.
class tst_dbupdate_download : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    QTemporaryDir m_install;
    CapturedLog m_log;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        QDir(m_install.path()).mkpath(QStringLiteral("launcher"));
        // The program folder is the launcher subfolder, while the test looks for fetched files
        // under m_install, one level above it.
        platform::setProgramFolder(m_install.filePath(QStringLiteral("launcher")));
        setLogViewProvider([this] { return &m_log; });
        update::updateServer().txtip = m_server.address();
        // Only apps/lab/lab.exe exists on the server, so the gone.exe and gone.dll rows ask for
        // files it does not have.
        m_server.put(QStringLiteral("apps/lab/lab.exe"), "new lab");
    }
    void cleanupTestCase()
    {
        setLogViewProvider(nullptr);
        platform::setProgramFolder(QString());
    }

    void fetchBeforeRun_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("fileOnDisk");   // below the installation root; "" none
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("requestFail");

        QTest::newRow("EXE on the server") << "EXE" << "lab\\lab.exe" << "lab/lab.exe" << true << false;
        QTest::newRow("EXE missing") << "EXE" << "lab\\gone.exe" << "" << false << true;
        QTest::newRow("DLLOCX missing, not checked") << "DLLOCX" << "gone.dll" << "" << true << true;
    }

    void fetchBeforeRun()
    {
        QFETCH(QString, type);
        QFETCH(QString, module);
        QFETCH(QString, fileOnDisk);
        QFETCH(bool, marked);
        QFETCH(bool, requestFail);

        DbUpdateFixture fx;
        // Takes the standard download hook in place of the fixture's, so this test makes real HTTP
        // requests. The session and request-failure flags are cleared for each row.
        fx.env.download = DbUpdateEnv::standard().download;
        update::setSessionOpen(false);
        shared::setRequestFailed(false);
        m_log.content.clear();
        fx.addLocalScript("12", "SELECT 1", {}, {}, type);
        fx.local.execute(QStringLiteral("UPDATE Build_File.dbo.DBUpdates SET Module = ?"), {module});

        DoUpdate w(fx.env);
        int closed = 0;
        w.onUnload = [&] { ++closed; };
        w.Mode = 1;
        w.fields.id = QStringLiteral("1");
        w.LoadUpdate(QStringLiteral("ID"), 0);

        if (!fileOnDisk.isEmpty())
            QCOMPARE(QFile(m_install.filePath(fileOnDisk)).exists(), true);
        QCOMPARE(m_log.content.contains(QStringLiteral("Request Fail")), requestFail);
        // A failed EXE fetch leaves both flags empty and the window open. The DLLOCX row is marked
        // and closed even though its fetch failed.
        QCOMPARE(fx.localStatus("12", "RunStatus").toString(), marked ? QStringLiteral("1") : QString());
        QCOMPARE(fx.localStatus("12", "Success").toString(), marked ? QStringLiteral("1") : QString());
        QCOMPARE(closed, marked ? 1 : 0);
    }
};

QTEST_MAIN(tst_dbupdate_download)
#include "tst_dbupdate_download.moc"
