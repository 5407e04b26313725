/*
 * Runs the doctor command. It parses the options, points the shared update-server settings and the
 * doctor's options at what the command line or stored settings give, and runs site::runDoctor.
 * Each result is printed as it arrives, either as readable text or as tab-separated fields,
 * followed by a summary in text mode. registerSiteCommands adds this command and the connection
 * command to the command table.
 */
#include "site/SiteCommands.h"

#include "site/SiteDoctor.h"

#include "app/CommandLine.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "platform/ProgramFolder.h"
#include "update/UpdateServerSettings.h"

namespace {

const QString Usage = QStringLiteral(
    "usage: norvix-studio [--app-dir DIR] doctor [--tsv] [--server HOST[:PORT]] [--folder NAME] [--update-server HOST] "
    "[--defaults FILE]\n");

// TSV gets plain words for scripts. Text gets fixed-width bracketed tags, so the titles after them
// line up.
QString statusWord(site::CheckStatus s, bool tsv)
{
    switch (s) {
    case site::CheckStatus::Pass: return tsv ? QStringLiteral("ok") : QStringLiteral("[ ok ]");
    case site::CheckStatus::Fail: return tsv ? QStringLiteral("fail") : QStringLiteral("[FAIL]");
    case site::CheckStatus::NotApplicable: return tsv ? QStringLiteral("n/a") : QStringLiteral("[ -- ]");
    case site::CheckStatus::Skipped: return tsv ? QStringLiteral("skipped") : QStringLiteral("[skip]");
    }
    return QString();
}

// One field of a TSV line: a tab or line end inside would start another field or line.
QString field(QString text)
{
    // For example, "a\tb\r\n" becomes "a b  ".
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

void printLine(const site::CheckResult &r, bool tsv, QTextStream &out)
{
    if (tsv) {
        // Four fields in the order id, status, detail, remedy, with no title. A pass still writes
        // the tab before its empty remedy, so every line has four fields.
        out << field(r.id) << '\t' << statusWord(r.status, true) << '\t' << field(r.detail) << '\t' << field(r.remedy) << '\n';
    } else {
        out << statusWord(r.status, false) << ' ' << r.title << ": " << field(r.detail);
        if (!r.remedy.isEmpty())
            out << " -- to fix: " << field(r.remedy);
        out << '\n';
    }
    // Flushing after each line shows every result as soon as its check finishes, not at the end.
    out.flush();
}

} // namespace

int runDoctorCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    commands::Options o;
    const QStringList valued{QStringLiteral("--server"), QStringLiteral("--folder"), QStringLiteral("--update-server"),
                             QStringLiteral("--defaults")};
    // parseOptions writes its own error to err. The usage line follows, and exit code 2 tells bad
    // usage apart from failing checks, which give 1.
    if (!commands::parseOptions(args, {QStringLiteral("--tsv")}, valued, &o, err)) {
        err << Usage;
        return 2;
    }
    const bool tsv = o.flags.contains(QStringLiteral("--tsv"));
    auto &web = update::updateServer();
    // --server and --folder overwrite the process-wide update-server values, and keep the current
    // ones when they are absent.
    web.txtip = o.values.value(QStringLiteral("--server"), web.txtip);
    web.txtfldrname = o.values.value(QStringLiteral("--folder"), web.txtfldrname);

    site::DoctorOptions options;
    options.programFolder = platform::programFolder();
    // Unset reads as empty here: the check tells a site that never chose its server. A demo
    // site's own store, set for this run only, is what its nightly update uses too.
    const settings::Setting &s = settings::UpdateServer;
    QString host = GetSetting(s.app, s.section, s.key);
    if (host.isEmpty() && settings::updateServer() != s.defaultValue)
        host = settings::updateServer();
    // --update-server, when given, wins over both the stored setting and the effective one.
    options.updateServerHost = o.values.value(QStringLiteral("--update-server"), host);
    options.defaultsFile = o.values.value(QStringLiteral("--defaults"), options.defaultsFile);

    int failing = 0, total = 0;
    // Every result is counted. Fail and Skipped count as not holding; NotApplicable counts as
    // holding, as holds() defines.
    const bool allHold = site::runDoctor(options, [&](const site::CheckResult &r) {
        ++total;
        failing += r.holds() ? 0 : 1;
        printLine(r, tsv, out);
    });
    // The summary is written only in text mode, so TSV output stays one record per line.
    if (!tsv)
        out << (allHold ? QStringLiteral("All %1 checks hold.").arg(total)
                        : QStringLiteral("%1 of %2 checks do not hold.").arg(failing).arg(total))
            << "\n";
    return allHold ? 0 : 1;
}

void registerSiteCommands()
{
    commands::add(QStringLiteral("connection"),
                  QStringLiteral("connection (--set [--no-test] | --show | --test)   store the connection string read from "
                                 "standard input in DBServer.txt, show it (password masked), or connect with it"),
                  &runConnectionCommand);
    commands::add(QStringLiteral("doctor"),
                  QStringLiteral("doctor [--tsv] [--server HOST[:PORT]] [--folder NAME] [--update-server HOST] [--defaults FILE]"
                                 "   check what this site needs, one line per check (exit 0 all hold, 1 otherwise)"),
                  &runDoctorCommand);
}
