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

namespace {

const QString Usage = QStringLiteral(
    "report cancelled-trans [--start mm/dd/yyyy] [--end mm/dd/yyyy] [--pdf FILE | --csv FILE] | "
    "report recent-logins [--csv FILE]   audit reports: tab-separated text, CSV (\"-\": standard output) or PDF");

// "-" is standard output.
bool writeFile(const QString &path, const QString &text, QTextStream &out, QTextStream &err)
{
    if (path == QLatin1String("-")) {
        out << text;
        out.flush();
        return out.status() == QTextStream::Ok;
    }
    const QString error = platform::writeNamedFile(path, text.toUtf8());
    if (!error.isEmpty())
        err << error << "\n";
    return error.isEmpty();
}

// The table as the options ask: a CSV file, a PDF file, or tab-separated text on `out`.
bool writeReport(const AuditTable &table, const QHash<QString, QString> &options, const QString &title,
          const QString &subtitle, QTextStream &out, QTextStream &err)
{
    if (options.contains(QStringLiteral("--csv")))
        return writeFile(options.value(QStringLiteral("--csv")), auditTableCsv(table), out, err);
    if (!options.contains(QStringLiteral("--pdf"))) {
        out << auditTableTsv(table);
        return true;
    }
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

} // namespace

int runReportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString which = args.value(0);
    const bool cancelled = which == QLatin1String("cancelled-trans");
    if (!cancelled && which != QLatin1String("recent-logins")) {
        err << "usage: " << Usage << "\n";
        return 2;
    }
    const QStringList allowed = cancelled
        ? QStringList{QStringLiteral("--start"), QStringLiteral("--end"), QStringLiteral("--pdf"), QStringLiteral("--csv")}
        : QStringList{QStringLiteral("--csv")};
    commands::Options parsed;
    if (!commands::parseOptions(args.mid(1), {}, allowed, &parsed, err))
        return 2;
    const QHash<QString, QString> &options = parsed.values;
    if (options.contains(QStringLiteral("--pdf")) && options.contains(QStringLiteral("--csv"))) {
        err << "--pdf and --csv cannot be used together\n";
        return 2;
    }
    const CancelledTransOptions range{options.value(QStringLiteral("--start")), options.value(QStringLiteral("--end"))};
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
    const AuditBuildResult r = cancelled ? buildCancelledTrans(shared::connection(), range, table, run)
                                         : buildRecentLogins(shared::connection(), table, run);
    const bool written = writeReport(table, options, cancelled ? QStringLiteral("Cancelled Trans") : QStringLiteral("Recent Logins"),
                              cancelled ? cancelledTransRangeText(range) : QString(), out, err);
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
