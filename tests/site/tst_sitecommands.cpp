/*
 * Runs the studio executable named by NORVIX_STUDIO as a child process and checks its connection
 * and doctor subcommands end to end, through exit codes, output and the files they leave. Most
 * tests first build a demo site in a temporary directory with demoSite(), then give the connection
 * string on standard input through run(). The doctor tests share a Doctor bundle made by
 * prepareDoctor(): a local web server serving an update list, a demo site, and a defaults file
 * that points at that site. doctorEnv() puts the fake systemctl written by initTestCase() ahead of
 * PATH, and statuses() turns the tsv output into check id and status. TdsServerDouble plays the
 * SQL Server for the login tests.
 */
#include "db/odbc/TdsServerDouble.h"
#include "update/LocalHttpServer.h"

#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// connection and doctor as an administrator runs them: the real executable (NORVIX_STUDIO) on
// demo sites of the embedded engine, with a real web server for the update list.
class tst_sitecommands : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the process timed out or did not exit normally, so a crash never matches
        // an expected exit code of 0 or 1.
        int exitCode = -1;
        QString out;
        QString err;
    };

    // A fake systemctl that answers "enabled" for the units in NORVIX_FAKE_ENABLED.
    QTemporaryDir m_bin;

    // With a wrapper, its first element is the program that is started and the rest come before
    // the executable and its arguments. For example, {python, script, "--"} starts python with
    // script, "--", exe, args. The input is written and then standard input is closed. The run
    // waits at most 60 seconds, and output and errors are decoded with the local 8-bit codec.
    static Run run(const QStringList &args, const QByteArray &input = {}, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                   const QStringList &wrapper = {})
    {
        QProcess p;
        p.setProcessEnvironment(env);
        const QString exe = qEnvironmentVariable("NORVIX_STUDIO");
        if (wrapper.isEmpty())
            p.start(exe, args);
        else
            p.start(wrapper.first(), wrapper.mid(1) + QStringList{exe} + args);
        p.waitForStarted();
        p.write(input);
        // Closing standard input gives a command that reads to the end of its input an end of
        // file. Without it, "--set" would wait until the timeout, and the "nothing on standard
        // input" case would never be reached.
        p.closeWriteChannel();
        Run r;
        // A timed-out process is killed and reaped, and the caller gets exit code -1 with err
        // "timed out".
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("timed out");
            return r;
        }
        // exitCode() is read only for a normal exit, because after a crash its value does not
        // report the command's own result.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // Runs "demo <dir>/site --no-gui" and returns that path. A failure stops the whole test
    // program with qFatal, since no test that needs a site can go on without it.
    static QString demoSite(const QTemporaryDir &dir)
    {
        const QString site = dir.filePath(QStringLiteral("site"));
        const Run r = run({QStringLiteral("demo"), site, QStringLiteral("--no-gui")});
        if (r.exitCode != 0)
            qFatal("demo site: %s", qPrintable(r.err));
        return site;
    }
    // Builds the string the demo site stores, with the database folder after "embedded:". With
    // dbFolder "/t/site/db" and the default password of one blank it gives
    // "PROVIDER=SQLOLEDB;Server=embedded:/t/site/db;uid=sa;pwd= ;database=password". The tests
    // also use it to open the database directly and to build the expected masked form.
    static QString connectionString(const QString &dbFolder, const QString &password = QStringLiteral(" "))
    {
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=%2;database=password").arg(dbFolder, password);
    }
    // An absent or unreadable file reads as "<missing>", so a before and after comparison still
    // holds when the file never existed.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Putting m_bin first on PATH makes the fake systemctl shadow the real one. enabledUnits is a
    // blank-separated list that the script loops over, and an empty string means no unit is
    // enabled.
    QProcessEnvironment doctorEnv(const QString &enabledUnits) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), m_bin.path() + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("NORVIX_FAKE_ENABLED"), enabledUnits);
        return env;
    }
    // Writes a defaults file the way the package lays it out, with NORVIX_APP_DIR set to appDir,
    // and returns its path even when the write fails. Truncate lets a second call, as in the
    // service case, replace the earlier content.
    static QString defaultsFile(const QTemporaryDir &dir, const QString &appDir)
    {
        const QString path = dir.filePath(QStringLiteral("norvix-studio.default"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("# as the package installs it\nNORVIX_APP_DIR=" + QFile::encodeName(appDir) + "\n");
        return path;
    }

    // The tsv lines of a doctor run by check id: status.
    static QHash<QString, QString> statuses(const QString &tsv)
    {
        QHash<QString, QString> s;
        // Only lines with exactly four tab-separated fields count, and the first two give id and
        // status. A later line with the same id replaces the earlier one.
        for (const QString &line : tsv.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u'\t');
            if (f.size() == 4)
                s.insert(f.at(0), f.at(1));
        }
        return s;
    }

    // Holds everything a doctor run needs in one place. Destroying dir removes the site and the
    // defaults file with it.
    struct Doctor {
        LocalHttpServer web;
        QTemporaryDir dir;
        QString site;
        QString defaults;
    };
    // Returns false only when the web server cannot start, and callers skip the test then. The
    // update list must be in place before doctor runs, because the update-manifest check fetches
    // it.
    bool prepareDoctor(Doctor &d)
    {
        QString error;
        if (!d.web.start(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // A one-line list with a CRLF ending, served so that the doctor finds a reachable,
        // non-empty update list.
        d.web.put(QStringLiteral("apps/launcher/updates.txt"), "FILE|launcher\\norvixlauncher|1|x\r\n");
        d.site = demoSite(d.dir);
        d.defaults = defaultsFile(d.dir, d.site);
        return true;
    }
    // "--tsv" sits at index 3. Callers get the human form with mid(0, 3) + mid(4), which keeps
    // "--app-dir", site and "doctor" and resumes at "--server".
    QStringList doctorArgs(const Doctor &d, const QString &site) const
    {
        return {QStringLiteral("--app-dir"), site, QStringLiteral("doctor"), QStringLiteral("--tsv"), QStringLiteral("--server"),
                d.web.address(), QStringLiteral("--defaults"), d.defaults};
    }

private Q_SLOTS:
    // Skips every test when NORVIX_STUDIO is unset. The script it writes prints "enabled" and
    // exits 0 when its second argument matches a name in NORVIX_FAKE_ENABLED; otherwise it prints
    // "disabled" and exits 1.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("NORVIX_STUDIO"))
            QSKIP("NORVIX_STUDIO does not name the norvix-studio executable");
        const QString path = m_bin.filePath(QStringLiteral("systemctl"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor u in $NORVIX_FAKE_ENABLED; do [ \"$u\" = \"$2\" ] && { echo enabled; exit 0; }; done\n"
                "echo disabled\nexit 1\n");
        f.close();
        // The script has to be executable for the doctor to run it from PATH.
        QFile::setPermissions(path, QFileDevice::Permissions(0x7755));
    }

    // Shows that "--set" writes an owner-only file with neither the password nor the server in
    // plain text, and that the sql command can still connect through it.
    void setWritesAFileThatSqlUses()
    {
        QTemporaryDir dir;
        const QString site = demoSite(dir);
        const QString file = site + QStringLiteral("/DBServer.txt");
        // Removing the demo's file first proves that the file checked below was written by
        // "--set", not left over from demo.
        QVERIFY(QFile::remove(file));
        const QString secret = QStringLiteral("Secret-42");
        const Run set = run({QStringLiteral("--app-dir"), site, QStringLiteral("connection"), QStringLiteral("--set")},
                            (connectionString(site + QStringLiteral("/db"), secret) + u'\n').toUtf8());
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QVERIFY2(set.out.startsWith(QStringLiteral("Saved. ") + file + QStringLiteral(" (readable by its owner alone)")), qPrintable(set.out));
        // The confirmation on standard output must not repeat the password that came in on
        // standard input.
        QVERIFY(!set.out.contains(secret));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The 0777 mask drops the file-type bits, leaving only the permission bits to compare.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        const QByteArray bytes = readAll(file);
        QVERIFY(bytes.startsWith("NX1."));
        QVERIFY(!bytes.contains(secret.toLatin1()));
        QVERIFY(!bytes.contains("embedded"));
        // A query through the stored file works only if the file can be read back into a working
        // connection.
        const Run sql = run({QStringLiteral("--app-dir"), site, QStringLiteral("sql"),
                             QStringLiteral("select count(*) as n from PATIENT_DATA..tbHospitalInfo where HOSPITALID='1'")});
        QVERIFY2(sql.exitCode == 0, qPrintable(sql.err));
        // Only checks that a '1' appears somewhere in the output, which is enough to show that the
        // query ran and found the row.
        QVERIFY2(sql.out.contains(u'1'), qPrintable(sql.out));
    }

    // Each row gives the input text, with %1 for the site's database folder, a subfolder to use as
    // the program folder, and a part of the message expected on standard error.
    void setRefused_data()
    {
        QTest::addColumn<QString>("text");        // %1: the site's database folder
        QTest::addColumn<QString>("appDir");      // below the site; empty: the site
        QTest::addColumn<QString>("reason");
        QTest::newRow("malformed: no database") << "PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x" << "" << "database=";
        QTest::newRow("malformed: a stray word") << "PROVIDER=SQLOLEDB;Server=embedded:%1;oops;uid=sa;pwd=x;database=password" << ""
                                                 << "key=value";
        QTest::newRow("unreachable database folder") << "PROVIDER=SQLOLEDB;Server=embedded:%1/gone;uid=sa;pwd=x;database=password" << ""
                                                     << "Cannot connect to embedded:";
        // "missing" does not exist below the site, so writing DBServer.txt there must fail even
        // though the string itself is valid.
        QTest::newRow("unreachable program folder") << "PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=password"
                                                    << "missing" << "Cannot write";
        // An empty text sends no bytes at all, not even a newline; see how input is built in
        // setRefused.
        QTest::newRow("nothing on standard input") << "" << "" << "nothing was read";
    }
    // Every refusal must exit 1, keep the password "x" out of the message, leave the site's
    // existing DBServer.txt byte for byte as it was, and create no file in a subfolder.
    void setRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, appDir);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString site = demoSite(dir);
        const QString folder = appDir.isEmpty() ? site : site + u'/' + appDir;
        const QByteArray before = readAll(site + QStringLiteral("/DBServer.txt"));
        // For example, with site "/t/site" the text "...Server=embedded:%1;..." becomes
        // "...Server=embedded:/t/site/db;..." followed by a newline.
        const QByteArray input = text.isEmpty() ? QByteArray() : (text.arg(site + QStringLiteral("/db")) + u'\n').toUtf8();
        const Run r = run({QStringLiteral("--app-dir"), folder, QStringLiteral("connection"), QStringLiteral("--set")}, input);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("pwd=x")));
        QCOMPARE(readAll(site + QStringLiteral("/DBServer.txt")), before);
        // When the folder is the site itself, the demo's file is expected to be there, so absence
        // is only checked for a subfolder.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/DBServer.txt")) || folder == site);
    }

    // With "--no-test" the string is stored without connecting, here to a folder "later" that does
    // not exist yet. The password is braced and holds a semicolon. Afterwards show masks it, and
    // test then fails to connect without revealing it.
    void noTestStoresForAServerNotUpYet()
    {
        QTemporaryDir dir;
        const QString site = demoSite(dir);
        const Run set = run({QStringLiteral("--app-dir"), site, QStringLiteral("connection"), QStringLiteral("--set"), QStringLiteral("--no-test")},
                            QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1/later;uid=sa;pwd={Pa;ss};database=password\n").arg(site).toUtf8());
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QVERIFY(set.out.contains(QStringLiteral("Not tested")));
        const Run show = run({QStringLiteral("--app-dir"), site, QStringLiteral("connection"), QStringLiteral("--show")});
        QCOMPARE(show.exitCode, 0);
        // The whole braced value, including its semicolon, is replaced by eight asterisks.
        QCOMPARE(show.out, QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1/later;uid=sa;pwd=********;database=password\n").arg(site));
        const Run test = run({QStringLiteral("--app-dir"), site, QStringLiteral("connection"), QStringLiteral("--test")});
        QCOMPARE(test.exitCode, 1);
        QVERIFY2(test.err.startsWith(QStringLiteral("connection --test: Cannot connect to embedded:")), qPrintable(test.err));
        QVERIFY(!test.err.contains(QStringLiteral("Pa;ss")));
    }

    // The demo's stored string shows with its password masked, and "--test" prints exactly three
    // lines: server, version and database. Deleting DBServer.txt makes show exit 1 with "File not
    // found".
    void showAndTestOnTheEmbeddedEngine()
    {
        QTemporaryDir dir;
        const QString site = demoSite(dir);
        const Run show = run({QStringLiteral("--app-dir"), site, QStringLiteral("connection"), QStringLiteral("--show")});
        QCOMPARE(show.out, connectionString(site + QStringLiteral("/db"), QStringLiteral("********")) + u'\n');
        const Run test = run({QStringLiteral("--app-dir"), site, QStringLiteral("connection"), QStringLiteral("--test")});
        QVERIFY2(test.exitCode == 0, qPrintable(test.err));
        const QStringList lines = test.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("Server: embedded engine in %1/db").arg(site));
        // Only the major version prefix is fixed, so any SQLite 3 release passes.
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Version: SQLite 3.")));
        QCOMPARE(lines.at(2), QStringLiteral("Database: password"));
        QFile::remove(site + QStringLiteral("/DBServer.txt"));
        const Run missing = run({QStringLiteral("--app-dir"), site, QStringLiteral("connection"), QStringLiteral("--show")});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("File not found")), qPrintable(missing.err));
    }

    // FreeTDS and the TDS stand-in: set tests the login, test prints who answered.
    void againstSqlServer_data()
    {
        // mode selects how TdsServerDouble answers. exitCode is expected from both set and test,
        // and said is the text expected on standard error for a failure or on standard output for
        // a success.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("login refused") << "refuse-login" << 1 << "Login failed for user.";
        QTest::newRow("answers") << "answer-batches" << 0 << "Server: DOUBLE\\SITE\nVersion: SQL Server 16.0.4135.4 (Developer Edition)\nDatabase: master\n";
    }
    // Uses an empty temporary folder, not a demo site. A refused login must stop "--set" from
    // writing the file. The string is then stored with "--no-test" so that "--test" has a file to
    // read and fails with the same message.
    void againstSqlServer()
    {
        QFETCH(QString, mode);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        TdsServerDouble server;
        QString error;
        if (!server.start(mode, &error))
            QSKIP(qPrintable(error));
        QTemporaryDir dir;
        const QByteArray text = QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;pwd=Secret-42;database=master\n").arg(server.port()).toUtf8();
        const Run set = run({QStringLiteral("--app-dir"), dir.path(), QStringLiteral("connection"), QStringLiteral("--set")}, text);
        QCOMPARE(set.exitCode, exitCode);
        // The file exists exactly when "--set" succeeded, so a refused login leaves nothing
        // behind.
        QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("DBServer.txt"))), exitCode == 0);
        if (exitCode != 0) {
            QVERIFY2(set.err.contains(said), qPrintable(set.err));
            QVERIFY(run({QStringLiteral("--app-dir"), dir.path(), QStringLiteral("connection"), QStringLiteral("--set"),
                         QStringLiteral("--no-test")}, text).exitCode == 0);
        }
        const Run test = run({QStringLiteral("--app-dir"), dir.path(), QStringLiteral("connection"), QStringLiteral("--test")});
        QCOMPARE(test.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? test.out : test.err).contains(said), qPrintable(test.out + test.err));
        // The first login the server received must carry the password exactly as it was given in
        // the connection string.
        QCOMPARE(server.received().first().value(QStringLiteral("password")).toString(), QStringLiteral("Secret-42"));
    }

    // On a terminal the string is typed without its password, which is asked for without echo.
    void passwordIsAskedWithoutEcho()
    {
        // The wrapper list is python3 and the session script, then the prompt and reply strings
        // for the string and for the password, then "--". run() appends the executable and its
        // arguments after them. Standard input is left empty because the script does the typing.
        TdsServerDouble server;
        QString error;
        if (!server.start(QStringLiteral("answer-batches"), &error))
            QSKIP(qPrintable(error));
        QTemporaryDir dir;
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // The script is looked up under NORVIX_TEST_DATA when that is set, and otherwise under the
        // tests folder of the source tree named at build time.
        const QString script = qEnvironmentVariable("NORVIX_TEST_DATA", QStringLiteral(NORVIX_SOURCE_DIR "/tests"))
            + QStringLiteral("/site/tty_session.py");
        const QString typed = QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;uid=sa;database=master").arg(server.port());
        const Run r = run({QStringLiteral("--app-dir"), dir.path(), QStringLiteral("connection"), QStringLiteral("--set")}, {},
                          QProcessEnvironment::systemEnvironment(),
                          {python, script, QStringLiteral("Connection string"), typed, QStringLiteral("Password: "),
                           QStringLiteral("Typed-77"), QStringLiteral("--")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Saved. ")), qPrintable(r.out));
        QVERIFY2(r.out.contains(typed), qPrintable(r.out));        // the string itself is echoed as typed
        // The typed password must appear neither in the echo nor in the confirmation, yet the
        // server must still receive it.
        QVERIFY2(!r.out.contains(QStringLiteral("Typed-77")), qPrintable(r.out));
        QCOMPARE(server.received().first().value(QStringLiteral("password")).toString(), QStringLiteral("Typed-77"));
    }

    // The fake systemctl reports two of the three services as enabled. Every check must be "ok"
    // except agent-jobs, which is "n/a" on the embedded engine. The unit that is not enabled gets
    // no line, leaving 19 entries in all.
    void doctorPassesOnADemoSite()
    {
        Doctor d;
        if (!prepareDoctor(d))
            QSKIP("no web server");
        const Run r = run(doctorArgs(d, d.site), {}, doctorEnv(QStringLiteral("norvix-bill-pass.service norvix-db-update.timer")));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const auto s = statuses(r.out);
        for (const QString &id : {"connection-file", "odbc-driver", "server", "databases", "script-store", "hospital-record",
                                  "billing-tables", "station-tables", "watermark-row", "update-lock", "create-table",
                                  "update-setting", "update-manifest", "update-database", "program-folder", "disk-space",
                                  "service:norvix-db-update.timer", "service:norvix-bill-pass.service"})
            QVERIFY2(s.value(id) == QLatin1String("ok"), qPrintable(id + QStringLiteral(": ") + r.out));
        QCOMPARE(s.value(QStringLiteral("agent-jobs")), QStringLiteral("n/a"));
        QVERIFY(r.out.contains(QStringLiteral("agent-jobs\tn/a\tSQL Server only")));
        QVERIFY(!s.contains(QStringLiteral("service:norvix-room-charge.service")));
        // 18 ids that are "ok" plus agent-jobs give the 19 entries.
        QCOMPARE(s.size(), 19);
        // The human form: one line per check and a last line that says how it went.
        const Run human = run(doctorArgs(d, d.site).mid(0, 3) + doctorArgs(d, d.site).mid(4), {}, doctorEnv(QString()));
        QCOMPARE(human.exitCode, 0);
        QVERIFY2(human.out.endsWith(QStringLiteral("All 18 checks hold.\n")), qPrintable(human.out));
        QVERIFY(human.out.contains(QStringLiteral("[ -- ] services: none of norvix-db-update.timer, norvix-bill-pass.service, "
                                                  "norvix-room-charge.service is enabled")));
        const QStringList paths = d.web.requestedPaths();
        // The first request made to the web server must be the update list, followed by a query
        // string.
        QVERIFY2(!paths.isEmpty() && paths.first().startsWith(QStringLiteral("/apps/launcher/updates.txt?")), qPrintable(paths.join(u' ')));
    }

    // breakage names what doctorFails breaks, failing is the check id that must then fail, and
    // line is a part of the "[FAIL]" human line expected for it.
    void doctorFails_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("line");   // a part of the human line
        QTest::newRow("connection file removed") << "remove" << "connection-file" << "DBServer.txt is missing -- to fix: write it: norvix-studio --app-dir";
        QTest::newRow("connection file damaged") << "damage" << "connection-file" << "does not decipher";
        QTest::newRow("hospital row missing") << "hospital" << "watermark-row" << "has no row with HOSPITALID '1'";
        QTest::newRow("script store index missing") << "index" << "script-store" << "has no index DBUpdates_byVersion";
        QTest::newRow("update server unreachable") << "web" << "update-manifest" << "cannot be reached";
        QTest::newRow("signed lists without a signature") << "key" << "update-manifest" << "updates.txt.sig";
        QTest::newRow("an enabled service's folder has no connection") << "service" << "service:norvix-room-charge.service"
                                                                       << "connection file: ";
    }
    // Breaks one part of a fresh site, then requires exit 1, the named check failing, no unrelated
    // failures, and a human "[FAIL]" line that carries a "to fix" hint.
    void doctorFails()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, failing);
        QFETCH(QString, line);
        Doctor d;
        if (!prepareDoctor(d))
            QSKIP("no web server");
        const QString dbServer = d.site + QStringLiteral("/DBServer.txt");
        QStringList args = doctorArgs(d, d.site);
        QString enabled;
        if (breakage == u"remove") {
            QFile::remove(dbServer);
        } else if (breakage == u"damage") {
            QByteArray bytes = readAll(dbServer);
            // Swaps the byte at offset 10 between 'A' and 'B', and turns any other value into 'A',
            // so the content changes whatever it held. This needs a file at least 11 bytes long.
            bytes[10] = bytes[10] == 'A' ? 'B' : 'A';
            QFile f(dbServer);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        } else if (breakage == u"hospital" || breakage == u"index") {
            // Opens the site's database directly with the demo's default password, the same one
            // the stored string carries.
            db::Connection c;
            c.open(connectionString(d.site + QStringLiteral("/db")));
            if (breakage == u"hospital") {
                // Every hospital row gets ID 2, so no row with HOSPITALID '1' is left.
                c.execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET HospitalID = 2"));
            } else {
                // The index lives on DBUpdates in Build_File, so the connection has to switch
                // databases before dropping it.
                c.setDefaultDatabase(QStringLiteral("Build_File"));
                c.execute(QStringLiteral("DROP INDEX DBUpdates_byVersion ON DBUpdates"));
            }
        } else if (breakage == u"web") {
            // Points the doctor at an address on which the test expects nothing to answer.
            args[args.indexOf(d.web.address())] = QStringLiteral("127.0.0.1:1");
        } else if (breakage == u"key") {
            // A key file makes the doctor expect a signed list, but the web server serves no
            // "updates.txt.sig" next to updates.txt.
            QFile f(d.site + QStringLiteral("/update-key.pub"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("key\n");
        } else if (breakage == u"service") {
            // The defaults file now names a folder "elsewhere" that was never created, and the
            // room-charge service is reported as enabled. Its folder therefore has no connection
            // file.
            d.defaults = defaultsFile(d.dir, d.dir.filePath(QStringLiteral("elsewhere")));
            args = doctorArgs(d, d.site);
            enabled = QStringLiteral("norvix-room-charge.service");
        }
        const Run r = run(args, {}, doctorEnv(enabled));
        QCOMPARE(r.exitCode, 1);
        const auto s = statuses(r.out);
        QVERIFY2(s.value(failing) == QLatin1String("fail"), qPrintable(r.out + r.err));
        // Only what the breakage reaches fails: the rest of the site still holds.
        for (auto it = s.constBegin(); it != s.constEnd(); ++it)
            if (it.value() == QLatin1String("fail") && it.key() != failing)
                QVERIFY2(breakage == u"service" && it.key().startsWith(QStringLiteral("service:")), qPrintable(it.key() + u' ' + r.out));
        const Run human = run(args.mid(0, 3) + args.mid(4), {}, doctorEnv(enabled));
        QCOMPARE(human.exitCode, 1);
        bool found = false;
        // Passes only if one line starts with "[FAIL] ", contains the expected part, and carries "
        // -- to fix: ".
        for (const QString &l : human.out.split(u'\n'))
            found = found || (l.startsWith(QStringLiteral("[FAIL] ")) && l.contains(line) && l.contains(QStringLiteral(" -- to fix: ")));
        QVERIFY2(found, qPrintable(human.out));
    }

    // The folder is the program's, but the user running the command may not write it.
    void doctorFailsOnAReadOnlyProgramFolder()
    {
        // The site must be one the running user can read but not write. Then program-folder fails
        // while the database checks still pass.
        Doctor d;
        if (!prepareDoctor(d))
            QSKIP("no web server");
        QStringList wrapper;
        // Under root, the command runs as uid and gid 65534 through setpriv. The temporary folder
        // is opened to other users so that user can reach the site. DBServer.txt and the db folder
        // are given to that user, while the site folder stays root's and so cannot be written by
        // it.
        if (geteuid() == 0) {
            // root writes everywhere: run as nobody, who may read the site and use its databases.
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("running as root without setpriv");
            wrapper = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
            QVERIFY(::chmod(QFile::encodeName(d.dir.path()).constData(), 0755) == 0);
            QVERIFY(::chown(QFile::encodeName(d.site + QStringLiteral("/DBServer.txt")).constData(), 65534, 65534) == 0);
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), d.site + QStringLiteral("/db")});
        } else {
            // Without root, removing the write bits from the site is enough to make it unwritable.
            QVERIFY(::chmod(QFile::encodeName(d.site).constData(), 0555) == 0);
        }
        // The site's mode is restored right after the run, before any comparison can return early,
        // so the temporary directory can still be removed.
        const Run r = run(doctorArgs(d, d.site), {}, doctorEnv(QString()), wrapper);
        ::chmod(QFile::encodeName(d.site).constData(), 0755);
        QCOMPARE(r.exitCode, 1);
        const auto s = statuses(r.out);
        QVERIFY2(s.value(QStringLiteral("program-folder")) == QLatin1String("fail"), qPrintable(r.out + r.err));
        // An "ok" watermark-row proves that the database was still read, so the failure comes from
        // the folder alone.
        QVERIFY2(s.value(QStringLiteral("watermark-row")) == QLatin1String("ok"), qPrintable(r.out + r.err));
        QVERIFY(r.out.contains(QStringLiteral("is not writable by")));
    }

    // Nothing in the folders changes: no file appears, none is rewritten.
    void doctorChangesNothing()
    {
        // The snapshot lists each site file with its size and its modification time in
        // milliseconds, and hashes the content of each sqlite file. A rewrite that kept size and
        // time would still change the hash.
        Doctor d;
        if (!prepareDoctor(d))
            QSKIP("no web server");
        const auto snapshot = [&] {
            QStringList files;
            for (const QFileInfo &f : QDir(d.site).entryInfoList(QDir::Files | QDir::Hidden))
                files << f.fileName() + u' ' + QString::number(f.size()) + u' ' + f.lastModified().toString(Qt::ISODateWithMs);
            for (const QFileInfo &f : QDir(d.site + QStringLiteral("/db")).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files))
                files << f.fileName() + u' ' + QString::number(qHash(readAll(f.filePath())));
            return files;
        };
        const QStringList before = snapshot();
        QCOMPARE(run(doctorArgs(d, d.site), {}, doctorEnv(QString())).exitCode, 0);
        QCOMPARE(snapshot(), before);
    }
};

QTEST_MAIN(tst_sitecommands)
#include "tst_sitecommands.moc"
