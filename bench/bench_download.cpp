// Download of a 200 MB file from the local test server (tests/update/update_server.py):
// HttpGetFile against `curl -s -o` of the same file in the same run, and the program's peak
// memory during the transfer above its size before it. The body streams to the temporary
// file, so the peak should stay a small constant whatever the file size.
#include "app/SharedState.h"
#include "config/WriteLog.h"
#include "platform/ProgramFolder.h"
#include "update/HttpDownload.h"
#include "update/UpdateServerSettings.h"

#include "QuietQtMain.h"
#include "UpdateServerSite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Exactly 200 MiB; both curl's output and the program's file must reach this size, or the run
// stops with an error.
constexpr qint64 FileSize = 200LL * 1024 * 1024;

// "VmRSS:   1234 kB" style lines of /proc/self/status, in kB.
qint64 statusKb(const char *key)
{
    // Returns -1 when the file cannot be opened or the key is missing, so both memory figures are
    // only meaningful on Linux.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak-memory count afresh from the current size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs makes the kernel reset VmHWM to the current resident size; if the
    // open fails, the peak still holds earlier highs.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Site : bench::UpdateServerSite {
    Site()
    {
        const QString big = dir.filePath(QStringLiteral("site/apps/big/big.bin"));
        QDir().mkpath(QFileInfo(big).path());
        QFile f(big);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 131) & 0xFF);
        // 200 whole 1 MiB blocks, since FileSize is an exact multiple of the block size.
        for (qint64 n = 0; n < FileSize; n += block.size())
            f.write(block);
        f.close();
        // The program folder is set to this folder before the download.
        QDir().mkpath(dir.filePath(QStringLiteral("launcher")));

        // Started only after the file exists; on failure address stays empty and error explains
        // why.
        startServer();
    }
};

void BM_Download200MB(benchmark::State &state)
{
    Site site;
    if (site.address.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        state.SkipWithError(site.address.isEmpty() ? qPrintable(site.error) : "curl not found");
        return;
    }
    platform::setProgramFolder(site.dir.filePath(QStringLiteral("launcher")));
    update::updateServer().txtip = site.address;
    const QString target = site.dir.filePath(QStringLiteral("big/big.bin"));
    const QString curlOut = site.dir.filePath(QStringLiteral("curl.bin"));
    const QString url = QStringLiteral("http://%1/apps/big/big.bin").arg(site.address);

    double curlTotal = 0, programTotal = 0;
    qint64 peakAboveIdleKb = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // curl's time includes starting its process.
        const int rc = QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), curlOut, url});
        const double curlSecs = t.nsecsElapsed() / 1e9;
        if (rc != 0 || QFileInfo(curlOut).size() != FileSize) {
            state.SkipWithError("curl download failed");
            return;
        }

        // Removed first so the size check below sees only this run's download.
        QFile::remove(target);
        resetPeak();
        // Read right after the reset, so VmHWM minus this value is the growth during the transfer.
        const qint64 idle = statusKb("VmRSS:");
        t.restart();
        HttpGetFile(QStringLiteral("big\\big.bin"), false);
        const double programSecs = t.nsecsElapsed() / 1e9;
        // The largest growth over all iterations is kept.
        peakAboveIdleKb = std::max(peakAboveIdleKb, statusKb("VmHWM:") - idle);
        if (shared::requestFailed() || QFileInfo(target).size() != FileSize) {
            state.SkipWithError("HttpGetFile failed");
            return;
        }
        // With UseManualTime, the reported time is the program's download alone; curl appears only
        // in the counters.
        state.SetIterationTime(programSecs);
        curlTotal += curlSecs;
        programTotal += programSecs;
    }
    state.counters["curl_s"] = curlTotal / double(state.iterations());
    // Taken over the totals, so one slow run weighs in by its length rather than as an equal
    // share.
    state.counters["ratio_vs_curl"] = programTotal / curlTotal;
    state.counters["peak_MB_above_idle"] = double(peakAboveIdleKb) / 1024.0;
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_Download200MB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runQuietQtBenchmarks(argc, argv); }
