#include "admin/AuditCommands.h"

#include "admin/AuditTableModel.h"
#include "admin/CancelledTrans.h"
#include "admin/RecentLogins.h"
#include "admin/ReportComponent.h"
#include "admin/ReportOutput.h"
#include "app/CommandLine.h"
#include "config/SharedConnection.h"

#include <QHash>
#include <QSaveFile>

namespace {

const QString Usage = QStringLiteral(
    "report cancelled-trans [--start mm/dd/yyyy] [--end mm/dd/yyyy] [--pdf FILE | --csv FILE] | "
    "report recent-logins [--csv FILE]   audit reports: tab-separated text, CSV or PDF");

// Options of one report: each takes a value; anything else is refused.
bool parseOptions(const QStringList &args, const QStringList &allowed, QHash<QString, QString> *values, QTextStream &err)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!allowed.contains(a)) {
            err << "unknown option: " << a << "\n";
            return false;
        }
        if (i + 1 >= args.size()) {
            err << a << " needs a value\n";
            return false;
        }
        values->insert(a, args.at(++i));
    }
    if (values->contains(QStringLiteral("--pdf")) && values->contains(QStringLiteral("--csv"))) {
        err << "--pdf and --csv cannot be used together\n";
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QString &text, QTextStream &err)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        err << path << ": " << file.errorString() << "\n";
        return false;
    }
    return true;
}

// The table as the options ask: a CSV file, a PDF file, or tab-separated text on `out`.
bool writeReport(const AuditTable &table, const QHash<QString, QString> &options, const QString &title,
          const QString &subtitle, QTextStream &out, QTextStream &err)
{
    if (options.contains(QStringLiteral("--csv")))
        return writeFile(options.value(QStringLiteral("--csv")), auditTableCsv(table), err);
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
    QHash<QString, QString> options;
    if (!parseOptions(args.mid(1), allowed, &options, err))
        return 2;
    const CancelledTransOptions range{options.value(QStringLiteral("--start")), options.value(QStringLiteral("--end"))};
    QString rangeError;
    if (cancelled && !cancelledTransQuery(range, &rangeError)) {
        err << rangeError << "\n";
        return 2;
    }
    OpenDB();
    if (!shared::isConnected()) {
        err << "no database connection (DBServer.txt of " << shared::dbServerPath() << ")\n";
        return 1;
    }
    // The log goes where the table does not.
    const bool tableOnStdout = !options.contains(QStringLiteral("--csv")) && !options.contains(QStringLiteral("--pdf"));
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
