// The cost of a signed update list: `program-update` (fetch the list, check it, list what is
// new) on a 10 000-line list served with its signature to a workstation holding update-key.pub,
// against the same list on a workstation without the key file, in the same run, the two
// sides alternating. Both talk to the test server (tests/update/update_server.py).
// Reports the counter "ratio" (signed over unsigned).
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

// One program-update run on the workstation below `root`; the time it took, or -1 on failure.
double programUpdateSeconds(const QString &root, const QString &server)
{
    platform::setProgramFolder(root + QStringLiteral("/launcher"));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QElapsedTimer t;
    t.start();
    const int rc = runProgramUpdate({QStringLiteral("--server"), server}, out, err);
    const double secs = t.nsecsElapsed() / 1e9;
    return rc == 0 && outText.count(u'\n') > ListLines ? secs : -1;
}

void BM_ProgramUpdateSignedOverUnsigned(benchmark::State &state)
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
        const double first = programUpdateSeconds(signedFirst ? signedRoot : unsignedRoot, address);
        const double second = programUpdateSeconds(signedFirst ? unsignedRoot : signedRoot, address);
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
BENCHMARK(BM_ProgramUpdateSignedOverUnsigned)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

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
