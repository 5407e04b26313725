#include "update/UpdateCommands.h"

#include "app/CommandLine.h"
#include "config/SharedConnection.h"
#include "update/HttpDownload.h"
#include "update/ProgramUpdate.h"
#include "update/SignUpdatesCommand.h"
#include "update/StartedScripts.h"
#include "update/UpdateServerSettings.h"

namespace {

// What the window would show in its own log, printed as it happens.
class PrintingView : public update::UpdateView {
public:
    explicit PrintingView(QTextStream &out) : m_out(out) {}
    void logFront(const QString &text) override
    {
        QString t = text;
        t.remove(u'\r');
        m_out << t << (t.endsWith(u'\n') ? "" : "\n");
        m_out.flush();
    }

private:
    QTextStream &m_out;
};

const QString Usage = QStringLiteral(
    "usage: norvix-studio [--app-dir DIR] program-update [--server HOST[:PORT]] [--folder NAME] "
    "[--scripts-only] [--apply-all] [--mark-done ID | --retry ID]\n");

// The administrator's word on a script cut short in an earlier run: it ran (record it) or it
// did not (run it again at the next apply). A program stopped between the record and clearing
// its mark leaves a mark for an update the ledger already holds: recording it again would list
// it twice, so only the mark goes.
bool settleInterrupted(const update::ProgramUpdate &work, const QString &id, bool ran, QTextStream &out, QTextStream &err)
{
    const QString line = update::started::lineOf(id);
    if (line.isEmpty()) {
        err << "program-update: update " << id << " is not an interrupted update\n";
        return false;
    }
    if (work.isInstalled(id)) {
        update::started::clear(id);
        out << "Update " << id << " is already recorded as installed.\n";
    } else if (ran) {
        update::ProgramUpdate::prependToLedger(line + u' ');
        out << "Update " << id << " marked as installed.\n";
    } else {
        update::started::clear(id);
        out << "Update " << id << " will run again.\n";
    }
    return true;
}

} // namespace

int runProgramUpdate(const QStringList &args, QTextStream &out, QTextStream &err)
{
    auto &server = update::updateServer();
    bool scriptsOnly = false;
    bool applyAll = false;
    QString settleId;
    bool ran = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--scripts-only")) {
            scriptsOnly = true;
        } else if (a == QLatin1String("--apply-all")) {
            applyAll = true;
        } else if ((a == QLatin1String("--mark-done") || a == QLatin1String("--retry")) && i + 1 < args.size()
                   && settleId.isEmpty()) {
            ran = a == QLatin1String("--mark-done");
            settleId = args.at(++i);
        } else if ((a == QLatin1String("--server") || a == QLatin1String("--folder")) && i + 1 < args.size()) {
            (a == QLatin1String("--server") ? server.txtip : server.txtfldrname) = args.at(++i);
        } else {
            err << "program-update: unexpected argument " << a << "\n" << Usage;
            return 2;
        }
    }

    // The settings may name another server than an earlier session of this process.
    update::setSessionOpen(false);
    PrintingView view(out);
    update::ProgramUpdate work(&view);
    work.chkScriptsOnly = scriptsOnly;
    work.scriptsMustRun = true;
    try {
        work.LoadInstalledUpdates();
        if (!settleId.isEmpty()) {
            if (!settleInterrupted(work, settleId, ran, out, err))
                return 1;
            work.LoadInstalledUpdates();
        }
        work.GetUpdates();
    } catch (const std::exception &e) {
        err << "program-update: " << e.what() << "\n";
        return 1;
    }
    // Said once: which key signed the list, or that it is not signed (a refused list is
    // what lblINFO says).
    if (!work.trust.refused())
        out << work.trust.message << "\n";
    // lblINFO says "No new updates.", that the server could not be reached or why the list
    // was refused.
    out << (work.List2.isEmpty() ? work.lblINFO : QStringLiteral("New updates:")) << "\n";
    for (const QString &line : work.List2)
        out << line << "\n";
    out.flush();

    if (applyAll && !work.List2.isEmpty()) {
        // Scripts run on the shared connection, as in the window.
        OpenDB();
        work.ApplyAllUpdates();
        out << "Installed updates:\n";
        for (const QString &line : work.List1)
            out << line << "\n";
    }
    for (const QString &f : work.failures)
        err << f << "\n";
    return work.failures.isEmpty() ? 0 : 1;
}

void registerUpdateCommands()
{
    commands::add(QStringLiteral("program-update"),
                  QStringLiteral("program-update [--server HOST[:PORT]] [--folder NAME] [--scripts-only] [--apply-all] "
                                 "[--mark-done ID | --retry ID]"
                                 "   fetch the update list, print new updates, optionally apply them all; settle a "
                                 "script that was cut short"),
                  &runProgramUpdate);
    registerSignUpdatesCommand();
}
