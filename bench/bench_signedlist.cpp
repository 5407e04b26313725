// The cost of a signed update list: `program-update` (fetch the list, check it, list what is
// new) on a 10 000-line list served with its signature to a workstation holding update-key.pub,
// against the same list on a workstation without the key file, in the same run, the two
// sides alternating. Both talk to the test server (tests/update/update_server.py).
//  - BM_ProgramUpdateCommand: the command as a scheduler runs it, a process each time
//    (NORVIX_STUDIO, or the program built with this benchmark).
//  - BM_ProgramUpdateInProcess: the command's work alone, in this process: the signature's
//    own cost (one more request, the list's hash, the signature check) against the rest.
// Each reports the counters "ratio" (signed over unsigned, elapsed time) and "cpu_ratio" (the
// same over the processor time of the program-update processes, or of this process), which a
// busy shared machine disturbs less.
#include "ScriptServerProcess.h"
#include "config/WriteLog.h"
#include "platform/ProgramFolder.h"
#include "update/UpdateCommands.h"
#include "update/UpdateListSignature.h"
#include "update/UpdateListTrust.h"

#include "QuietQtMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <ctime>

namespace {

constexpr int ListLines = 10000;

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QString program()
{
    const QString chosen = qEnvironmentVariable("NORVIX_STUDIO");
    return chosen.isEmpty() ? QStringLiteral(NORVIX_STUDIO_BUILT) : chosen;
}

struct Cost {
    double seconds = -1;      // elapsed; -1 when the run failed
    double cpuSeconds = 0;
};

double processCpuSeconds(bool children)
{
    if (children) {
        rusage use{};
        getrusage(RUSAGE_CHILDREN, &use);
        return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    }
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One program-update run on the workstation below `root`, in a process of its own or in this
// one.
Cost programUpdate(const QString &root, const QString &server, bool ownProcess)
{
    const QString programFolder = root + QStringLiteral("/launcher");
    QString outText, errText;
    QElapsedTimer t;
    int rc = -1;
    const double cpuBefore = processCpuSeconds(ownProcess);
    if (ownProcess) {
        QProcess p;
        t.start();
        p.start(program(), {QStringLiteral("--app-dir"), programFolder, QStringLiteral("program-update"),
                            QStringLiteral("--server"), server});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
            rc = p.exitCode();
        outText = QString::fromUtf8(p.readAllStandardOutput());
    } else {
        platform::setProgramFolder(programFolder);
        QTextStream out(&outText), err(&errText);
        t.start();
        rc = runProgramUpdate({QStringLiteral("--server"), server}, out, err);
    }
    Cost cost;
    cost.cpuSeconds = processCpuSeconds(ownProcess) - cpuBefore;
    if (rc == 0 && outText.count(u'\n') > ListLines)
        cost.seconds = t.nsecsElapsed() / 1e9;
    return cost;
}

void programUpdateSignedOverUnsigned(benchmark::State &state, bool ownProcess)
{
    QTemporaryDir dir;
    QByteArray list;
    for (int i = 1; i <= ListLines; ++i) {
        const QByteArray n = QByteArray::number(i);
        list += n + "|x|Lab|" + (i % 10 ? "FILE|lab\\m" + n + ".dll" : "SCRIPT|scripts\\" + n + ".sql") + "|build " + n
            + "|sha256=" + QCryptographicHash::hash(n, QCryptographicHash::Sha256).toHex() + "\r\n";
    }
    QByteArray pem;
    update::signing::PublicKey key;
    update::signing::Statement statement;
    update::signing::SignatureFile signature;
    QString error;
    statement.signedAt = QDateTime::currentDateTimeUtc();
    statement.expires = statement.signedAt.date().addDays(30);
    statement.listSha256 = QCryptographicHash::hash(list, QCryptographicHash::Sha256).toHex();
    if (!update::signing::makeKeyPair(&pem, &key, &error) || !update::signing::sign(pem, statement, &signature, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    write(dir.filePath(QStringLiteral("site/apps/launcher/updates.txt")), list);
    write(dir.filePath(QStringLiteral("site/apps/launcher/updates.txt.sig")), signature.text());
    const QString unsignedRoot = dir.filePath(QStringLiteral("unsigned"));
    const QString signedRoot = dir.filePath(QStringLiteral("signed"));
    QDir().mkpath(unsignedRoot + QStringLiteral("/launcher"));
    write(signedRoot + QStringLiteral("/launcher/update-key.pub"), key.line().toUtf8() + '\n');

    ScriptServerProcess server;
    if (!server.start(QStringLiteral("update/update_server.py"), {QStringLiteral("--root"), dir.filePath(QStringLiteral("site"))},
                      &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());

    Cost unsignedTotal, signedTotal;
    unsignedTotal.seconds = signedTotal.seconds = 0;
    int round = 0;
    for (auto _ : state) {
        // The side that runs first alternates, so neither always meets a cold server.
        const bool signedFirst = round++ % 2;
        const Cost first = programUpdate(signedFirst ? signedRoot : unsignedRoot, address, ownProcess);
        const Cost second = programUpdate(signedFirst ? unsignedRoot : signedRoot, address, ownProcess);
        if (first.seconds < 0 || second.seconds < 0) {
            state.SkipWithError("program-update failed");
            return;
        }
        const Cost &signedRun = signedFirst ? first : second;
        const Cost &unsignedRun = signedFirst ? second : first;
        signedTotal.seconds += signedRun.seconds;
        signedTotal.cpuSeconds += signedRun.cpuSeconds;
        unsignedTotal.seconds += unsignedRun.seconds;
        unsignedTotal.cpuSeconds += unsignedRun.cpuSeconds;
        state.SetIterationTime(signedRun.seconds);
    }
    platform::setProgramFolder(QString());
    state.counters["unsigned_ms"] = unsignedTotal.seconds * 1e3 / double(state.iterations());
    state.counters["signed_ms"] = signedTotal.seconds * 1e3 / double(state.iterations());
    state.counters["ratio"] = signedTotal.seconds / unsignedTotal.seconds;
    state.counters["cpu_ratio"] = signedTotal.cpuSeconds / unsignedTotal.cpuSeconds;
}

void BM_ProgramUpdateCommand(benchmark::State &state) { programUpdateSignedOverUnsigned(state, true); }
void BM_ProgramUpdateInProcess(benchmark::State &state) { programUpdateSignedOverUnsigned(state, false); }
BENCHMARK(BM_ProgramUpdateCommand)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramUpdateInProcess)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runQuietQtBenchmarks(argc, argv); }
