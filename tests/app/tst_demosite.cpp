#include "app/DemoSite.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "db/Connection.h"
#include "dbupdate/UpdateServerConn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The demo site works out of the box: the database-update window's first connect reaches an
// update-server store of the demo's own.
class tst_demosite : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_site;

private Q_SLOTS:
    void init() { settings::setSettingsRoot(m_settings.path()); }
    void cleanup()
    {
        settings::overrideForThisRun(settings::UpdateServer, QString());
        QDir(m_settings.path()).removeRecursively();
        settings::setSettingsRoot(QString());
    }

    void updateServerSetting_data()
    {
        QTest::addColumn<QString>("before");   // empty: never set
        QTest::addColumn<bool>("pointsAtTheDemo");
        QTest::newRow("never set") << QString() << true;
        QTest::newRow("a demo folder that is gone") << QStringLiteral("embedded:/nonexistent/demo/db") << true;
        QTest::newRow("chosen by the operator") << QStringLiteral("updates.example.org") << false;
    }
    void updateServerSetting()
    {
        QFETCH(QString, before);
        QFETCH(bool, pointsAtTheDemo);
        if (!before.isEmpty())
            settings::write(settings::UpdateServer, before);
        QString error;
        QVERIFY2(demo::ensureSite(m_site.path(), &error), qPrintable(error));
        const QString host = settings::updateServer();
        if (!pointsAtTheDemo) {
            QCOMPARE(host, before);
            return;
        }
        db::Connection conn;
        QStringList log;
        QVERIFY2(connectUpdateServer(conn, host, [&](const QString &t) { log << t; }), qPrintable(host));
        QCOMPARE(log, QStringList{QStringLiteral("Connected to update server.")});
        QVERIFY(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Updates.dbo.DBUpdates")).toInt() >= 0);
    }

    // Two demo sites of one user, one after the other in one run as in two runs side by side:
    // each reads its own store, and the user's stored setting is left as it was. A store
    // that an earlier version stored for another demo is not taken for the operator's choice.
    void eachDemoUsesItsOwnStore_data()
    {
        QTest::addColumn<bool>("storedByAnEarlierVersion");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("the first demo's store stored") << true;
    }
    void eachDemoUsesItsOwnStore()
    {
        QFETCH(bool, storedByAnEarlierVersion);
        QTemporaryDir first, second;
        QString error;
        QVERIFY2(demo::ensureSite(first.path(), &error), qPrintable(error));
        const QString firstStore = settings::updateServer();
        QCOMPARE(firstStore, QStringLiteral("embedded:") + QDir::cleanPath(first.filePath(QStringLiteral("db"))));
        if (storedByAnEarlierVersion)
            settings::write(settings::UpdateServer, firstStore);
        QVERIFY2(demo::ensureSite(second.path(), &error), qPrintable(error));
        QCOMPARE(settings::updateServer(), QStringLiteral("embedded:") + QDir::cleanPath(second.filePath(QStringLiteral("db"))));
        settings::overrideForThisRun(settings::UpdateServer, QString());
        QCOMPARE(settings::updateServer(), storedByAnEarlierVersion ? firstStore : settings::DefaultUpdateServer);
    }

    // A site made before the sample hospital grew: said so, left as it is.
    void siteOfAnEarlierVersionIsLeftAlone()
    {
        QTemporaryDir site;
        QString error;
        QVERIFY2(demo::ensureSite(site.path(), &error), qPrintable(error));
        const QString gone = site.filePath(QStringLiteral("db/payroll.sqlite"));
        QVERIFY(QFile::remove(gone));
        const qint64 patientData = QFileInfo(site.filePath(QStringLiteral("db/patient_data.sqlite"))).size();
        QVERIFY(!demo::ensureSite(site.path(), &error));
        QVERIFY2(error.contains(QStringLiteral("earlier version")) && error.contains(QStringLiteral("Delete the folder")),
                 qPrintable(error));
        QVERIFY(!QFile::exists(gone));
        QCOMPARE(QFileInfo(site.filePath(QStringLiteral("db/patient_data.sqlite"))).size(), patientData);
    }
};

QTEST_MAIN(tst_demosite)
#include "tst_demosite.moc"
