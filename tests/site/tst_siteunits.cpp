/*
 * Unit tests of the site helpers that the commands rely on: connection-string validation and
 * masking, writing DBServer.txt with its mode, reading the service folder from a defaults file,
 * the ODBC driver check, and the doctor's database checks. The database checks run against a
 * RecordingServer opened through RecordingDriver. Each test loads answers keyed by exact statement
 * text, or text fragments to refuse, and then reads back the statements sent with texts(). The
 * last test drives FreeTDS against TdsServerDouble to see the statements as SQL Server receives
 * them.
 */
#include "admin/RecordingDriver.h"
#include "db/odbc/TdsServerDouble.h"

#include "config/ConfigError.h"
#include "config/DBServerFile.h"
#include "site/ConnectionChecks.h"
#include "site/ConnectionForm.h"
#include "site/DatabaseChecks.h"
#include "site/ServerIdentity.h"
#include "site/ServiceChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Name of the process's group, or empty when it has no entry. It serves as a group that surely
// exists and that the test user belongs to.
QString primaryGroup()
{
    const group *g = getgrgid(getgid());
    return g ? QString::fromLocal8Bit(g->gr_name) : QString();
}

// QVERIFY here returns only from this helper, so a failed open records a failure but the calling
// test still goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Builds a one-row result whose columns are named c0, c1 and so on. For example, {7, 1} gives
// columns c0 and c1 and the single row [7, 1].
db::ResultSet row(const QVariantList &values)
{
    db::ResultSet r;
    for (int i = 0; i < values.size(); ++i)
        r.columns << QStringLiteral("c%1").arg(i);
    r.rows.append(db::Row(values.begin(), values.end()));
    return r;
}

} // namespace

class tst_siteunits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionForm_data()
    {
        QTest::addColumn<QString>("text");
        // An empty problem means the text must be accepted. Otherwise it is a part of the reason
        // that connectionFormProblem must return.
        QTest::addColumn<QString>("problem");   // a part of the reason; empty: accepted
        QTest::newRow("stored form") << "PROVIDER=SQLOLEDB;Server=hosp-sql;uid=sa;pwd=s3cret;database=password" << "";
        QTest::newRow("password of one blank") << "PROVIDER=SQLOLEDB;Server=hosp-sql;uid=sa;pwd= ;database=password" << "";
        QTest::newRow("empty password") << "Server=hosp-sql;uid=sa;pwd=;database=password" << "";
        QTest::newRow("braced password with semicolon") << "Server=h;uid=sa;pwd={a;b};database=x" << "";
        // Integrated security with no uid or pwd is accepted as a complete form.
        QTest::newRow("windows authentication") << "Server=h;Integrated Security=SSPI;database=x" << "";
        QTest::newRow("embedded") << "PROVIDER=SQLOLEDB;Server=embedded:/srv/db;uid=sa;pwd= ;database=password" << "";
        QTest::newRow("empty") << "   " << "empty";
        QTest::newRow("no server") << "PROVIDER=SQLOLEDB;uid=sa;pwd=x;database=password" << "Server=";
        QTest::newRow("no database") << "PROVIDER=SQLOLEDB;Server=h;uid=sa;pwd=x" << "database=";
        QTest::newRow("no user") << "Server=h;pwd=x;database=d" << "uid=";
        QTest::newRow("no password") << "Server=h;uid=sa;database=d" << "pwd=";
        QTest::newRow("stray word inside") << "Server=h;oops;uid=sa;pwd=x;database=d" << "key=value";
        QTest::newRow("stray word at the end") << "Server=h;uid=sa;pwd=x;database=d;oops" << "key=value";
        // An embedded newline counts as a control character, so a second line is never stored
        // along with the first.
        QTest::newRow("two lines") << "Server=h;uid=sa;pwd=x;database=d\nServer=i" << "control character";
        // A 5000-character password pushes the string past the length limit.
        QTest::newRow("too long") << "Server=h;uid=sa;database=d;pwd=" + QString(5000, u'x') << "longer";
    }
    void connectionForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        // An empty result means the string passed every rule.
        const QString found = site::connectionFormProblem(text);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    void masked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        // Only the password value changes. Each form, whether pwd or Password, braced or one
        // blank, becomes eight asterisks, so its length never shows.
        QTest::newRow("pwd") << "PROVIDER=SQLOLEDB;Server=h;uid=sa;pwd=s3cret;database=d"
                             << "PROVIDER=SQLOLEDB;Server=h;uid=sa;pwd=********;database=d";
        QTest::newRow("Password, braced with a semicolon") << "Server=h;User ID=u;Password={a;b};database=d"
                                                           << "Server=h;User ID=u;Password=********;database=d";
        QTest::newRow("one blank: its length does not show") << "Server=h;uid=sa;pwd= ;database=d"
                                                             << "Server=h;uid=sa;pwd=********;database=d";
    }
    void masked()
    {
        QFETCH(QString, text);
        QTEST(site::maskedConnectionString(text), "masked");
    }

    // DBServer.txt holds a password: owner only, or the services' group too when it exists;
    // a file that others could read before is not left so.
    void connectionFileMode_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("replaceOpenFile");
        QTest::addColumn<int>("mode");
        // A group that does not exist, or an empty one, leaves the file at 0600. The user's own
        // group gives 0640 with that group as owner. A file that existed earlier with wider
        // permissions ends up at 0600.
        QTest::newRow("no such group: owner alone") << "no-such-group-xyz" << false << 0600;
        QTest::newRow("no group asked") << "" << false << 0600;
        QTest::newRow("an existing group reads it") << primaryGroup() << false << 0640;
        QTest::newRow("a file others could read is restricted") << "no-such-group-xyz" << true << 0600;
    }
    void connectionFileMode()
    {
        QFETCH(QString, group);
        QFETCH(bool, replaceOpenFile);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DBServer.txt"));
        if (replaceOpenFile) {
            writeFile(path, "old\r\n");
            // The old file is given wider permissions first, so the test shows they do not carry
            // over to the new file.
            QFile::setPermissions(path, QFileDevice::Permissions(0x6644));
        }
        // writeLine stores the given line with a CRLF ending, as the comparison below shows.
        dbserverfile::writeLine(path, QStringLiteral("NX1.line"), group);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("NX1.line\r\n"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
        if (mode == 0640)
            QCOMPARE(QFileInfo(path).group(), group);
        // Exactly one file may remain, so no temporary used while writing is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no temporary left
    }

    // A folder that does not exist is refused with a ConfigError rather than being created.
    void connectionFileInAMissingFolderIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ConfigError, dbserverfile::writeLine(dir.filePath(QStringLiteral("gone/DBServer.txt")),
                                                                      QStringLiteral("NX1.x")));
    }

    void serviceAppDir_data()
    {
        // When the file names no NORVIX_APP_DIR, the packaged default /var/lib/norvix-studio is
        // expected. Quotes and surrounding blanks are stripped, and the last assignment wins.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("dir");
        QTest::newRow("as the package installs it") << QByteArray("# comment\nNORVIX_APP_DIR=/var/lib/norvix-studio\n")
                                                    << "/var/lib/norvix-studio";
        QTest::newRow("quoted, blanks around") << QByteArray("NORVIX_APP_DIR = \"/srv/site one\"\n") << "/srv/site one";
        QTest::newRow("last one wins") << QByteArray("NORVIX_APP_DIR=/a\nNORVIX_APP_DIR='/b'\n") << "/b";
        QTest::newRow("commented out") << QByteArray("#NORVIX_APP_DIR=/a\n") << "/var/lib/norvix-studio";
        // A key that only starts with NORVIX_APP_DIR does not count, so the default applies.
        QTest::newRow("another key") << QByteArray("NORVIX_APP_DIRX=/a\n") << "/var/lib/norvix-studio";
    }
    void serviceAppDir()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("norvix-studio"));
        writeFile(path, content);
        QTEST(site::serviceAppDir(path), "dir");
    }

    void serviceAppDirWithoutTheFile()
    {
        // A missing defaults file also yields the packaged folder.
        QCOMPARE(site::serviceAppDir(QStringLiteral("/nonexistent/norvix-studio")), site::PackageAppDir);
    }

    void odbcDriver_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<bool>("holds");
        // An embedded server needs no ODBC driver, so an empty list of registered drivers still
        // holds.
        QTest::newRow("embedded needs none") << "Server=embedded:/x;uid=sa;pwd=;database=d" << QStringList{} << true;
        QTest::newRow("FreeTDS registered") << "Server=h;uid=sa;pwd=x;database=d" << QStringList{"FreeTDS"} << true;
        QTest::newRow("named and registered") << "Driver={ODBC Driver 18 for SQL Server};Server=h;uid=sa;pwd=x;database=d"
                                              << QStringList{"ODBC Driver 18 for SQL Server"} << true;
        // A driver named in the string must be among the registered ones. When it is not, the
        // remedy must mention tdsodbc.
        QTest::newRow("named, not installed") << "Driver={ODBC Driver 18 for SQL Server};Server=h;uid=sa;pwd=x;database=d"
                                              << QStringList{"FreeTDS"} << false;
    }
    void odbcDriver()
    {
        QFETCH(QString, connectionString);
        QFETCH(QStringList, registered);
        const site::CheckResult r = site::checkOdbcDriver(connectionString, registered);
        QTEST(r.holds(), "holds");
        if (!r.holds())
            QVERIFY(r.remedy.contains(QStringLiteral("tdsodbc")));
    }

    // The rights, as SQL Server is asked for them.
    void updateLockIsTakenAndGivenBack_data()
    {
        // 0 is a grant, after which the lock must be released. -1 means another workstation holds
        // it; the check still holds, but no release is sent.
        QTest::addColumn<int>("result");   // sp_getapplock's answer
        QTest::addColumn<bool>("released");
        QTest::addColumn<QString>("detail");
        QTest::newRow("granted") << 0 << true << "taken and given back in PATIENT_DATA";
        QTest::newRow("held by another workstation: the login may still take it") << -1 << false << "Another workstation";
    }
    void updateLockIsTakenAndGivenBack()
    {
        QFETCH(int, result);
        QFETCH(bool, released);
        QFETCH(QString, detail);
        RecordingServer server;
        db::Connection c;
        RecordingDriver::open(c, server);
        // The answer is keyed by this exact text, so any change to the statement leaves the check
        // without its answer.
        const QString lockSql = QStringLiteral(
            "DECLARE @result int; EXEC @result = [PATIENT_DATA]..sp_getapplock @Resource = N'NORVIX database update', "
            "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT @result AS result");
        server.results.insert(lockSql, row({result}));
        const site::CheckResult r = site::checkUpdateLock(c);
        QVERIFY(r.holds());
        QVERIFY2(r.detail.contains(detail), qPrintable(r.detail));
        // The lock request must be the first statement the check sends.
        QCOMPARE(server.texts().first(), lockSql);
        QCOMPARE(server.texts().contains(QStringLiteral(
                     "EXEC [PATIENT_DATA]..sp_releaseapplock @Resource = N'NORVIX database update', @LockOwner = 'Session'")),
                 released);
    }

    // failing is a statement fragment the server refuses, and check is the id of the database
    // check that must then fail.
    void rightsRefused_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("check");
        QTest::newRow("sp_getapplock") << "sp_getapplock" << "update-lock";
        QTest::newRow("msdb") << "msdb.dbo.sysjobs" << "agent-jobs";
        QTest::newRow("create table") << "CREATE TABLE" << "create-table";
        QTest::newRow("a database") << "USE Billing" << "databases";
    }
    // Looks the check up by id in databaseChecks() and calls it. It must fail, name the refused
    // statement in its detail and give a remedy. An id not in the list fails the test.
    void rightsRefused()
    {
        QFETCH(QString, failing);
        QFETCH(QString, check);
        RecordingServer server;
        server.failing << failing;
        db::Connection c;
        RecordingDriver::open(c, server);
        for (const site::DatabaseCheck &named : site::databaseChecks()) {
            if (QLatin1String(named.id) != check)
                continue;
            const site::CheckResult r = named(c);
            QCOMPARE(r.status, site::CheckStatus::Fail);
            QVERIFY2(r.detail.contains(failing), qPrintable(r.detail));
            QVERIFY(!r.remedy.isEmpty());
            return;
        }
        QFAIL("no such check");
    }

    void agentJobs_data()
    {
        QTest::addColumn<int>("canAdd");
        QTest::addColumn<bool>("holds");
        QTest::newRow("may create jobs") << 1 << true;
        QTest::newRow("may only read msdb") << 0 << false;
    }
    void agentJobs()
    {
        QFETCH(int, canAdd);
        RecordingServer server;
        // The answer row is {7, canAdd}, and whether the check holds follows canAdd: 1 holds, 0
        // does not.
        server.results.insert(site::AgentJobsSql, row({7, canAdd}));
        db::Connection c;
        RecordingDriver::open(c, server);
        const site::CheckResult r = site::checkAgentJobs(c);
        QTEST(r.holds(), "holds");
        // The check must send exactly this one statement and nothing else.
        QCOMPARE(server.texts(), QStringList{site::AgentJobsSql});
    }

    // The probe table is made inside a transaction that is rolled back: nothing stays.
    void createTableIsRolledBack()
    {
        RecordingServer server;
        db::Connection c;
        RecordingDriver::open(c, server);
        QVERIFY(site::checkCreateTable(c).holds());
        const QStringList texts = server.texts();
        // Exactly three statements, with the table created between BEGIN TRAN and ROLLBACK. Only
        // the name's prefix is fixed.
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(0), QStringLiteral("BEGIN TRAN"));
        QVERIFY2(texts.at(1).startsWith(QStringLiteral("CREATE TABLE Build_File.dbo.norvix_doctor_probe_")), qPrintable(texts.at(1)));
        QCOMPARE(texts.at(2), QStringLiteral("ROLLBACK"));
    }

    void scriptStoreIndex_data()
    {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("with its index") << true;
        QTest::newRow("without") << false;
    }
    void scriptStoreIndex()
    {
        QFETCH(bool, indexed);
        RecordingServer server;
        // The probe gets an answer naming the index only in the indexed case.
        if (indexed)
            server.results.insert(site::VersionIndexProbeSql, oneColumn(QStringLiteral("name"), {QStringLiteral("DBUpdates_byVersion")}));
        db::Connection c;
        RecordingDriver::open(c, server);
        const site::CheckResult r = site::checkScriptStore(c);
        QCOMPARE(r.holds(), indexed);
        if (!indexed)
            QVERIFY(r.remedy.contains(QStringLiteral("create index DBUpdates_byVersion")));
        // Looked for in the store's own database, and the connection is given back its database.
        const QStringList texts = server.texts();
        const qsizetype probe = texts.indexOf(site::VersionIndexProbeSql);
        // probe > 0 shows the probe was sent and had a statement before it, so probe - 1 is a
        // valid index.
        QVERIFY(probe > 0);
        QCOMPARE(texts.at(probe - 1), QStringLiteral("USE Build_File"));
        // The probe runs in Build_File, and the connection is switched back to "password" right
        // after it.
        QCOMPARE(texts.at(probe + 1), QStringLiteral("USE password"));
    }

    // FreeTDS against the stand-in server: the statements as SQL Server receives them.
    void againstTheTdsStandIn()
    {
        TdsServerDouble server;
        QString error;
        if (!server.start(QStringLiteral("answer-batches"), &error))
            QSKIP(qPrintable(error));
        db::Connection c;
        try {
            c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd=x;database=master").arg(server.port()));
        } catch (const std::exception &e) {
            QSKIP(e.what());
        }
        const site::ServerIdentity who = site::identify(c);
        QCOMPARE(who.name, QStringLiteral("DOUBLE\\SITE"));
        QCOMPARE(who.version, QStringLiteral("SQL Server 16.0.4135.4 (Developer Edition)"));
        QCOMPARE(who.database, QStringLiteral("master"));
        const site::CheckResult jobs = site::checkAgentJobs(c);
        QVERIFY2(jobs.holds(), qPrintable(jobs.detail));
        // The detail gives the job count first and then whether the login may create jobs.
        QCOMPARE(jobs.detail, QStringLiteral("3 jobs; the login may create jobs"));
        const site::CheckResult lock = site::checkUpdateLock(c);
        QVERIFY2(lock.holds(), qPrintable(lock.detail));
    }
};

QTEST_MAIN(tst_siteunits)
#include "tst_siteunits.moc"
