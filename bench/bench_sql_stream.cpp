// Peak memory of the real `norvix-studio sql` command printing a 5 million-row result (to
// /dev/null) on the embedded engine, against the same command printing one row: the rows are
// printed as they come, so the peak should stay near the one-row figure (target: under 100 MB)
// rather than grow with the result. Figures: the child's peak resident size (wait4) and wall time.
#include "BenchSite.h"
#include "ChildRun.h"
#include "db/Connection.h"
#include "db/SampleHospital.h"

#include "QuietQtMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int Rows = 5000000;

void BM_SqlFiveMillionRows(benchmark::State &state)
{
    QTemporaryDir dir(bench::scratchTemplate());
    const QString cs = bench::digitsStore(dir.path());
    // Ten million combinations of seven digits, the first five million of them.
    const QString big = QStringLiteral(
        "SELECT TOP %1 a.i + 10 * b.i + 100 * c.i + 1000 * d.i + 10000 * e.i + 100000 * f.i + 1000000 * g.i AS n, "
        "'cancelled receipt' AS what, 12.5 AS amount FROM d a, d b, d c, d d, d e, d f, d g").arg(Rows);
    const QString one = QStringLiteral("SELECT TOP 1 i AS n, 'cancelled receipt' AS what, 12.5 AS amount FROM d");
    const auto run = [&cs](const QString &sql) {
        return bench::runChild(QStringLiteral(NORVIX_STUDIO_BUILT), {QStringLiteral("sql"), QStringLiteral("--connect"), cs, sql},
                               QStringLiteral("/dev/null"));
    };
    double bigPeakMin = 1e9, bigPeakMax = 0, onePeak = 0, bigSeconds = 0;
    for (auto _ : state) {
        const bench::ChildRun small = run(one);
        const bench::ChildRun large = run(big);
        if (small.exitCode != 0 || large.exitCode != 0) {
            state.SkipWithError("norvix-studio sql failed");
            return;
        }
        onePeak = std::max(onePeak, small.peakMb);
        bigPeakMin = std::min(bigPeakMin, large.peakMb);
        bigPeakMax = std::max(bigPeakMax, large.peakMb);
        bigSeconds += large.seconds;
        state.SetIterationTime(large.seconds);
    }
    state.counters["one_row_peak_MB"] = onePeak;
    state.counters["rows_5M_peak_MB_min"] = bigPeakMin;
    state.counters["rows_5M_peak_MB_max"] = bigPeakMax;
    state.counters["ratio_peak_vs_one_row"] = bigPeakMax / onePeak;
    state.counters["rows_5M_s"] = bigSeconds / double(state.iterations());
}
BENCHMARK(BM_SqlFiveMillionRows)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runQuietQtBenchmarks(argc, argv); }
