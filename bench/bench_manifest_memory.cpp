// Peak memory of the real `norvix-studio program-update` listing an update list of 1 MB and of
// 16 MB (the largest taken) from the local test server (tests/update/update_server.py). The
// list is read line by line, so what it costs beyond the program itself is what it lists:
//   installed: every line names one of the 100 updates the workstation's ledger holds, so
//              nothing is listed and the figure is the reading alone (flat: ratio ~1);
//   new:       every line is a new update, all listed (the listing holds them).
// Reference: the same command on a list of one line. Figures: the child's peak resident size
// (wait4). "kept": the same lists read from the copy kept by an earlier check, the server
// being out of reach, which is the reading alone, without the download.
// NORVIX_STUDIO names another build to measure (an earlier one, for a before/after).
#include "ChildRun.h"
#include "QuietQtMain.h"
#include "UpdateServerSite.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr qint64 MB = 1024 * 1024;

QString program()
{
    return qEnvironmentVariable("NORVIX_STUDIO", QStringLiteral(NORVIX_STUDIO_BUILT));
}

struct Site : bench::UpdateServerSite {
    Site()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("site/apps/launcher")));
        startServer();
    }

    // Publishes a list of at most `bytes` bytes (at least one line) in the server folder `folder`;
    // with `installed` its lines cycle through the IDs 1 to 100.
    void publish(const QString &folder, qint64 bytes, bool installed)
    {
        const QString path = dir.filePath(QStringLiteral("site/%1/launcher/updates.txt").arg(folder));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        qint64 written = 0;
        for (qint64 i = 0;; ++i) {
            const qint64 id = installed ? i % 100 + 1 : i + 1000;
            const QByteArray line = QByteArray::number(id) + "|x|Lab|FILE|lab\\module" + QByteArray::number(i % 977)
                + ".dll|release notes for this build of the module\r\n";
            if (i > 0 && written + line.size() > bytes)
                break;
            f.write(line);
            written += line.size();
        }
    }

    // A program folder whose ledger holds the updates 1 to 100.
    QString programFolder()
    {
        const QString folder = dir.filePath(QStringLiteral("install/launcher"));
        QDir().mkpath(folder);
        QFile ledger(folder + QStringLiteral("/InstalledUpdates.txt"));
        ledger.open(QIODevice::WriteOnly);
        for (int id = 1; id <= 100; ++id)
            ledger.write(QByteArray::number(id) + "|x|Lab|FILE|lab\\module.dll \r\n");
        return folder;
    }
};

// The list published in `folder` as the program folder's kept copy, listed with the server
// out of reach (the command then exits 1, having listed the copy).
bench::ChildRun keptListing(Site &site, const QString &folder)
{
    const QString programFolder = site.programFolder();
    QFile::remove(programFolder + QStringLiteral("/updates.txt"));
    QFile::copy(site.dir.filePath(QStringLiteral("site/%1/launcher/updates.txt").arg(folder)),
                programFolder + QStringLiteral("/updates.txt"));
    bench::ChildRun run = bench::runChild(program(),
                                          {QStringLiteral("--app-dir"), programFolder, QStringLiteral("program-update"),
                                           QStringLiteral("--server"), QStringLiteral("127.0.0.1:1")},
                                          QStringLiteral("/dev/null"));
    if (run.exitCode == 1)
        run.exitCode = 0;
    return run;
}

bench::ChildRun listing(Site &site, const QString &folder)
{
    const QString programFolder = site.programFolder();
    QFile::remove(programFolder + QStringLiteral("/updates.txt"));
    return bench::runChild(program(),
                           {QStringLiteral("--app-dir"), programFolder, QStringLiteral("program-update"),
                            QStringLiteral("--server"), site.address, QStringLiteral("--folder"), folder},
                           QStringLiteral("/dev/null"));
}

void BM_ManifestPeakMemory(benchmark::State &state)
{
    const bool installed = state.range(0) == 1;
    Site site;
    if (site.address.isEmpty()) {
        state.SkipWithError(qPrintable(site.error));
        return;
    }
    site.publish(QStringLiteral("one"), 1, installed);
    site.publish(QStringLiteral("small"), 1 * MB, installed);
    site.publish(QStringLiteral("medium"), 4 * MB, installed);
    site.publish(QStringLiteral("large"), 16 * MB, installed);
    double onePeak = 0, smallPeak = 0, mediumPeak = 0, largePeak = 0, largeSeconds = 0, keptSmallPeak = 0,
           keptLargePeak = 0;
    for (auto _ : state) {
        const bench::ChildRun one = listing(site, QStringLiteral("one"));
        const bench::ChildRun small = listing(site, QStringLiteral("small"));
        const bench::ChildRun medium = listing(site, QStringLiteral("medium"));
        const bench::ChildRun large = listing(site, QStringLiteral("large"));
        const bench::ChildRun keptSmall = keptListing(site, QStringLiteral("small"));
        const bench::ChildRun keptLarge = keptListing(site, QStringLiteral("large"));
        if (one.exitCode != 0 || small.exitCode != 0 || medium.exitCode != 0 || large.exitCode != 0
            || keptSmall.exitCode != 0 || keptLarge.exitCode != 0) {
            state.SkipWithError("program-update failed");
            return;
        }
        onePeak = std::max(onePeak, one.peakMb);
        smallPeak = std::max(smallPeak, small.peakMb);
        mediumPeak = std::max(mediumPeak, medium.peakMb);
        keptSmallPeak = std::max(keptSmallPeak, keptSmall.peakMb);
        keptLargePeak = std::max(keptLargePeak, keptLarge.peakMb);
        largePeak = std::max(largePeak, large.peakMb);
        largeSeconds += large.seconds;
        state.SetIterationTime(large.seconds);
    }
    state.counters["one_line_peak_MB"] = onePeak;
    state.counters["1MB_peak_MB"] = smallPeak;
    state.counters["4MB_peak_MB"] = mediumPeak;
    state.counters["16MB_peak_MB"] = largePeak;
    state.counters["ratio_16MB_vs_1MB"] = largePeak / smallPeak;
    state.counters["kept_1MB_peak_MB"] = keptSmallPeak;
    state.counters["kept_16MB_peak_MB"] = keptLargePeak;
    state.counters["kept_ratio_16MB_vs_1MB"] = keptLargePeak / keptSmallPeak;
    state.counters["ratio_16MB_vs_one_line"] = largePeak / onePeak;
    state.counters["16MB_s"] = largeSeconds / double(state.iterations());
}
BENCHMARK(BM_ManifestPeakMemory)->ArgName("installed")->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQuietQtBenchmarks(argc, argv);
}
