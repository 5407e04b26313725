/*
 * Tests the sql command in two ways: in process through runSqlTool, which takes the argument list
 * and two text streams and returns an exit code, and as the separate executable named by
 * NORVIX_STUDIO where real endless input is needed. The pure helpers are checked directly against
 * fixed rows: splitBatches and ScriptReader cut scripts at GO lines, decodeScript picks the
 * encoding, and formatField renders one value. Each database test gets a fresh folder from
 * connectionFor, and prepared fills table t with two rows through the tool before the test runs
 * its own script. The expected exit codes are 0 for success, 1 for a database or connection
 * failure, and 2 for a usage error or a refused batch.
 */
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ScriptReader.h"
#include "db/SqlTool.h"
#include "config/SharedConnection.h"
#include "platform/ProgramFolder.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace db;

namespace {

// Holds what one in-process run gave. code stays -1 until runTool stores the tool's return value;
// out and err receive everything written to the two streams.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The non-blank batches a ScriptReader gives, decoded as UTF-8; a refusal as "TOO LARGE @line".
QStringList streamedBatches(QIODevice &in, qint64 max, qsizetype block)
{
    // max is the byte limit for one batch and block is the read size. Small blocks make batches
    // and GO lines straddle reads, which is what the callers test.
    ScriptReader reader(in, max, block);
    QStringList batches;
    QByteArray bytes;
    // next fills bytes and returns Batch, End or another status. The loop stops at End, and any
    // status other than Batch is recorded as a refusal, which also ends the list.
    for (ScriptReader::Status s; (s = reader.next(&bytes)) != ScriptReader::Status::End;) {
        if (s != ScriptReader::Status::Batch) {
            batches << QStringLiteral("TOO LARGE @%1").arg(reader.batchLine());
            break;
        }
        const QString text = decodeBatch(bytes, true);
        // Blank batches are dropped here just as splitBatches drops them, so both paths can be
        // compared against one expected list.
        if (!text.trimmed().isEmpty())
            batches << text;
    }
    return batches;
}

Run runTool(const QStringList &args)
{
    // The two QTextStreams write into r.out and r.err. They are flushed before returning because
    // QTextStream buffers, and without the flushes the texts could come back short.
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = runSqlTool(args, out, err);
    out.flush();
    err.flush();
    return r;
}

} // namespace

// The tool runs the same scripts on the embedded engine and, through ODBC, on the SQLite ODBC
// driver; both must print alike.
class TestSqlTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter for unique folder and file names in m_dir. Every caller increments it first, except
    // runsAFile, which reuses the value that prepared has just taken.
    int m_count = 0;

    // A fresh, empty database for one test row.
    QString connectionFor(const QString &backend)
    {
        // Each call makes a new dbN folder, so no two rows or tests share a database.
        const QString folder = m_dir.filePath(QStringLiteral("db%1").arg(++m_count));
        QDir().mkpath(folder);
        if (backend == QLatin1String("embedded")) {
            QFile empty(folder + QStringLiteral("/demo.sqlite"));   // an empty file is an empty SQLite database
            empty.open(QIODevice::WriteOnly);
            // The embedded form puts the folder after "embedded:" as the server, next to the
            // demo.sqlite file made just above.
            return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=demo").arg(folder);
        }
        // Any other backend name gets the SQLite3 ODBC driver on a file in the same fresh folder.
        return QStringLiteral("Driver={SQLite3};Database=%1/demo.db").arg(folder);
    }

    static bool backendInstalled(const QString &backend)
    {
        // The embedded engine needs no driver. For ODBC, opening an in-memory SQLite3 database
        // tells whether the driver is there: a DbError means it is not, so the test skips instead
        // of failing.
        if (backend == QLatin1String("embedded"))
            return true;
        try {
            Connection c;
            c.open(QStringLiteral("Driver={SQLite3};Database=:memory:"));
            return true;
        } catch (const DbError &) {
            return false;
        }
    }

    void addBackends()
    {
        // Data for the tests that must print alike on both backends: one column and two rows.
        QTest::addColumn<QString>("backend");
        QTest::newRow("embedded") << "embedded";
        QTest::newRow("sqlite over odbc") << "odbc";
    }

    QString prepared(const QString &backend)
    {
        const QString cs = connectionFor(backend);
        // The table is set up through the tool itself, with LF, CR LF and lower-case "go"
        // separators, so setup also goes through the splitter. Row 2 gets NULL in name and at.
        const Run setup = runTool({"--connect", cs,
                                   "CREATE TABLE t (id int, name varchar(20), rate float, at datetime)\nGO\n"
                                   "INSERT INTO t (id, name, rate, at) VALUES (1, 'Zoë', 12.50, '2024-01-02 03:04:05')\n"
                                   "GO\r\n"
                                   "INSERT INTO t (id, name, rate, at) VALUES (2, NULL, 3.0, NULL)\ngo\n"});
        if (setup.code != 0)
            qWarning("setup failed: %s", qPrintable(setup.err));
        // Returns an empty string on failure, after warning with stderr. Every caller checks the
        // result with QVERIFY before going on.
        return setup.code == 0 ? cs : QString();
    }

private Q_SLOTS:
    void batches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // A batch always ends in LF, even when the input had CR LF or no line end after the last
        // statement.
        QTest::newRow("LF") << "SELECT 1\nGO\nSELECT 2\nGO\n" << QStringList{"SELECT 1\n", "SELECT 2\n"};
        QTest::newRow("CR LF and lower case") << "SELECT 1\r\ngo\r\nSELECT 2" << QStringList{"SELECT 1\n", "SELECT 2\n"};
        QTest::newRow("blank batches dropped") << "GO\n  \nGO\n\tGO\nSELECT 1\nGO\n\n" << QStringList{"SELECT 1\n"};
        QTest::newRow("last GO without a line break") << "SELECT 1\nGO" << QStringList{"SELECT 1\n"};
        QTest::newRow("GO not followed by a line break stays") << "SELECT 1 AS GOAL\nGO\n" << QStringList{"SELECT 1 AS GOAL\n"};
        // The letters "go" followed by a line break cut the batch even at the end of a word, so
        // "AS ago" leaves "SELECT 1 AS a".
        QTest::newRow("the pair cuts wherever it occurs") << "SELECT 1 AS ago\nSELECT 2\n" << QStringList{"SELECT 1 AS a", "SELECT 2\n"};
        QTest::newRow("nothing") << "" << QStringList{};
    }

    void batches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // splitBatches works on the whole text. The loop below feeds the same bytes through
        // ScriptReader, and the result must be the same list.
        QCOMPARE(splitBatches(text), expected);
        // Read from a file batch by batch, whatever the size of the blocks it arrives in.
        QByteArray bytes = text.toUtf8();
        // Blocks of 1, 2 and 3 bytes split the two letters and the line end across reads; 4096
        // takes the whole script in one read.
        for (const qsizetype block : {1, 2, 3, 4096}) {
            QBuffer in(&bytes);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(streamedBatches(in, ScriptReader::MaxBatchBytes, block), expected);
        }
    }

    // The byte-order mark and a batch over the limit, read in blocks of every small size.
    void streamedLimits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QStringList>("expected");   // "TOO LARGE @n": refused at the batch of line n
        QTest::newRow("mark dropped") << QByteArray("\xEF\xBB\xBFSELECT 1\nGO\n") << qint64(100) << QStringList{"SELECT 1\n"};
        QTest::newRow("a mark later stays") << QByteArray("SELECT 1\nGO\n\xEF\xBB\xBFX\n") << qint64(100)
                                            << QStringList{"SELECT 1\n", "\xEF\xBB\xBFX\n"};
        // Nine characters plus LF make 10 bytes, exactly max, and the batch is accepted, so the
        // limit is inclusive.
        QTest::newRow("exactly the limit") << QByteArray("123456789\nGO\n") << qint64(10) << QStringList{"123456789\n"};
        QTest::newRow("one byte over") << QByteArray("SELECT 1\nGO\n1234567890\nGO\nSELECT 2\n") << qint64(10)
                                       << QStringList{"SELECT 1\n", "TOO LARGE @3"};
        // Nine characters plus CR LF would be 11 bytes. The batch counts as 10 once the CR is
        // dropped, so it fits.
        QTest::newRow("CR LF counted as LF") << QByteArray("123456789\r\ngo\r\n") << qint64(10) << QStringList{"123456789\n"};
        // There is no line end in 1000 bytes, so the reader has to refuse once it is past max
        // instead of waiting for a line end.
        QTest::newRow("no line end at all") << QByteArray(1000, '\0') << qint64(10) << QStringList{"TOO LARGE @1"};
        QTest::newRow("last batch without GO") << QByteArray("GO\n\n12345678901") << qint64(10) << QStringList{"TOO LARGE @2"};
    }

    void streamedLimits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, max);
        QFETCH(QStringList, expected);
        // Every row must give the same list whatever the block size.
        for (const qsizetype block : {1, 2, 3, 5, 4096}) {
            QBuffer in(&bytes);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(streamedBatches(in, max, block), expected);
        }
    }

    // Windows-1252 anywhere in a file makes the whole file Windows-1252, as when it was read
    // whole: the first batch's bytes are valid UTF-8 but are not read as such.
    void fileEncodingDecidedOnTheWholeFile()
    {
        const QString cs = connectionFor(QStringLiteral("embedded"));
        const QString path = m_dir.filePath(QStringLiteral("mixed%1.sql").arg(++m_count));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first batch is valid UTF-8 and the second is not. Because the encoding is decided
        // for the whole file, the first batch's two bytes come out as two separate characters.
        f.write("SELECT 'A\xc3\xa9' AS a\r\nGO\r\nSELECT 'B\xe9' AS b\r\n");
        f.close();
        const Run r = runTool({"--connect", cs, "--file", path});
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The output is column name, value, a blank line between result sets, and then the second
        // result.
        QCOMPARE(r.out, QStringLiteral("a\nAÃ©\n\nb\nBé\n"));
    }

    // A script file with a batch over SQL Server's 256 MB refuses that batch with its line,
    // and a regular file is refused before any of it ran.
    void oversizedBatchRefusedBeforeRunning()
    {
        const QString cs = connectionFor(QStringLiteral("embedded"));
        const QString path = m_dir.filePath(QStringLiteral("big%1.sql").arg(++m_count));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE ran (a int)\nGO\n-- ");
        const QByteArray block(1 << 20, 'x');
        // i runs from 0 to 256, writing 257 blocks of 1 MB, which puts the batch past the 256 MB
        // limit.
        for (int i = 0; i <= 256; ++i)
            f.write(block);
        f.write("\nGO\n");
        f.close();
        const Run r = runTool({"--connect", cs, "--file", path});
        // The file is removed right away so that over 257 MB does not stay in the temporary folder
        // for the rest of the run.
        QFile::remove(path);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err, QStringLiteral("norvix-studio sql: the batch starting on line 3 of %1 is larger than 256 MB, "
                                       "SQL Server's limit for one batch (65 536 packets of 4 KB); nothing was run\n").arg(path));
        // Batch 1 would have created table ran. The query fails with an error naming ran, which
        // shows that nothing ran before the refusal.
        const Run check = runTool({"--connect", cs, "SELECT COUNT(*) AS n FROM ran"});
        QVERIFY2(check.err.contains(QLatin1String("ran")), qPrintable(check.err));
    }

    // Endless input, as the real command reads it: a device of endless zeros, and a pipe fed
    // lines without end by another process. Each is refused at the batch limit, in bounded
    // time and memory.
    void endlessInputRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("/dev/zero") << "zero";
        QTest::newRow("a pipe fed lines by a process") << "fifo";
    }

    void endlessInputRefused()
    {
        QFETCH(QString, source);
        // This test starts the real executable, so it needs the program's path from the
        // environment.
        const QString studio = qEnvironmentVariable("NORVIX_STUDIO");
        if (studio.isEmpty())
            QSKIP("NORVIX_STUDIO does not name the norvix-studio executable");
        const QString cs = connectionFor(QStringLiteral("embedded"));
        QString input = QStringLiteral("/dev/zero");
        QProcess feeder;
        if (source == QLatin1String("fifo")) {
            input = m_dir.filePath(QStringLiteral("endless%1.fifo").arg(++m_count));
            // Creates the named pipe with mode 0600; the test stops here if the pipe cannot be
            // made.
            QVERIFY(mkfifo(QFile::encodeName(input).constData(), 0600) == 0);
            // The shell opens the pipe: opening it here would wait for the reader that is not started yet.
            feeder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec yes 'SELECT 1 AS n' > \"$0\""), input});
        }
        QElapsedTimer took;
        // The timer feeds only the qInfo report. The bound that is checked is the two-minute wait
        // below.
        took.start();
        QProcess p;
        p.start(studio, {QStringLiteral("sql"), QStringLiteral("--connect"), cs, QStringLiteral("--file"), input});
        // Waits up to 120000 ms. A process still running is killed so the test cannot hang, and
        // ended records whether it finished on its own.
        const bool ended = p.waitForFinished(120000);
        if (!ended)
            p.kill();
        // The second wait reaps the killed process, so getrusage counts it as a waited-for child.
        p.waitForFinished();
        rusage children{};
        // RUSAGE_CHILDREN covers children this process has waited for. Its ru_maxrss is the
        // largest such child's peak, read before the feeder is reaped.
        getrusage(RUSAGE_CHILDREN, &children);
        feeder.kill();
        feeder.waitForFinished();
        QVERIFY2(ended, "still reading after two minutes");
        // Exit code 2, the same as for a refused batch from a regular file.
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("the batch starting on line 1 of %1 is larger than 256 MB").arg(input)), qPrintable(err));
        QVERIFY(p.readAllStandardOutput().isEmpty());
        // The largest child so far: the batch limit and the program, with room for the last
        // block and the batch's first 32 MB copied once when it passed them.
        QVERIFY2(children.ru_maxrss < 400 * 1024, qPrintable(QStringLiteral("peak %1 MB").arg(children.ru_maxrss / 1024)));
        // On Linux ru_maxrss is in kilobytes, so the check above allows 400 MB and dividing by
        // 1024 reports MB.
        qInfo("refused after %lld ms, largest child %ld MB", took.elapsed(), children.ru_maxrss / 1024);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Valid UTF-8 is read as UTF-8, as "café €" shows.
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac") << QStringLiteral("café €");
        QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbfSELECT 1") << QStringLiteral("SELECT 1");
        // Bytes that are not valid UTF-8 are read as Windows-1252, here giving the euro sign and
        // curly quotes.
        QTest::newRow("Windows-1252") << QByteArray("caf\xe9 \x80 \x93x\x94") << QStringLiteral("café € “x”");
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeScript(bytes), text);
    }

    void format_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // NULL and empty text both print as nothing, so the output cannot tell them apart.
        QTest::newRow("NULL") << QVariant() << "";
        QTest::newRow("empty text") << QVariant(QString("")) << "";
        QTest::newRow("date-time, milliseconds dropped") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678))) << "2024-01-02 03:04:05";
        QTest::newRow("date") << QVariant(QDate(2024, 1, 2)) << "2024-01-02";
        // Doubles lose trailing zeros: 3.0 prints as 3 and 12.5 as 12.5.
        QTest::newRow("whole double") << QVariant(3.0) << "3";
        QTest::newRow("money") << QVariant(12.5) << "12.5";
        QTest::newRow("small fraction") << QVariant(0.0125) << "0.0125";
        QTest::newRow("negative") << QVariant(-1234.75) << "-1234.75";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this row fails if the
        // integer passes through floating point.
        QTest::newRow("integer") << QVariant(qlonglong(9007199254740993LL)) << "9007199254740993";
        // Bytes print as 0x followed by two upper-case hex digits each.
        QTest::newRow("binary") << QVariant(QByteArray("\x01\xab", 2)) << "0x01AB";
    }

    void format()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(formatField(value), text);
    }

    void usage_data()
    {
        // Every row is an argument error: exit code 2, nothing on stdout, and a message naming
        // "norvix-studio sql" on stderr.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no text") << QStringList{"--connect", "Server=x"};
        QTest::newRow("text and file") << QStringList{"--connect", "Server=x", "--file", "a.sql", "SELECT 1"};
        QTest::newRow("two texts") << QStringList{"--connect", "Server=x", "SELECT 1", "SELECT 2"};
        QTest::newRow("option without value") << QStringList{"SELECT 1", "--connect"};
        QTest::newRow("unknown option") << QStringList{"--connect", "Server=x", "--verbose", "SELECT 1"};
        // A file that cannot be read also counts as a usage error, code 2, not as a database
        // failure.
        QTest::newRow("unreadable file") << QStringList{"--connect", "Server=x", "--file", "/nonexistent/x.sql"};
    }

    void usage()
    {
        QFETCH(QStringList, args);
        const Run r = runTool(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.contains("norvix-studio sql"));
    }

    void connectionFailure()
    {
        QTcpServer probe;
        // Port 0 makes the system pick a free port. Closing the listener leaves a local port with
        // nothing listening, so the connect attempt fails.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        const Run r = runTool({"--connect", QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd=x").arg(port),
                               "SELECT 1"});
        // Exit code 1 is the database-failure code, unlike the usage errors above.
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains("Unable to connect"), qPrintable(r.err));
    }

    // Without --connect the tool takes the program folder's stored connection, as the console
    // does, so an administrator needs no password on the command line.
    void storedConnection_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("DBServer.txt") << true;
        QTest::newRow("no DBServer.txt") << false;
    }
    void storedConnection()
    {
        QFETCH(bool, stored);
        const QString programFolder = m_dir.filePath(QStringLiteral("app%1").arg(++m_count));
        QDir().mkpath(programFolder);
        // SaveDBServer writes into the program folder, and the tool without --connect reads
        // DBServer.txt from it.
        platform::setProgramFolder(programFolder);
        if (stored)
            SaveDBServer(programFolder, prepared(QStringLiteral("embedded")));
        const Run r = runTool({"SELECT COUNT(*) AS n FROM t"});
        // The folder is reset before the checks, because a failing QCOMPARE returns early and
        // would otherwise leave it set for later tests.
        platform::setProgramFolder(QString());
        if (stored) {
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
            QCOMPARE(r.code, 0);
            QCOMPARE(r.out, QStringLiteral("n\n2\n"));
        } else {
            QCOMPARE(r.code, 1);
            QVERIFY(r.out.isEmpty());
            QVERIFY2(r.err.contains(QStringLiteral("DBServer.txt")), qPrintable(r.err));
        }
    }

    void printsResults_data() { addBackends(); }

    void printsResults()
    {
        QFETCH(QString, backend);
        // The ODBC row skips when the driver cannot be opened, so a machine without it still
        // passes the embedded row.
        if (!backendInstalled(backend))
            QSKIP("the SQLite ODBC driver (libsqliteodbc) is not installed");
        const QString cs = prepared(backend);
        QVERIFY(!cs.isEmpty());
        const Run r = runTool({"--connect", cs,
                               "SELECT id, name, rate, at FROM t ORDER BY id\nGO\n"
                               "UPDATE t SET rate = 4 WHERE id = 2\nGO\n"
                               "SELECT COUNT(*) AS n FROM t WHERE name IS NULL\nGO\n"});
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.code, 0);
        // Header and rows are tab-separated, and NULL is an empty field. 12.50 prints as 12.5, 3.0
        // as 3, and a blank line separates result sets; the UPDATE prints nothing.
        QCOMPARE(r.out, QStringLiteral("id\tname\trate\tat\n"
                                       "1\tZoë\t12.5\t2024-01-02 03:04:05\n"
                                       "2\t\t3\t\n"
                                       "\n"
                                       "n\n"
                                       "1\n"));
    }

    // A batch of several SELECTs prints each result, as a query tool does; the count the engine
    // answers itself (@@ROWCOUNT) is a result like any other.
    void printsEveryResultOfABatch()
    {
        const QString cs = prepared(QStringLiteral("embedded"));
        QVERIFY(!cs.isEmpty());
        const Run r = runTool({"--connect", cs,
                               "SELECT id FROM t WHERE id = 1\n"
                               "UPDATE t SET rate = 5 WHERE id > 0\n"
                               "SELECT @@ROWCOUNT AS changed\n"
                               "SELECT name FROM t WHERE id = 1\nGO\n"
                               "UPDATE t SET rate = 6 WHERE id = 1\nSELECT @@ROWCOUNT\nGO\n"});
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.code, 0);
        // The UPDATE matches both rows, so changed is 2. The last SELECT has an unnamed column,
        // which prints an empty header line, hence the two line feeds before 1.
        QCOMPARE(r.out, QStringLiteral("id\n1\n\nchanged\n2\n\nname\nZoë\n\n\n1\n"));
    }

    // The first failing batch ends the run: its error goes to stderr and later batches never run.
    void stopsAtFirstError_data() { addBackends(); }

    void stopsAtFirstError()
    {
        QFETCH(QString, backend);
        if (!backendInstalled(backend))
            QSKIP("the SQLite ODBC driver (libsqliteodbc) is not installed");
        const QString cs = prepared(backend);
        QVERIFY(!cs.isEmpty());
        const Run r = runTool({"--connect", cs,
                               "INSERT INTO t (id) VALUES (3)\nGO\n"
                               "SELECT * FROM missing_table\nGO\n"
                               "INSERT INTO t (id) VALUES (4)\nGO\n"});
        // Code 1 with the error naming the table; the INSERT before it printed nothing, so stdout
        // is empty.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("missing_table"), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        const Run count = runTool({"--connect", cs, "SELECT MAX(id) AS top_id FROM t"});
        QCOMPARE(count.code, 0);
        // top_id 3 shows that the first INSERT was kept and that the INSERT after the failing
        // batch never ran.
        QCOMPARE(count.out, QStringLiteral("top_id\n3\n"));
    }

    void runsAFile_data() { addBackends(); }

    void runsAFile()
    {
        QFETCH(QString, backend);
        if (!backendInstalled(backend))
            QSKIP("the SQLite ODBC driver (libsqliteodbc) is not installed");
        const QString cs = prepared(backend);
        QVERIFY(!cs.isEmpty());
        // Reuses the counter value prepared has just taken, which is still unique because the
        // prefix differs from dbN.
        const QString path = m_dir.filePath(QStringLiteral("script%1.sql").arg(m_count));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Windows-1252 with CR LF line ends, as an old editor saves it.
        f.write("UPDATE t SET name = 'Caf\xe9' WHERE id = 2\r\nGO\r\nSELECT name FROM t WHERE id = 2\r\nGO\r\n");
        f.close();
        const Run r = runTool({"--connect", cs, "--file", path});
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.code, 0);
        // The Windows-1252 byte in the file decodes to é, is stored, and prints back as Café.
        QCOMPARE(r.out, QStringLiteral("name\nCafé\n"));
    }
};

// Uses a core application without a GUI, since no widget is created here.
QTEST_GUILESS_MAIN(TestSqlTool)
#include "tst_sqltool.moc"
