/*
 * Implements the "report" command: runReportCommand checks the report name and options before
 * connecting, then builds the cancelled-transactions or recent-logins table on the shared
 * connection and writes it as tab-separated text, CSV or PDF. With --all, each finished row goes
 * through run.rowDone into StreamedRows and is written at once; the CSV file is committed only
 * after a successful build. Log entries go to whichever stream does not carry the table.
 */
#include "admin/AuditCommands.h"

#include "admin/AuditTableModel.h"
#include "admin/CancelledTrans.h"
#include "admin/RecentLogins.h"
#include "admin/ReportComponent.h"
#include "admin/ReportOutput.h"
#include "app/CommandLine.h"
#include "config/SharedConnection.h"
#include "platform/OutputFile.h"

#include <QHash>

#include <optional>
#include <stdexcept>

namespace {

const QString Usage = QStringLiteral(
    "report cancelled-trans [--start mm/dd/yyyy] [--end mm/dd/yyyy] [--pdf FILE | --csv FILE | --all [--csv FILE]] | "
    "report recent-logins [--csv FILE]   audit reports: tab-separated text, CSV (\"-\": standard output) or PDF; "
    "cancelled-trans lists the newest 1000 unless --all");

// "-" is standard output.
bool writeFile(const QString &path, const QString &text, QTextStream &out, QTextStream &err)
{
    // With "-", success depends only on the stream's status after the flush, so a failed write to
    // standard output still fails the command.
    if (path == QLatin1String("-")) {
        out << text;
        out.flush();
        return out.status() == QTextStream::Ok;
    }
    // writeNamedFile reports failure as a non-empty message; an empty one means the file was
    // written.
    const QString error = platform::writeNamedFile(path, text.toUtf8());
    if (!error.isEmpty())
        err << error << "\n";
    return error.isEmpty();
}

// The table as the options ask: a CSV file, a PDF file, or tab-separated text on `out`.
bool writeReport(const AuditTable &table, const QHash<QString, QString> &options, const QString &title,
          const QString &subtitle, QTextStream &out, QTextStream &err)
{
    // --csv wins over every other option; runReportCommand has already refused --csv together with
    // --pdf.
    if (options.contains(QStringLiteral("--csv")))
        return writeFile(options.value(QStringLiteral("--csv")), auditTableCsv(table), out, err);
    if (!options.contains(QStringLiteral("--pdf"))) {
        out << auditTableTsv(table);
        return true;
    }
    // The PDF is printed from an AuditTableModel into a local PdfReportOutput;
    // setReportOutput(nullptr) runs whether or not printing succeeded, so no pointer to the local
    // pdf outlives this function.
    registerReportComponent();
    const auto report = EnsureReportObject();
    if (!report)
        return false;
    AuditTableModel model;
    model.setTable(table);
    PdfReportOutput pdf(options.value(QStringLiteral("--pdf")));
    setReportOutput(&pdf);
    QString error;
    const bool printed = report->PrintGrid(model, title, subtitle, &error);
    setReportOutput(nullptr);
    if (!printed)
        err << error << "\n";
    return printed;
}

// Writes each finished row of an --all report at once and lets it go, so that a million rows
// never sit in memory: CSV into `file`, or tab-separated text on `out`. The header goes first.
class StreamedRows {
public:
    StreamedRows(platform::OutputFile *file, QTextStream &out) : m_file(file), m_out(out) {}
    // Every call renders the pending rows with a header and, after the first call, strips
    // everything up to and including the first newline, so the header is written once: a second
    // call's CSV "h\nr1\n" becomes "r1\n". Clearing the rows afterwards means each call sees only
    // rows that arrived since the last one.
    void operator()(AuditTable &table)
    {
        QString text = m_file ? auditTableCsv(table) : auditTableTsv(table);
        if (!m_first)
            text.remove(0, text.indexOf(u'\n') + 1);
        m_first = false;
        table.rows.clear();
        if (!m_file) {
            m_out << text;
            return;
        }
        // The row callback returns nothing, so a failed file write is raised as std::runtime_error
        // carrying the file's error text.
        if (!m_file->write(text.toUtf8()))
            throw std::runtime_error(m_file->errorString().toStdString());
    }
    // The header alone when no row came.
    void finish(AuditTable &table)
    {
        // m_first still true means no row was ever written: one call with the empty table writes
        // just the header.
        if (m_first)
            (*this)(table);
    }

private:
    platform::OutputFile *m_file;
    QTextStream &m_out;
    bool m_first = true;
};

// Every row of the cancelled-transactions report, streamed to its CSV file or to `out`.
bool streamAllCancelledTrans(const CancelledTransOptions &range, const QHash<QString, QString> &options, AuditRun run,
                             QTextStream &out, QTextStream &err, AuditBuildResult *result)
{
    // "-" is standard output, as for the other reports.
    std::optional<platform::OutputFile> file;
    const QString csv = options.value(QStringLiteral("--csv"));
    // With no --csv value or with "-", no file is opened and StreamedRows writes tab-separated
    // text to out.
    if (!csv.isEmpty() && csv != QLatin1String("-")) {
        file.emplace(platform::OutputFile::named(csv));
        if (!file->open()) {
            err << file->errorString() << "\n";
            return false;
        }
    }
    StreamedRows rows(file ? &*file : nullptr, out);
    // rows is captured by reference, so this callback must not be called after rows goes out of
    // scope.
    run.rowDone = [&rows](AuditTable &table) { rows(table); };
    AuditTable table;
    *result = buildCancelledTrans(shared::connection(), range, table, run);
    if (!result->ok())
        return false;   // the file is left uncommitted: a cut export must not pass for a whole one
    rows.finish(table);
    // Only the commit makes the CSV file final; a failed commit fails the command.
    if (file && !file->commit()) {
        err << file->errorString() << "\n";
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for usage or option errors found before connecting, 1 when connecting, building or
// writing fails, and 0 only when the build and the write both succeed.
int runReportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString which = args.value(0);
    const bool cancelled = which == QLatin1String("cancelled-trans");
    if (!cancelled && which != QLatin1String("recent-logins")) {
        err << "usage: " << Usage << "\n";
        return 2;
    }
    // cancelled-trans takes --start, --end, --pdf, --csv and the --all flag; recent-logins takes
    // only --csv.
    const QStringList allowed = cancelled
        ? QStringList{QStringLiteral("--start"), QStringLiteral("--end"), QStringLiteral("--pdf"), QStringLiteral("--csv")}
        : QStringList{QStringLiteral("--csv")};
    commands::Options parsed;
    if (!commands::parseOptions(args.mid(1), cancelled ? QStringList{QStringLiteral("--all")} : QStringList{}, allowed,
                                &parsed, err))
        return 2;
    const bool all = parsed.flags.contains(QStringLiteral("--all"));
    const QHash<QString, QString> &options = parsed.values;
    if (options.contains(QStringLiteral("--pdf")) && options.contains(QStringLiteral("--csv"))) {
        err << "--pdf and --csv cannot be used together\n";
        return 2;
    }
    if (all && options.contains(QStringLiteral("--pdf"))) {
        err << "--all cannot be printed to a PDF: export every row with --csv\n";
        return 2;
    }
    // A range that cancelledTransQuery rejects stops the command with code 2 before any connection
    // is made.
    const CancelledTransOptions range{options.value(QStringLiteral("--start")), options.value(QStringLiteral("--end")), all};
    QString rangeError;
    if (cancelled && !cancelledTransQuery(range, &rangeError)) {
        err << rangeError << "\n";
        return 2;
    }
    if (!commands::connectShared(err))
        return 1;
    // The log goes where the table does not.
    const bool tableOnStdout = options.value(QStringLiteral("--csv")) == QLatin1String("-")
        || (!options.contains(QStringLiteral("--csv")) && !options.contains(QStringLiteral("--pdf")));
    QTextStream &logStream = tableOnStdout ? err : out;
    AuditRun run;
    if (cancelled)
        run.log = [&logStream](const QString &entry) { logStream << entry << "\n"; };
    AuditTable table;
    AuditBuildResult r;
    bool written = false;
    if (all) {
        written = streamAllCancelledTrans(range, options, run, out, err, &r);
    } else {
        r = cancelled ? buildCancelledTrans(shared::connection(), range, table, run)
                      : buildRecentLogins(shared::connection(), table, run);
        // A non-empty cut text goes to err with a pointer to --all and also into the title through
        // cancelledTransTitle.
        const QString cut = cancelled ? cancelledTransCutText(r) : QString();
        if (!cut.isEmpty())
            err << cut << " (--all lists every row)\n";
        written = writeReport(table, options, cancelledTransTitle(cancelled ? QStringLiteral("Cancelled Trans") : QStringLiteral("Recent Logins"), cut),
                              cancelled ? cancelledTransRangeText(range) : QString(), out, err);
    }
    // A build error is reported after whatever was already written, with the number of rows listed
    // before it.
    if (!r.ok())
        err << r.error << "\n" << r.rows << " row(s) listed before the error.\n";
    out.flush();
    err.flush();
    return r.ok() && written ? 0 : 1;
}

void registerAuditCommands()
{
    commands::add(QStringLiteral("report"), Usage, &runReportCommand);
    commands::requireGuiApplication(QStringLiteral("report"));
}
