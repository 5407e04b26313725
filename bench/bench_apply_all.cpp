// `norvix-studio program-update --apply-all` installing 5 new files from the local test server
// (tests/update/update_server.py), with the launcher's catalogue (modules.txt in the program
// folder) of 3 million bad lines against the shipped small one. Each new file asks whether
// the launcher starts it, which needs the catalogue: it must be read once for the run, not
// once per file, and its millions of problems must not be kept. Reference: the same run with
// the small catalogue. Figures: the real command's wall time and peak resident size (wait4).
#include "ChildRun.h"
#include "QuietQtMain.h"
#include "UpdateServerSite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int Files = 5;
constexpr int CatalogueLines = 3000000;

struct Site : bench::UpdateServerSite {
    Site()
    {
        const QString apps = dir.filePath(QStringLiteral("site/apps"));
        QDir().mkpath(apps + QStringLiteral("/launcher"));
        QDir().mkpath(apps + QStringLiteral("/lab"));
        QByteArray manifest;
        for (int i = 1; i <= Files; ++i) {
            manifest += QByteArray::number(i) + "|x|Lab|FILE|lab\\m" + QByteArray::number(i) + ".dll\r\n";
            QFile f(apps + QStringLiteral("/lab/m%1.dll").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(64 * 1024, char('a' + i)));
        }
        QFile m(apps + QStringLiteral("/launcher/updates.txt"));
        m.open(QIODevice::WriteOnly);
        m.write(manifest);
        m.close();

        startServer();
    }

    // A program folder with the shipped catalogue followed by `badLines` bad lines, written
    // straight to the file: a child's peak counts what its parent held when it started it.
    QString programFolder(const QString &name, int badLines)
    {
        const QString folder = dir.filePath(name) + QStringLiteral("/launcher");
        QDir().mkpath(folder);
        QFile shipped(QStringLiteral(NORVIX_SOURCE_DIR "/data/modules.txt"));
        QFile f(folder + QStringLiteral("/modules.txt"));
        if (!shipped.open(QIODevice::ReadOnly) || !f.open(QIODevice::WriteOnly))
            return QString();
        f.write(shipped.readAll());
        const QByteArray bad = QByteArray("no bar on this line\n").repeated(1000);
        for (int i = 0; i < badLines; i += 1000)
            f.write(bad);
        return folder;
    }
};

// Nothing installed yet: the files, the ledger and the downloaded manifest removed.
void reset(const QString &programFolder)
{
    QDir(programFolder + QStringLiteral("/../lab")).removeRecursively();
    QFile::remove(programFolder + QStringLiteral("/InstalledUpdates.txt"));
    QFile::remove(programFolder + QStringLiteral("/updates.txt"));
}

void BM_ApplyAllHugeCatalogue(benchmark::State &state)
{
    Site site;
    if (site.address.isEmpty()) {
        state.SkipWithError(qPrintable(site.error));
        return;
    }
    const QString small = site.programFolder(QStringLiteral("small"), 0);
    const QString huge = site.programFolder(QStringLiteral("huge"), CatalogueLines);
    const auto run = [&site](const QString &folder) {
        reset(folder);
        return bench::runChild(QStringLiteral(NORVIX_STUDIO_BUILT),
                               {QStringLiteral("--app-dir"), folder, QStringLiteral("program-update"), QStringLiteral("--server"),
                                site.address, QStringLiteral("--apply-all")},
                               QStringLiteral("/dev/null"));
    };
    double smallTotal = 0, hugeTotal = 0, smallPeak = 0, hugePeak = 0;
    for (auto _ : state) {
        const bench::ChildRun s = run(small);
        const bench::ChildRun h = run(huge);
        if (s.exitCode != 0 || h.exitCode != 0) {
            state.SkipWithError("program-update --apply-all failed");
            return;
        }
        smallTotal += s.seconds;
        hugeTotal += h.seconds;
        smallPeak = std::max(smallPeak, s.peakMb);
        hugePeak = std::max(hugePeak, h.peakMb);
        state.SetIterationTime(h.seconds);
    }
    const double n = double(state.iterations());
    state.counters["small_s"] = smallTotal / n;
    state.counters["huge_s"] = hugeTotal / n;
    state.counters["ratio_huge_vs_small"] = hugeTotal / smallTotal;
    state.counters["small_peak_MB"] = smallPeak;
    state.counters["huge_peak_MB"] = hugePeak;
}
BENCHMARK(BM_ApplyAllHugeCatalogue)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runQuietQtBenchmarks(argc, argv);
}
