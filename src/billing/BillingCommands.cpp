/*
 * Runs the bill-totals pass and the room-charge pass from the command line on the shared
 * connection, printing each pass's log to out and its errors to err. Each command parses its
 * options, connects, installs the stop signals, then loops: one pass, its log printed, and on
 * failure the error reported and ReconnectDB called. Without --watch a command stops after one
 * pass (bill-pass with --until-idle goes on while a pass finds rows); with --watch it waits
 * between passes until stopped. The exit code is 2 for bad options, 1 when connecting or any pass
 * failed, and 0 otherwise.
 */
#include "billing/BillingCommands.h"

#include "app/CommandLine.h"
#include "billing/FeedPass.h"
#include "billing/PassLoop.h"
#include "billing/RoomCharge.h"
#include "config/Settings.h"
#include "config/SharedConnection.h"

namespace billing {

namespace {

// The room charger's window runs a pass every tenth tick of its 60-second timer.
constexpr int RoomChargeInterval = 10 * 60000;

// Log lines joined by CRLF become LF lines for the terminal, and a final newline is added only
// when missing, so lines "a" and "b" print as two lines each ending in a newline. The flush puts
// the output out before a watch loop starts waiting.
void printLog(QTextStream &out, const QString &log)
{
    QString text = log;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out << text << (text.endsWith(u'\n') ? "" : "\n");
    out.flush();
}

} // namespace

int runBillPassCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    commands::Options a;
    if (!commands::parseOptions(args, {QStringLiteral("--until-idle"), QStringLiteral("--watch")}, {QStringLiteral("--idnum")}, &a, err))
        return 2;
    if (!commands::connectShared(err))
        return 1;
    installStopSignals();
    FeedPassOptions options;
    options.idNum = a.values.value(QStringLiteral("--idnum"));
    // The workstation's own choice of the ICU and Dietary boxes, as the window would load it.
    options.writeIcu = GetSetting(AppTitle, QStringLiteral("BillUpdater"), QStringLiteral("chkOkeyRev0"), QStringLiteral("0")) == QLatin1String("1");
    options.writeDiet = GetSetting(AppTitle, QStringLiteral("BillUpdater"), QStringLiteral("chkOkeyRev1"), QStringLiteral("0")) == QLatin1String("1");
    FeedPassView view;
    view.stopRequested = &stopSignalled;
    const bool watch = a.flags.contains(QStringLiteral("--watch"));
    // With --idnum a pass only lists that patient's rows and moves no watermark, so it would find
    // the same rows every time; --until-idle is then ignored.
    const bool untilIdle = a.flags.contains(QStringLiteral("--until-idle")) && options.idNum.isEmpty();
    bool anyFailed = false;
    int interval = BusyInterval;
    int failuresInARow = 0;
    for (;;) {
        StringLogBox log;
        const FeedPassResult r = Process(shared::connection(), log, options, view);
        printLog(out, log.text());
        if (r.failed) {
            anyFailed = true;
            err << r.error << "\n";
            ReconnectDB();
            if (!watch) {
                err.flush();
                break;
            }
            // What failed (a watermark that cannot move, a server that is away) seldom mends
            // within a second: each failure in a row doubles the wait, up to the idle pace,
            // instead of writing the same error to the log every second.
            failuresInARow = qMin(failuresInARow + 1, 16);
            // With BusyInterval b, the first failure waits 2b, the second 4b and the third 8b,
            // each capped at IdleInterval; the count stops at 16 so the shift stays far inside 64
            // bits.
            interval = int(qMin<qint64>(IdleInterval, qint64(BusyInterval) << failuresInARow));
            err << "The next pass is in " << interval / 1000 << " s.\n";
            err.flush();
        } else {
            failuresInARow = 0;
            interval = r.interval;
        }
        if (stopSignalled())
            break;
        if (watch) {
            // A false return ends the loop, as a stop does.
            if (!waitUnlessStopped(interval))
                break;
            continue;
        }
        // Without --watch there is one pass, or, with --until-idle, further passes only while the
        // last one found rows.
        if (!(untilIdle && r.hasData))
            break;
    }
    // 1 when any pass failed, even if a later pass succeeded.
    return anyFailed ? 1 : 0;
}

int runRoomChargeCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    commands::Options a;
    if (!commands::parseOptions(args, {QStringLiteral("--test-mode"), QStringLiteral("--copy-table"), QStringLiteral("--watch")},
               {QStringLiteral("--start-date")}, &a, err))
        return 2;
    RoomChargeOptions options;
    options.testMode = a.flags.contains(QStringLiteral("--test-mode"));
    options.copyTable = a.flags.contains(QStringLiteral("--copy-table"));
    options.startDate = a.values.value(QStringLiteral("--start-date"));
    // Checked before connecting, so a usage error never reaches the server.
    if (options.testMode && options.startDate.isEmpty()) {
        err << "--test-mode needs --start-date mm/dd/yyyy\n";
        return 2;
    }
    if (!commands::connectShared(err))
        return 1;
    installStopSignals();
    PassControl control;
    control.stopRequested = &stopSignalled;
    const bool watch = a.flags.contains(QStringLiteral("--watch"));
    bool anyFailed = false;
    for (;;) {
        StringLogBox log;
        const RoomChargeResult r = ChargeRoomAccomodation(shared::connection(), log, options, control);
        printLog(out, log.text());
        // Patients skipped on error make the run fail but keep the connection; only a failed pass
        // reconnects.
        if (r.failed || r.skippedOnError > 0) {
            anyFailed = true;
            if (r.failed) {
                err << r.error << "\n";
                ReconnectDB();
            } else {
                err << r.skippedOnError << " patient(s) could not be charged; see the notes above.\n";
            }
            err.flush();
        }
        // The stop is checked before the ten-minute wait, so a signal during a pass ends the loop
        // without waiting.
        if (!watch || stopSignalled() || !waitUnlessStopped(RoomChargeInterval))
            break;
    }
    return anyFailed ? 1 : 0;
}

} // namespace billing

void registerBillingCommands()
{
    commands::add(QStringLiteral("bill-pass"),
                  QStringLiteral("bill-pass [--idnum ID] [--until-idle] [--watch]   running bill totals: one pass, "
                                 "passes until one finds no rows, or passes on the updater's timer until SIGTERM"),
                  &billing::runBillPassCommand);
    commands::add(QStringLiteral("room-charge"),
                  QStringLiteral("room-charge [--test-mode --start-date mm/dd/yyyy] [--copy-table] [--watch]   "
                                 "daily room charges: one pass, or a pass every 10 minutes until SIGTERM"),
                  &billing::runRoomChargeCommand);
}
