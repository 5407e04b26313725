#include "LocalHttpServer.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The real executable (NORVIX_STUDIO) applying SCRIPT updates, killed (SIGKILL) after a script
// ran and before it was recorded: the script is never run a second time by itself; the next
// check says it was interrupted and fails until the administrator settles it.
class tst_script_kill : public QObject {
    Q_OBJECT

    inline static const QStringList ApplyAll{QStringLiteral("--apply-all")};
    LocalHttpServer m_server;
    QRandomGenerator m_random{20261214};
    QTemporaryDir m_outputs;
    QString outputPath() const { return m_outputs.filePath(QStringLiteral("output.txt")); }

    // An installation with its own embedded database, whose table `runs` gets one row per
    // script run.
    struct Site {
        QTemporaryDir root;
        QString programFolder() const { return root.filePath(QStringLiteral("launcher")); }
        QString dbFolder() const { return root.filePath(QStringLiteral("db")); }
        QString ledger() const { return programFolder() + QStringLiteral("/InstalledUpdates.txt"); }
        QString started() const { return programFolder() + QStringLiteral("/InstalledUpdates.started"); }
        QString connection() const
        {
            return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=password").arg(dbFolder());
        }
        Site()
        {
            QDir().mkpath(programFolder());
            QDir().mkpath(dbFolder());
            QFile f(dbFolder() + QStringLiteral("/password.sqlite"));
            f.open(QIODevice::WriteOnly);
            f.close();
            SaveDBServer(programFolder(), connection());
            db::Connection c;
            c.open(connection());
            c.execute(QStringLiteral("CREATE TABLE runs (id int)"));
        }
        int runsOf(int id) const
        {
            db::Connection c;
            c.open(connection());
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM runs WHERE id = %1").arg(id)).toInt();
        }
        QByteArray read(const QString &path) const
        {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
    };

    // Publishes `count` scripts, each adding its own ID to `runs`.
    void publish(int count)
    {
        QByteArray manifest;
        for (int i = 1; i <= count; ++i) {
            manifest += QByteArray::number(i) + "|x|Lab|SCRIPT|scripts\\s" + QByteArray::number(i) + ".sql\r\n";
            m_server.put(QStringLiteral("apps/scripts/s%1.sql").arg(i),
                         "INSERT INTO runs VALUES (" + QByteArray::number(i) + ")\r\n");
        }
        m_server.put(QStringLiteral("apps/launcher/updates.txt"), manifest);
    }

    // The output goes to a file: a pipe nobody reads would stall the program once it is full.
    void start(QProcess &p, const Site &site, const QStringList &extra)
    {
        QFile::remove(outputPath());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardOutputFile(outputPath());
        p.start(qEnvironmentVariable("NORVIX_STUDIO"),
                QStringList{QStringLiteral("--app-dir"), site.programFolder(), QStringLiteral("program-update"),
                            QStringLiteral("--server"), m_server.address()}
                    + extra);
    }

    // Runs the command to its end; its exit code, and its output in *output.
    int run(const Site &site, const QStringList &extra = ApplyAll, QString *output = nullptr)
    {
        QProcess p;
        start(p, site, extra);
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        if (output) {
            QFile f(outputPath());
            *output = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }
        return p.exitCode();
    }

    // Polls `condition` until it holds (true) or the program ended or took too long (false).
    static bool waitFor(const std::function<bool()> &condition, QProcess &p)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (p.waitForFinished(0) || p.state() == QProcess::NotRunning || waited.elapsed() > 120000)
                return false;
            QThread::usleep(200);
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("NORVIX_STUDIO"))
            QSKIP("NORVIX_STUDIO does not name the norvix-studio executable");
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    // Killed at the pause point between the script's end and its record.
    void killedBetweenTheScriptAndItsRecord()
    {
        Site site;
        publish(1);
        QTemporaryDir signals_;
        const QString pause = signals_.filePath(QStringLiteral("paused"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NORVIX_PAUSE_BEFORE_RECORD"), pause);
        p.setProcessEnvironment(env);
        start(p, site, ApplyAll);
        QVERIFY(p.waitForStarted());
        QVERIFY2(waitFor([&] { return QFileInfo::exists(pause); }, p), "the program never reached the pause point");
        p.kill();
        p.waitForFinished(-1);
        QCOMPARE(site.runsOf(1), 1);
        QCOMPARE(site.read(site.ledger()), QByteArray());

        QString output;
        QCOMPARE(run(site, ApplyAll, &output), 1);
        QVERIFY2(output.contains(QLatin1String("Update 1 was interrupted while its script ran: check whether it ran, then mark it")),
                 qPrintable(output));
        QCOMPARE(site.runsOf(1), 1);
        QCOMPARE(site.read(site.ledger()), QByteArray());

        QCOMPARE(run(site, {QStringLiteral("--mark-done"), QStringLiteral("1")}, &output), 0);
        QCOMPARE(site.runsOf(1), 1);
        QCOMPARE(site.read(site.ledger()), QByteArray("1|x|Lab|SCRIPT|scripts\\s1.sql \r\n\r\n"));
    }

    // Killed at random moments while ten scripts are applied; after each kill the administrator
    // looks at the database and settles an interrupted script as it really went. In the end
    // every script ran exactly once and is recorded once.
    void boundedKillLoop()
    {
        Site site;
        const int count = 10;
        publish(count);
        // A long ledger history widens the gap between a script's end and its record.
        QByteArray history;
        for (int i = 100000; i < 110000; ++i)
            history += QByteArray::number(i) + "|x|Old|FILE|old\\" + QByteArray::number(i) + ".exe Disregard\r\n";
        QFile f(site.ledger());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(history);
        f.close();

        const int killedRuns = 12;
        int kills = 0;
        int ran = 0;
        int notRun = 0;
        for (int r = 0; r < killedRuns; ++r) {
            QProcess p;
            start(p, site, ApplyAll);
            QVERIFY(p.waitForStarted());
            // Kill soon after a script is marked as started: before, during or after it ran.
            const QByteArray marksBefore = site.read(site.started());
            if (waitFor([&] { const QByteArray now = site.read(site.started()); return !now.isEmpty() && now != marksBefore; }, p)) {
                QThread::usleep(m_random.bounded(3000));
                p.kill();
                ++kills;
            }
            p.waitForFinished(-1);
            // The administrator's part: one that ran is marked done, one that did not is retried.
            for (const QByteArray &line : site.read(site.started()).split('\n')) {
                const QByteArray id = line.trimmed().split('|').value(0);
                if (id.isEmpty())
                    continue;
                QString output;
                const bool itRan = site.runsOf(id.toInt()) > 0;
                ++(itRan ? ran : notRun);
                const int status = run(site, {itRan ? QStringLiteral("--mark-done") : QStringLiteral("--retry"),
                                              QString::fromLatin1(id)}, &output);
                QVERIFY2(status == 0 || status == 1, qPrintable(output));
            }
        }
        QString output;
        QCOMPARE(run(site, ApplyAll, &output), 0);
        QVERIFY2(kills > 0, "no run was killed; the check proved nothing");
        qInfo("%d kills; interrupted scripts that had run: %d, that had not: %d", kills, ran, notRun);
        const QByteArray ledger = site.read(site.ledger());
        const QList<QByteArray> lines = ledger.split('\n');
        for (int i = 1; i <= count; ++i) {
            QCOMPARE(site.runsOf(i), 1);
            const QByteArray entry = QByteArray::number(i) + "|x|Lab|SCRIPT|scripts\\s" + QByteArray::number(i) + ".sql \r";
            QCOMPARE(lines.count(entry), 1);
        }
        QVERIFY(ledger.contains(history));
    }
};

QTEST_MAIN(tst_script_kill)
#include "tst_script_kill.moc"
