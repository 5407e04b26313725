// Peak memory of one large statement run by the real `norvix-studio sql --file` on the embedded
// engine, at 1, 5 and 20 MB: a `SELECT ... WHERE 1 IN (2,2,...,1)` (kind 0) and an `INSERT ...
// VALUES (1, 12, 2), ...` into untyped (kind 1) and int columns (kind 2); the same with string
// literals: rows of text and numbers into untyped (kind 3) and varchar columns (kind 5), and a
// `SELECT ... WHERE 'z' IN ('abc...', ...)` (kind 4), each under SQLite's 250 000 bound values at
// 5 MB. Each size runs in a child process of its own, so the peaks do not mix.
//
// Figures (per statement size S, in MB of the script file):
//   total      the child's peak minus the same command's peak for a one-value statement
//   sqlite     SQLite alone compiling and running the same text: this benchmark run again as a
//              child ("--sqlite-only"), peak minus its peak for the one-value statement
//   adapter    total minus sqlite: what the T-SQL adapter and the command add (target < 20 x S)
// The first INSERT's columns are of a type the adapter writes through unchanged, so the text
// SQLite compiles is the script's own and SQLite's share is the same on both sides. The second
// writes into int columns, as the program's tables are: the adapter converts each column to its
// type, and SQLite's reference is the same INSERT without the conversions (its compiling them,
// small for a run of number rows, counts as the adapter's).
#include "BenchSite.h"
#include "ChildRun.h"
#include "db/Connection.h"
#include "db/SampleHospital.h"
#include "db/embedded/SqlFunctions.h"

#include "QuietQtMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

enum Kind { InList = 0, InsertValues = 1, InsertTyped = 2, InsertStrings = 3, InStrings = 4, InsertVarchar = 5 };

// A statement of about `bytes` bytes (at least one value).
QByteArray statement(Kind kind, qint64 bytes)
{
    QByteArray s;
    s.reserve(bytes + 64);
    if (kind == InList) {
        s = "SELECT COUNT(*) FROM d WHERE 1 IN (";
        while (s.size() + 2 < bytes)
            s += "2,";
        s += "1)\n";
    } else if (kind == InStrings) {
        s = "SELECT COUNT(*) FROM d WHERE 'z' IN (";
        while (s.size() + 27 < bytes)
            s += "'abcdefghijklmnopqrstuvwx',";
        s += "'z')\n";
    } else if (kind == InsertStrings || kind == InsertVarchar) {
        // Accents, a doubled quote and blanks at the end, as names and notes have them.
        s = kind == InsertVarchar ? "INSERT INTO g (a, b, c) VALUES " : "INSERT INTO e (a, b, c) VALUES ";
        const QByteArray row = QByteArrayLiteral("('\xc3\x89mile O''Brien - east ward 12', 1234, 'room 4B  '),");
        while (s.size() + row.size() < bytes)
            s += row;
        s += "('', 0, 'x')\n";
    } else {
        s = kind == InsertTyped ? "INSERT INTO f (a, b, c) VALUES " : "INSERT INTO e (a, b, c) VALUES ";
        while (s.size() + 12 < bytes)
            s += "(1, 12, 2),";
        s += "(3, 4, 5)\n";
    }
    return s;
}

QString writeScript(const QTemporaryDir &dir, Kind kind, qint64 bytes)
{
    const QString path = dir.filePath(QStringLiteral("statement-%1-%2.sql").arg(int(kind)).arg(bytes));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(statement(kind, bytes));
    return path;
}

// The child's side of the SQLite reference: the script's text compiled and run by SQLite with
// the engine's functions, nothing else.
int sqliteOnly(const char *databaseFile, const char *scriptFile)
{
    QFile f(QString::fromLocal8Bit(scriptFile));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    QByteArray sql = f.readAll();
    f.close();
    sqlite3 *db = nullptr;
    if (sqlite3_open(databaseFile, &db) != SQLITE_OK)
        return 2;
    db::embedded::registerFunctions(db);
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    sql = QByteArray();
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rc == SQLITE_DONE ? 0 : 1;
}

void BM_StatementMemory(benchmark::State &state)
{
    const Kind kind = Kind(state.range(0));
    const qint64 bytes = state.range(1) * 1024 * 1024;
    QTemporaryDir dir(bench::scratchTemplate());
    const QString cs = bench::digitsStore(dir.path(), QStringLiteral("(1)"));
    {
        db::Connection c;
        c.open(cs);
        c.execute(QStringLiteral("CREATE TABLE e (a sql_variant, b sql_variant, c sql_variant)"));
        c.execute(QStringLiteral("CREATE TABLE f (a int, b int, c int)"));
        c.execute(QStringLiteral("CREATE TABLE g (a varchar(40), b int, c nvarchar(12))"));
    }
    const QString big = writeScript(dir, kind, bytes);
    const QString small = writeScript(dir, kind, 1);
    const QString self = QCoreApplication::applicationFilePath();
    const QString database = dir.filePath(QStringLiteral("demo.sqlite"));
    const auto viaSql = [&](const QString &file) {
        return bench::runChild(QStringLiteral(NORVIX_STUDIO_BUILT),
                               {QStringLiteral("sql"), QStringLiteral("--connect"), cs, QStringLiteral("--file"), file},
                               QStringLiteral("/dev/null"));
    };
    const auto viaSqlite = [&](const QString &file) {
        return bench::runChild(self, {QStringLiteral("--sqlite-only"), database, file}, QStringLiteral("/dev/null"));
    };
    const double mb = double(bytes) / (1024.0 * 1024.0);
    double totalMin = 1e12, totalMax = 0, sqliteMin = 1e12, sqliteMax = 0, adapterMin = 1e12, adapterMax = 0, seconds = 0;
    for (auto _ : state) {
        const bench::ChildRun base = viaSql(small), run = viaSql(big);
        const bench::ChildRun sqliteBase = viaSqlite(small), sqliteRun = viaSqlite(big);
        if (base.exitCode != 0 || run.exitCode != 0 || sqliteBase.exitCode != 0 || sqliteRun.exitCode != 0) {
            state.SkipWithError("a child failed");
            return;
        }
        const double total = run.peakMb - base.peakMb;
        const double sqlite = sqliteRun.peakMb - sqliteBase.peakMb;
        totalMin = std::min(totalMin, total);
        totalMax = std::max(totalMax, total);
        sqliteMin = std::min(sqliteMin, sqlite);
        sqliteMax = std::max(sqliteMax, sqlite);
        adapterMin = std::min(adapterMin, total - sqlite);
        adapterMax = std::max(adapterMax, total - sqlite);
        seconds += run.seconds;
        state.SetIterationTime(run.seconds);
    }
    state.counters["total_x_min"] = totalMin / mb;
    state.counters["total_x_max"] = totalMax / mb;
    state.counters["sqlite_x_min"] = sqliteMin / mb;
    state.counters["sqlite_x_max"] = sqliteMax / mb;
    state.counters["adapter_x_min"] = adapterMin / mb;
    state.counters["adapter_x_max"] = adapterMax / mb;
    state.counters["run_s"] = seconds / double(state.iterations());
}
BENCHMARK(BM_StatementMemory)
    ->ArgNames({"kind", "MB"})
    ->ArgsProduct({{InList, InsertValues, InsertTyped}, {1, 5, 20}})
    ->ArgsProduct({{InsertStrings, InStrings, InsertVarchar}, {1, 5}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--sqlite-only") == 0)
        return sqliteOnly(argv[2], argv[3]);
    return runQuietQtBenchmarks(argc, argv);
}
