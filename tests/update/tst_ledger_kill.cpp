#include "LocalHttpServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// The real executable (NORVIX_STUDIO) applying an update list, killed (SIGKILL) the moment it
// is seen writing the ledger: the ledger it leaves is always a whole one, the one before an
// update or the one after it, never cut or empty.
class tst_ledger_kill : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    QRandomGenerator m_random{20261213};

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("NORVIX_STUDIO"))
            QSKIP("NORVIX_STUDIO does not name the norvix-studio executable");
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    void killedDuringLedgerWritesLeavesAWholeLedger()
    {
        QTemporaryDir root;
        const QString programFolder = root.filePath(QStringLiteral("launcher"));
        QDir().mkpath(programFolder);
        const QString ledger = programFolder + QStringLiteral("/InstalledUpdates.txt");

        // A long history makes every rewrite of the ledger take a while.
        QByteArray history;
        for (int i = 100000; i < 120000; ++i)
            history += QByteArray::number(i) + "|x|Old|FILE|old\\" + QByteArray::number(i) + ".exe Disregard\r\n";
        QFile f(ledger);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(history);
        f.close();

        QByteArray manifest;
        QSet<QByteArray> entries;
        const int count = 30;
        for (int i = 1; i <= count; ++i) {
            const QByteArray line = QByteArray::number(i) + "|x|Lab|FILE|lab\\m" + QByteArray::number(i) + ".dll";
            manifest += line + "\r\n";
            entries.insert(line + ' ');
            m_server.put(QStringLiteral("apps/lab/m%1.dll").arg(i), "module " + QByteArray::number(i));
        }
        m_server.put(QStringLiteral("apps/launcher/updates.txt"), manifest);

        const QStringList command{QStringLiteral("--app-dir"), programFolder, QStringLiteral("program-update"),
                                  QStringLiteral("--server"), m_server.address(), QStringLiteral("--apply-all")};
        int applied = 0;
        int kills = 0;
        bool finished = false;
        const int killedRuns = 8;
        for (int run = 0; run <= killedRuns && !finished; ++run) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.setStandardErrorFile(QProcess::nullDevice());
            p.start(qEnvironmentVariable("NORVIX_STUDIO"), command);
            QVERIFY(p.waitForStarted());
            if (run == killedRuns) {
                QVERIFY(p.waitForFinished(600000));
                QCOMPARE(p.exitStatus(), QProcess::NormalExit);
                QCOMPARE(p.exitCode(), 0);
                finished = true;
            } else {
                // Watch the ledger and its folder and kill as soon as a write shows: a ledger
                // of another size or age, or a new file of its name beside it.
                const QFileInfo before(ledger);
                const qint64 size = before.size();
                const QDateTime modified = before.lastModified();
                const QStringList ledgerNames{QStringLiteral("InstalledUpdates*")};
                const qsizetype files = QDir(programFolder).entryList(ledgerNames, QDir::Files | QDir::Hidden).size();
                QElapsedTimer waited;
                waited.start();
                bool seen = false;
                while (!seen && p.state() != QProcess::NotRunning && waited.elapsed() < 120000) {
                    const QFileInfo now(ledger);
                    seen = now.size() != size || now.lastModified() != modified
                        || QDir(programFolder).entryList(ledgerNames, QDir::Files | QDir::Hidden).size() != files;
                    if (!seen)
                        QThread::usleep(m_random.bounded(200));
                }
                QVERIFY2(seen, "the program never wrote the ledger");
                p.kill();
                p.waitForFinished(-1);
                ++kills;
            }
            // Whole: the new entries on top, then the history untouched, then the blank line
            // each rewrite adds.
            const QByteArray now = read(ledger);
            const qsizetype at = now.indexOf(history);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("run %1: the ledger lost its history (%2 bytes left)")
                                             .arg(run).arg(now.size())));
            const QList<QByteArray> top = now.left(at).split('\n');
            int n = 0;
            for (const QByteArray &l : top) {
                if (l.isEmpty())
                    continue;
                QVERIFY2(entries.contains(l.chopped(1)) && l.endsWith('\r'), l.constData());
                ++n;
            }
            QVERIFY(now.mid(at + history.size()).count("\r\n") == n);
            QVERIFY2(n >= applied, "an update recorded earlier was lost");
            applied = n;
        }
        QVERIFY(finished);
        QVERIFY2(kills > 0, "no run was killed; the check proved nothing");
        QCOMPARE(applied, count);
    }
};

QTEST_MAIN(tst_ledger_kill)
#include "tst_ledger_kill.moc"
