// The cost of a signed update list: `program-update` (fetch the list, check it, list what is
// new) on a 10 000-line list served with its signature to a workstation holding update-key.pub,
// against the same list on a workstation without the key file, in the same run, the two
// sides alternating. Both talk to the test server (tests/update/update_server.py).
//  - BM_ProgramUpdateCommand: the command as a scheduler runs it, a process each time
//    (NORVIX_STUDIO, or the program built with this benchmark).
//  - BM_ProgramUpdateInProcess: the command's work alone, in this process: the signature's
//    own cost (one more request, the list's hash, the signature check) against the rest.
// Each reports the counter "ratio" (signed over unsigned).
#include "ScriptServerProcess.h"
#include "config/WriteLog.h"
#include "platform/ProgramFolder.h"
#include "update/UpdateCommands.h"
#include "update/UpdateListSignature.h"
#include "update/UpdateListTrust.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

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

// One program-update run on the workstation below `root`, in a process of its own or in this
// one; the time it took, or -1 when it failed.
double programUpdateSeconds(const QString &root, const QString &server, bool ownProcess)
{
    const QString programFolder = root + QStringLiteral("/launcher");
    QString outText, errText;
    QElapsedTimer t;
    int rc = -1;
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
    const double secs = t.nsecsElapsed() / 1e9;
    return rc == 0 && outText.count(u'\n') > ListLines ? secs : -1;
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

    double unsignedTotal = 0, signedTotal = 0;
    int round = 0;
    for (auto _ : state) {
        // The side that runs first alternates, so neither always meets a cold server.
        const bool signedFirst = round++ % 2;
        const double first = programUpdateSeconds(signedFirst ? signedRoot : unsignedRoot, address, ownProcess);
        const double second = programUpdateSeconds(signedFirst ? unsignedRoot : signedRoot, address, ownProcess);
        if (first < 0 || second < 0) {
            state.SkipWithError("program-update failed");
            return;
        }
        signedTotal += signedFirst ? first : second;
        unsignedTotal += signedFirst ? second : first;
        state.SetIterationTime(signedFirst ? first : second);
    }
    platform::setProgramFolder(QString());
    state.counters["unsigned_ms"] = unsignedTotal * 1e3 / double(state.iterations());
    state.counters["signed_ms"] = signedTotal * 1e3 / double(state.iterations());
    state.counters["ratio"] = signedTotal / unsignedTotal;
}
void BM_ProgramUpdateCommand(benchmark::State &state) { programUpdateSignedOverUnsigned(state, true); }
void BM_ProgramUpdateInProcess(benchmark::State &state) { programUpdateSignedOverUnsigned(state, false); }
BENCHMARK(BM_ProgramUpdateCommand)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramUpdateInProcess)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "Done get. ..." would otherwise print for every fetch.
    setLogViewProvider(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
