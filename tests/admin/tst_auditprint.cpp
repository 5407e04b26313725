// The printed cancelled-transactions report: the reporting component made once per run and
// its failures, the sample hospital's report as a PDF read back with pdftotext, and the
// headless report command against the grid.

#include "AuditFixture.h"
#include "NonRegularFiles.h"
#include "config/SiteFixture.h"

#include "admin/AuditTableModel.h"
#include "admin/CancelledTrans.h"
#include "admin/RecentLogins.h"
#include "admin/ReportComponent.h"
#include "admin/ReportOutput.h"
#include "config/CurrentUser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The titled columns of the cancelled-transactions report, in order; the grid's header row, the
// CSV's first record and the first line on standard output must all equal this list, and every
// printed page must contain each name.
const QStringList Headers{"TransDate", "RevenueID", "Amount", "PaymentFor", "Status", "Particulars", "Host_Name",
                          "EncoderID", "CancelledBy", "UserID", "RequestNum", "CancelDate"};

using audittest::pdfText;

// RFC 4180 records: quoted fields may hold commas, quotes (doubled) and line breaks.
QVector<QStringList> parseCsv(const QString &text)
{
    // A record ends only at CRLF: a lone LF or CR outside quotes stays inside the field, and a
    // last record without a trailing CRLF is dropped, so for example "a,b\r\n" yields [["a","b"]]
    // while "a,b" yields nothing.
    QVector<QStringList> records;
    QStringList record;
    QString field;
    // True between an opening quote and its closing quote; the quote characters themselves are
    // never kept.
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            // A doubled quote inside quotes is one literal quote; the second one is skipped, so
            // "x""y" becomes x"y.
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                // Closes the quoted part; any characters after it, up to the next comma, are
                // appended to the same field.
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            record << field;
            field.clear();
        } else if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += ch;
        }
    }
    return records;
}

// The grid as the window shows it: the header row and every row, titled columns only.
QVector<QStringList> gridRows(const AuditTableModel &m)
{
    // Columns with an empty header are left out of the header row and of every data row.
    QVector<QStringList> rows;
    QStringList header;
    QVector<int> shown;
    for (int c = 0; c < m.columnCount(); ++c) {
        const QString h = m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (!h.isEmpty()) {
            shown << c;
            header << h;
        }
    }
    rows << header;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c : shown)
            cells << m.data(m.index(r, c), Qt::DisplayRole).toString();
        rows << cells;
    }
    return rows;
}

} // namespace

// All files go into m_tmp, which lives as long as the test object, so each test names its files
// distinctly.
class TestAuditPrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

    // Opens its own connection to the sample billing database and builds the cancelled table for
    // the range; a build error is only warned about, and the caller owns the model when parent is
    // null.
    static AuditTableModel *sampleGrid(QObject *parent, const QString &start = audittest::SampleStart,
                                       const QString &end = audittest::SampleEnd)
    {
        db::Connection c;
        c.open(db::embeddedConnectionString(audittest::sampleSite(), QStringLiteral("billing")));
        AuditTable table;
        const AuditBuildResult r = buildCancelledTrans(c, {start, end}, table);
        if (!r.ok())
            qWarning() << r.error;
        auto *model = new AuditTableModel(parent);
        // The table is moved in, so the model holds the only copy.
        model->setTable(std::move(table));
        return model;
    }

    // A program folder whose DBServer.txt names the sample hospital.
    QString sampleProgramFolder()
    {
        // mkpath succeeds when the folder already exists, so every report() call can rewrite the
        // same DBServer.txt.
        const QString folder = m_tmp.filePath(QStringLiteral("site"));
        QDir().mkpath(folder);
        SaveDBServer(folder, db::embeddedConnectionString(audittest::sampleSite(), QStringLiteral("billing")));
        return folder;
    }

    // Runs the executable named by NORVIX_STUDIO, waits up to 120 s, reads both streams after it
    // ends, and returns its exit code, or -1 when it did not exit normally.
    static int runStudio(const QStringList &args, QByteArray *out = nullptr, QString *errors = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));   // the command must manage without
        // With DISPLAY also removed, neither an offscreen platform nor a display is available to
        // the command.
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("NORVIX_STUDIO"), args);
        p.waitForFinished(120000);
        if (out)
            *out = p.readAllStandardOutput();
        if (errors)
            *errors = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // norvix-studio report ARGS on the sample hospital.
    int report(const QStringList &args, QByteArray *out = nullptr, QString *errors = nullptr)
    {
        // --app-dir and its folder come before the report subcommand and its own arguments.
        return runStudio(QStringList{QStringLiteral("--app-dir"), sampleProgramFolder(), QStringLiteral("report")} + args, out, errors);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checked once for the whole run, since samplePdf and the headless PDF tests read their
        // output with pdftotext.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils, scripts/setup.sh) reads the printed reports back");
    }

    void init()
    {
        // Every test starts with a fresh report object.
        resetReportObjectForTests();
        // Chosen by name prefix: only tests whose names start with "headless" need the executable
        // and are skipped without it.
        if (QByteArray(QTest::currentTestFunction()).startsWith("headless") && qEnvironmentVariableIsEmpty("NORVIX_STUDIO"))
            QSKIP("NORVIX_STUDIO does not name the norvix-studio executable");
    }

    void printingTwiceCreatesTheRendererOnce()
    {
        SiteFixture site;
        int made = 0;
        // The factory counts its calls through the captured reference, so made shows how often the
        // renderer was built.
        registerObject(clsnorvix::ProgId, [&made] { ++made; return std::make_shared<clsnorvix>(); });
        std::unique_ptr<AuditTableModel> grid(sampleGrid(nullptr));
        for (int i = 0; i < 2; ++i) {
            const QString pdf = m_tmp.filePath(QStringLiteral("twice%1.pdf").arg(i));
            PdfReportOutput out(pdf);
            setReportOutput(&out);
            const auto report = EnsureReportObject();
            QVERIFY(report);
            QVERIFY(report->norvixUser());
            QString error;
            QVERIFY2(report->PrintGrid(*grid, QStringLiteral("Cancelled Trans"), QString(), &error), qPrintable(error));
            // Cleared before out goes out of scope at the end of the loop body.
            setReportOutput(nullptr);
            QVERIFY(QFileInfo(pdf).size() > 0);
        }
        // Two prints, one factory call: EnsureReportObject returns the object it made the first
        // time.
        QCOMPARE(made, 1);
        QVERIFY(site.dialogs.shown.isEmpty());
        // Puts back a factory that does not refer to this test's local counter.
        registerObject(clsnorvix::ProgId, [] { return std::make_shared<clsnorvix>(); });
    }

    void componentMissing_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("message");
        // Each message is the component's text followed directly by the exception text "not
        // registered", with no separator between them.
        QTest::newRow("reporting component") << clsnorvix::ProgId << "Register NORVIXClasses.dll. not registered";
        QTest::newRow("current user") << clsCurrentUser::ProgId << "Current user needed for DB connection.not registered";
    }

    void componentMissing()
    {
        QFETCH(QString, progId);
        QFETCH(QString, message);
        SiteFixture site;
        // The factory throws; EnsureReportObject answers with an empty pointer instead of letting
        // the exception out.
        registerObject(progId, []() -> std::shared_ptr<AutomationObject> { throw ConfigError(QStringLiteral("not registered")); });
        QVERIFY(!EnsureReportObject());
        // Both factories are restored before the second call, so the failure that follows must not
        // have been remembered.
        registerObject(clsnorvix::ProgId, [] { return std::make_shared<clsnorvix>(); });
        registerObject(clsCurrentUser::ProgId, [] { return std::make_shared<clsCurrentUser>(); });
        QCOMPARE(site.dialogs.texts(), QStringList{message});
        // With the factories back, the same call now succeeds.
        QVERIFY(EnsureReportObject());
    }

    void pdfUnwritableLeavesNothing()
    {
        std::unique_ptr<AuditTableModel> grid(sampleGrid(nullptr));
        PdfReportOutput out(m_tmp.filePath(QStringLiteral("no-such-folder/report.pdf")));
        setReportOutput(&out);
        QString error;
        // Called on a fresh clsnorvix directly; it must return false and name the missing folder
        // in the error.
        QVERIFY(!clsnorvix().PrintGrid(*grid, QStringLiteral("Cancelled Trans"), QString(), &error));
        setReportOutput(nullptr);
        QVERIFY(error.contains(QLatin1String("no-such-folder")));
    }

    // The sample hospital's month as a PDF: two pages or more, each with the title, every
    // header and its page number, and the rows in the grid's order.
    void samplePdf()
    {
        std::unique_ptr<AuditTableModel> grid(sampleGrid(nullptr));
        QVERIFY(grid->rowCount() >= 40);
        const QString pdf = m_tmp.filePath(QStringLiteral("cancelled.pdf"));
        PdfReportOutput out(pdf);
        setReportOutput(&out);
        QString error;
        QVERIFY2(clsnorvix().PrintGrid(*grid, QStringLiteral("Cancelled Trans"),
                                       cancelledTransRangeText({audittest::SampleStart, audittest::SampleEnd}), &error),
                 qPrintable(error));
        setReportOutput(nullptr);

        // pdftotext ends each page with a form feed, so the piece after the last one is empty and
        // removed.
        QStringList pages = pdfText(pdf).split(u'\f');
        if (pages.last().trimmed().isEmpty())
            pages.removeLast();
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        for (int n = 0; n < pages.size(); ++n) {
            const QString &page = pages.at(n);
            QVERIFY(page.contains(QLatin1String("Cancelled Trans")));
            // The range line that cancelledTransRangeText builds from the sample dates.
            QVERIFY(page.contains(QLatin1String("From 11/12/2026 to 12/12/2026")));
            QVERIFY(page.contains(QLatin1String("Printed ")));
            // Every page must carry its own number against the final total, for example "Page 2 of
            // 3".
            QVERIFY2(page.contains(QStringLiteral("Page %1 of %2").arg(n + 1).arg(pages.size())), qPrintable(page));
            for (const QString &h : Headers)
                QVERIFY2(page.contains(h), qPrintable(QStringLiteral("page %1 lacks %2").arg(n + 1).arg(h)));
        }
        // Each row once, in order: its transaction date and item list on one line.
        const QString all = pages.join(QString());
        // Each row's date is searched from where the previous match ended, so rows must appear in
        // the grid's order, and a date shared by several rows is matched to successive
        // occurrences.
        qsizetype at = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QString when = grid->data(grid->index(r, 0), Qt::DisplayRole).toString();
            at = all.indexOf(when, at);
            QVERIFY2(at >= 0, qPrintable(when));
            // The text from the date to the end of its line; only the first 8 characters of the
            // item list are looked for there, so "LB000130;PH000131;XR000132" needs only
            // "LB000130".
            const QString line = all.mid(at, all.indexOf(u'\n', at) - at);
            const QString items = grid->data(grid->index(r, 3), Qt::DisplayRole).toString();
            QVERIFY2(line.contains(items.left(8)), qPrintable(line));
            // Moves past this date so the next search cannot match the same occurrence.
            at += when.size();
        }
    }

    void headlessCsvEqualsGrid()
    {
        const QStringList month{QStringLiteral("cancelled-trans"), QStringLiteral("--start"), audittest::SampleStart,
                                QStringLiteral("--end"), audittest::SampleEnd};
        const QString csv = m_tmp.filePath(QStringLiteral("cancelled.csv"));
        // The command must exit 0 and write the CSV that is compared below with the grid built in
        // this process for the same range.
        QCOMPARE(report(month + QStringList{QStringLiteral("--csv"), csv}), 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        std::unique_ptr<AuditTableModel> grid(sampleGrid(nullptr));
        const QVector<QStringList> expected = gridRows(*grid);
        // Checks the expected rows themselves before comparing: their header row must equal
        // Headers.
        QCOMPARE(expected.first(), Headers);
        QCOMPARE(parseCsv(QString::fromUtf8(f.readAll())), expected);

        // Without options: the same rows as tab-separated text.
        QByteArray out;
        QCOMPARE(report(month, &out), 0);
        // One LF-terminated line per row, so the final piece is empty and is taken off and checked
        // as such.
        QStringList lines = QString::fromUtf8(out).split(u'\n');
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines.at(i).split(u'\t'), expected.at(i));
    }

    // The calendar's last day as the end lists what an open end lists; a reversed range is a
    // usage error, said as such.
    void headlessDateLimits_data()
    {
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        // 12/31/9999 as the end must give the same output as no end at all; exit code 2 marks a
        // usage error.
        QTest::newRow("end on the last day of the calendar") << QStringList{"--end", "12/31/9999"} << 0 << QString();
        QTest::newRow("the day before it") << QStringList{"--end", "12/30/9999"} << 0 << QString();
        QTest::newRow("start after end") << QStringList{"--start", "12/02/2026", "--end", "12/01/2026"} << 2
                                         << StartAfterEndText;
    }
    void headlessDateLimits()
    {
        QFETCH(QStringList, range);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QByteArray all;
        // The baseline run with no range; every successful row must give byte-for-byte the same
        // output.
        QCOMPARE(report({QStringLiteral("cancelled-trans")}, &all), 0);
        QByteArray out;
        QString errors;
        QCOMPARE(report(QStringList{QStringLiteral("cancelled-trans")} + range, &out, &errors), exitCode);
        if (exitCode == 0) {
            // At least two newlines: the header plus one or more rows.
            QVERIFY(all.count('\n') > 1);
            QCOMPARE(out, all);
        } else {
            // On refusal nothing reaches standard output, and the reason goes to standard error.
            QVERIFY(out.isEmpty());
            QVERIFY2(errors.contains(error), qPrintable(errors));
        }
    }

    void headlessPdfAndLogins()
    {
        const QString pdf = m_tmp.filePath(QStringLiteral("headless.pdf"));
        QString errors;
        // Standard error is kept so the PDF check below can show it when it fails.
        QCOMPARE(report({QStringLiteral("cancelled-trans"), QStringLiteral("--pdf"), pdf}, nullptr, &errors), 0);
        const QString text = pdfText(pdf);
        // With no dates given, the PDF's range line says "(any)" for both ends.
        QVERIFY2(text.contains(QLatin1String("Cancelled Trans")) && text.contains(QLatin1String("From (any) to (any)")), qPrintable(errors));

        const QString csv = m_tmp.filePath(QStringLiteral("logins.csv"));
        QCOMPARE(report({QStringLiteral("recent-logins"), QStringLiteral("--csv"), csv}), 0);
        db::Connection c;
        // Log-ins come from the password database, not from billing.
        c.open(db::embeddedConnectionString(audittest::sampleSite(), QStringLiteral("password")));
        AuditTable logins;
        QVERIFY(buildRecentLogins(c, logins).ok());
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The command's CSV must equal auditTableCsv applied to the same table built in this
        // process.
        QCOMPARE(QString::fromUtf8(f.readAll()), auditTableCsv(logins));
        QCOMPARE(logins.rowCount(), 8);
    }

    // An output that is a pipe or a device is written into, never replaced by a file; a device
    // that refuses the bytes fails the command with its reason. "-" is standard output.
    void headlessOutputsThatAreNotFiles_data()
    {
        QTest::addColumn<QStringList>("args");   // "@" stands for the output
        QTest::addColumn<QString>("output");     // "fifo", "full" or "-"
        const QStringList csv{QStringLiteral("recent-logins"), QStringLiteral("--csv"), QStringLiteral("@")};
        const QStringList pdf{QStringLiteral("cancelled-trans"), QStringLiteral("--pdf"), QStringLiteral("@")};
        QTest::newRow("csv into a pipe") << csv << "fifo";
        QTest::newRow("pdf into a pipe") << pdf << "fifo";
        QTest::newRow("csv into a full device") << csv << "full";
        QTest::newRow("pdf into a full device") << pdf << "full";
        QTest::newRow("csv to standard output") << csv << "-";
    }
    void headlessOutputsThatAreNotFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        QTemporaryDir dir;
        // "-" is passed through as is; "fifo" and "full" become paths inside a fresh temporary
        // folder.
        const QString path = output == QLatin1String("-") ? output : dir.filePath(output);
        // Every "@" in the arguments is replaced by the output path.
        args.replaceInStrings(QStringLiteral("@"), path);
        const bool isPdf = args.contains(QStringLiteral("--pdf"));
        db::Connection c;
        c.open(db::embeddedConnectionString(audittest::sampleSite(), QStringLiteral("password")));
        AuditTable logins;
        // The expected log-ins CSV, built in this process for comparison.
        QVERIFY(buildRecentLogins(c, logins).ok());

        QByteArray out;
        QString errors;
        if (output == QLatin1String("full")) {
            // Making the device node may need privileges this process lacks; the row is skipped
            // rather than failed.
            if (!nonregular::makeFullDevice(path))
                QSKIP("this process may not make a usable device node here");
            // Exit code 1 with the system's reason, "No space left on device", on standard error.
            QCOMPARE(report(args, &out, &errors), 1);
            QVERIFY2(errors.contains(QLatin1String("No space left on device")), qPrintable(errors));
        } else if (output == QLatin1String("fifo")) {
            QVERIFY(nonregular::makeFifo(path));
            // The reader is opened before the command runs, since opening a FIFO for writing
            // blocks until a reader exists.
            nonregular::PipeReader reader(path);
            QCOMPARE(report(args, &out, &errors), 0);
            const QByteArray received = reader.finish();
            if (isPdf)
                QVERIFY2(received.startsWith("%PDF") && received.trimmed().endsWith("%%EOF"), received.left(40).constData());
            else
                QCOMPARE(QString::fromUtf8(received), auditTableCsv(logins));
        } else {
            QCOMPARE(report(args, &out, &errors), 0);
            QCOMPARE(QString::fromUtf8(out), auditTableCsv(logins));
        }
        // The path must still exist and not be a regular file, and the folder must hold nothing
        // else, so no file was written in its place or left beside it.
        if (output != QLatin1String("-")) {
            const QFileInfo after(path);
            QVERIFY(after.exists() && !after.isFile());
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                     QStringList{output});
        }
    }

    // A site with more cancellations than the report lists: the cut is said on standard error
    // and in the PDF's title line; --all lists every row, streamed into the CSV.
    void headlessCutAndAll()
    {
        audittest::SmallSite site;
        site.conn.beginTrans();
        for (int i = 0; i < 1005; ++i)
            site.cancelled(QStringLiteral("OR%1").arg(i), QStringLiteral("2026-12-01 08:00:00"), QStringLiteral("PH%1").arg(i));
        site.conn.commitTrans();
        const QString folder = m_tmp.filePath(QStringLiteral("cut"));
        QDir().mkpath(folder);
        // Its own program folder, so the sample folder used by report() stays untouched.
        SaveDBServer(folder, db::embeddedConnectionString(site.folder(), QStringLiteral("billing")));
        const auto run = [&folder](const QStringList &args, QByteArray *out, QString *errors) {
            return runStudio(QStringList{QStringLiteral("--app-dir"), folder, QStringLiteral("report"), QStringLiteral("cancelled-trans")}
                                 + args, out, errors);
        };
        // 1005 written with a space as the thousands separator: "1 005".
        const QString cut = QStringLiteral("showing the newest 1000 of 1 005");

        QByteArray out;
        QString errors;
        QCOMPARE(run({}, &out, &errors), 0);
        QVERIFY2(errors.contains(cut + QStringLiteral(" (--all lists every row)")), qPrintable(errors));
        // 1001 newlines: the header plus the 1000 listed rows.
        QCOMPARE(out.count('\n'), 1001);

        const QString pdf = m_tmp.filePath(QStringLiteral("cut.pdf"));
        QCOMPARE(run({QStringLiteral("--pdf"), pdf}, &out, &errors), 0);
        QVERIFY2(errors.contains(cut), qPrintable(errors));
        const QString printed = pdfText(pdf);
        // The PDF's title line carries the cut notice in parentheses after the report title.
        QVERIFY2(printed.contains(QStringLiteral("Cancelled Trans (") + cut + u')'), qPrintable(printed.left(300)));

        const QString csv = m_tmp.filePath(QStringLiteral("all.csv"));
        QCOMPARE(run({QStringLiteral("--all"), QStringLiteral("--csv"), csv}, &out, &errors), 0);
        // With --all no cut notice is printed.
        QVERIFY2(!errors.contains(QLatin1String("showing")), qPrintable(errors));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QVector<QStringList> records = parseCsv(QString::fromUtf8(f.readAll()));
        // 1006 records: the header plus all 1005 rows.
        QCOMPARE(records.size(), 1006);
        QCOMPARE(records.first(), Headers);
        // The first data record holds PH0 and the last holds PH1004, the two ends of the inserted
        // rows.
        QCOMPARE(records.at(1).at(3), QStringLiteral("PH0"));
        QCOMPARE(records.last().at(3), QStringLiteral("PH1004"));

        // As tab-separated text on standard output, the same rows.
        QCOMPARE(run({QStringLiteral("--all")}, &out, &errors), 0);
        // SkipEmptyParts drops the empty piece after the final newline.
        const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1006);
        QCOMPARE(lines.first().split(u'\t'), Headers);
        QCOMPARE(lines.last().split(u'\t').at(3), QStringLiteral("PH1004"));
    }

    void headlessRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Every refusal exits with 2 and prints a message containing the given text.
        QTest::newRow("not a date") << QStringList{"cancelled-trans", "--start", "12/01/2026' or 1=1"} << 2
                                    << "Start Date is not a date (mm/dd/yyyy): 12/01/2026' or 1=1";
        QTest::newRow("pdf and csv") << QStringList{"cancelled-trans", "--pdf", "a.pdf", "--csv", "b.csv"} << 2
                                     << "--pdf and --csv cannot be used together";
        QTest::newRow("no pdf of log-ins") << QStringList{"recent-logins", "--pdf", "a.pdf"} << 2 << "unknown option: --pdf";
        // "cancelled" is not a report name, so the usage text is printed.
        QTest::newRow("unknown report") << QStringList{"cancelled"} << 2 << "usage:";
        QTest::newRow("option without value") << QStringList{"cancelled-trans", "--end"} << 2 << "--end needs a value";
        QTest::newRow("every row as a PDF") << QStringList{"cancelled-trans", "--all", "--pdf", "a.pdf"} << 2
                                            << "--all cannot be printed to a PDF";
        QTest::newRow("no --all of log-ins") << QStringList{"recent-logins", "--all"} << 2 << "unknown option: --all";
    }

    void headlessRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, error);
        QString errors;
        QByteArray out;
        QCOMPARE(report(args, &out, &errors), status);
        QVERIFY2(errors.contains(error), qPrintable(errors));
        // A refused command writes nothing to standard output.
        QVERIFY(out.isEmpty());
    }
};

QTEST_MAIN(TestAuditPrint)
#include "tst_auditprint.moc"
