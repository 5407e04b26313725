// TokenWalker cutting a large script into batches at "GO" + CR LF, against a plain
// std::string_view::find scan of the same text. Both run in one process so the figures
// compare as a ratio; the 25 MB and 50 MB sizes show that the walk is linear.
#include "config/NextToken.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace {

// About 500 bytes per batch. The lines hold the letters g/o in other words (GOTO, category,
// ago, "go on") so the case-insensitive search meets many near misses. The batch ends are
// upper case, so that the case-sensitive baseline finds the same 100 000 pieces.
std::string makeScript(std::size_t batches)
{
    std::string s;
    s.reserve(batches * 520);
    for (std::size_t i = 0; i < batches; ++i) {
        s += "ALTER TABLE build_file..tbcoCategory ADD Col";
        s += std::to_string(i);
        s += " varchar(50) NULL -- added a while ago, see the category notes\r\n";
        s += "UPDATE patient_data..tbPatient SET Region = 'Gorontalo' WHERE GoodsCode = 'GOX' AND Ago > 3\r\n";
        s += "IF @x = 1 GOTO done; INSERT INTO billing..tbBillDailyBill (Amount, Category) VALUES (12.5, 'ORGO')\r\n";
        s += "SELECT * FROM station..tbNurseLogBook WITH (NOLOCK) WHERE RevenueID = 'LB' -- go on\r\n";
        s += "EXEC sp_helptext 'Region Growth'                                                        \r\n";
        s += "PRINT 'next batch'\r\n";
        s += "GO\r\n";
    }
    return s;
}

struct Script {
    std::string bytes;
    QString text;
};

const Script &script(std::size_t batches)
{
    static std::map<std::size_t, Script> cache;
    auto it = cache.find(batches);
    if (it == cache.end()) {
        Script s;
        s.bytes = makeScript(batches);
        s.text = QString::fromLatin1(s.bytes.data(), qsizetype(s.bytes.size()));
        it = cache.emplace(batches, std::move(s)).first;
    }
    return it->second;
}

void BM_TokenWalker(benchmark::State &state)
{
    const Script &s = script(std::size_t(state.range(0)));
    const QString delimiter = QStringLiteral("GO\r\n");
    std::size_t pieces = 0;
    for (auto _ : state) {
        TokenWalker walker(s.text, delimiter);
        pieces = 0;
        while (walker.hasMore()) {
            benchmark::DoNotOptimize(walker.next());
            ++pieces;
        }
    }
    state.counters["pieces"] = double(pieces);
    state.counters["MB"] = double(s.bytes.size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
}

// The baseline: a case-sensitive search over the same text held as bytes.
void BM_StringViewFind(benchmark::State &state)
{
    const Script &s = script(std::size_t(state.range(0)));
    const std::string_view all(s.bytes);
    const std::string_view delimiter("GO\r\n");
    std::size_t pieces = 0;
    for (auto _ : state) {
        pieces = 0;
        std::size_t pos = 0;
        while (pos < all.size()) {
            const std::size_t p = all.find(delimiter, pos);
            const std::size_t end = p == std::string_view::npos ? all.size() : p;
            benchmark::DoNotOptimize(all.substr(pos, end - pos));
            ++pieces;
            pos = p == std::string_view::npos ? all.size() : p + delimiter.size();
        }
    }
    state.counters["pieces"] = double(pieces);
    state.counters["MB"] = double(s.bytes.size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
}

} // namespace

// 50 000 and 100 000 batches: about 25 MB and 50 MB.
BENCHMARK(BM_TokenWalker)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringViewFind)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

namespace {

// Prints the ratio of the two scans at each size, and how the walker scales from 25 to 50 MB
// (CPU time, which a busy machine disturbs less than wall time).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *size : {"50000", "100000"}) {
            const double walker = times[std::string("BM_TokenWalker/") + size];
            const double find = times[std::string("BM_StringViewFind/") + size];
            if (walker > 0 && find > 0)
                std::printf("%s batches: TokenWalker / string_view::find = %.2f\n", size, walker / find);
        }
        const double small = times["BM_TokenWalker/50000"], big = times["BM_TokenWalker/100000"];
        if (small > 0 && big > 0)
            std::printf("TokenWalker time, 50 MB / 25 MB = %.2f (2.00 is linear)\n", big / small);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
