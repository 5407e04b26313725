// The update-script store and runner against the database layer alone:
//  - BM_ListUpdatesRatio: listing 10 000 stored scripts of about 2 KB into the local grid
//    (query, newest version, text cells with TAB shown as blanks, colour marks) over opening
//    the same query and reading every field (target < 3);
//  - BM_RunPendingRatio: running 1 000 pending one-statement scripts (each marked started,
//    loaded, cut into batches, run, marked successful, dbversion raised, then the listing
//    again) over executing the same 1 000 statements directly ("ratio"), and over the same
//    run's statements and commits through the bare SQLite C API ("ratio_bare"): the run commits
//    four times a script where the direct statements commit once, and the second reference
//    shows what the database layer itself adds to that.
// Databases live in /dev/shm when it exists.
#include "BenchSite.h"
#include "db/Connection.h"
#include "dbupdate/UpdateDB.h"
#include "dbupdate/UpdateStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

struct Site {
    QTemporaryDir dir{bench::scratchTemplate()};
    db::Connection local;
    db::Connection server;   // stays closed: neither job reaches the update server

    Site()
    {
        for (const char *name : {"build_file", "patient_data"}) {
            QFile f(dir.path() + u'/' + QLatin1String(name) + QStringLiteral(".sqlite"));
            f.open(QIODevice::WriteOnly);
        }
        local.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Build_File").arg(dir.path()));
        createUpdatesTables(local, 0);
        local.execute(QStringLiteral("CREATE TABLE PATIENT_DATA.dbo.tbHospitalInfo (HospitalID int, dbversion int)"));
        local.execute(QStringLiteral("INSERT INTO PATIENT_DATA.dbo.tbHospitalInfo VALUES (1, 0)"));
    }

    void addScripts(int count, const std::function<QString(int)> &script)
    {
        local.beginTrans();
        for (int i = 1; i <= count; ++i)
            local.execute(QStringLiteral("INSERT INTO Build_File.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, Script, [BY]) "
                                         "VALUES (?, getdate(), 'SCRIPT', '', 'bench', ?, 'bench')"),
                          {QString::number(i), script(i)});
        local.commitTrans();
    }

    DbUpdateEnv env()
    {
        DbUpdateEnv e;
        e.local = &local;
        e.server = &server;
        e.log = [](const QString &) {};
        return e;
    }
};

ListFilters everyPending()
{
    ListFilters f;
    f.top50 = false;
    return f;
}

void BM_ListUpdatesRatio(benchmark::State &state)
{
    Site site;
    // About 2 KB of script text per row, with a TAB on every line as authors write them.
    const QString line = QStringLiteral("UPDATE Build_File.dbo.tbCoRoom SET\tRoomInRate = 950 WHERE RoomID = `W101`\r\n");
    site.addScripts(10000, [&](int i) { return QStringLiteral("-- %1\r\n").arg(i) + line.repeated(2048 / line.size()); });

    UpdateDB job(site.env());
    job.filters = everyPending();
    ListFilters f = everyPending();
    const QString sql = listQuery(0, f, QString());
    double unitNs = 0, baseNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            db::Recordset rs = site.local.openRecordset(sql, db::CursorType::Dynamic);
            qsizetype chars = 0;
            for (; !rs.eof(); rs.moveNext())
                for (int i = 0; i < rs.fieldCount(); ++i)
                    chars += rs.field(i).toString().size();
            benchmark::DoNotOptimize(chars);
        }
        baseNs += double(t.nsecsElapsed());
        t.restart();
        job.ListUpdates(0);
        unitNs += double(t.nsecsElapsed());
        if (job.grid[0].rowCount() != 10000)
            state.SkipWithError("the listing did not list every row");
    }
    state.counters["ratio"] = unitNs / baseNs;
    state.counters["list_ms"] = unitNs / 1e6 / double(state.iterations());
    state.counters["read_ms"] = baseNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_ListUpdatesRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

// The run's work through the bare C API, statements prepared once: for each script mark it
// started, read its row, run its statement, mark it successful and raise dbversion, each in
// its own transaction as the run commits them; then read the store back as the listing does.
void bareRun(const QString &folder, int scripts)
{
    bench::BareSite bare(folder, {"build_file", "patient_data"});
    const auto prepare = [&bare](const char *sql) { return bare.prepare(sql); };
    sqlite3_stmt *started = prepare("UPDATE build_file.DBUpdates SET RunStatus = '1' WHERE Version = ?");
    sqlite3_stmt *load = prepare("SELECT * FROM build_file.DBUpdates WHERE ID = ?");
    sqlite3_stmt *script = prepare("UPDATE build_file.tbBench SET n = n + 1 WHERE id = ?");
    sqlite3_stmt *success = prepare("UPDATE build_file.DBUpdates SET Success = '1' WHERE Version = ?");
    sqlite3_stmt *version = prepare("SELECT dbversion FROM patient_data.tbHospitalInfo");
    sqlite3_stmt *raise = prepare("UPDATE patient_data.tbHospitalInfo SET dbversion = ? WHERE dbversion = ?");
    sqlite3_stmt *listing = prepare("SELECT * FROM build_file.DBUpdates ORDER BY ID");
    const auto step = [](sqlite3_stmt *s) {
        qsizetype bytes = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                bytes += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 1 : 0);
        sqlite3_reset(s);
        benchmark::DoNotOptimize(bytes);
    };
    for (int i = 1; i <= scripts; ++i) {
        const QByteArray v = QByteArray::number(i);
        sqlite3_bind_text(started, 1, v.constData(), int(v.size()), SQLITE_STATIC);
        step(started);
        sqlite3_bind_int(load, 1, i);
        step(load);
        sqlite3_bind_int(script, 1, i);
        step(script);
        sqlite3_bind_text(success, 1, v.constData(), int(v.size()), SQLITE_STATIC);
        step(success);
        sqlite3_step(version);
        const int current = sqlite3_column_int(version, 0);
        sqlite3_reset(version);
        sqlite3_bind_int(raise, 1, i);
        sqlite3_bind_int(raise, 2, current);
        step(raise);
    }
    step(listing);
}

void BM_RunPendingRatio(benchmark::State &state)
{
    constexpr int kScripts = 1000;
    Site site;
    site.local.execute(QStringLiteral("CREATE TABLE Build_File.dbo.tbBench (id int, n int)"));
    site.local.beginTrans();
    for (int i = 1; i <= kScripts; ++i)
        site.local.execute(QStringLiteral("INSERT INTO Build_File.dbo.tbBench VALUES (%1, 0)").arg(i));
    site.local.commitTrans();
    const auto statement = [](int i) { return QStringLiteral("UPDATE Build_File.dbo.tbBench SET n = n + 1 WHERE id = %1").arg(i); };
    site.addScripts(kScripts, [&](int i) { return statement(i) + QStringLiteral("\r\nGO\r\n"); });

    double unitNs = 0, baseNs = 0, bareNs = 0;
    const auto reset = [&site] {
        site.local.execute(QStringLiteral("UPDATE Build_File.dbo.DBUpdates SET RunStatus = NULL, Success = NULL"));
        site.local.execute(QStringLiteral("UPDATE PATIENT_DATA.dbo.tbHospitalInfo SET dbversion = 0"));
    };
    for (auto _ : state) {
        reset();
        UpdateDB job(site.env());
        job.filters = everyPending();
        job.ListUpdates(0);

        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= kScripts; ++i)
            site.local.execute(statement(i));
        baseNs += double(t.nsecsElapsed());
        t.restart();
        job.RunPendingUpdates();
        unitNs += double(t.nsecsElapsed());
        if (job.scriptsFailed() != 0 || site.local.scalar(QStringLiteral("SELECT dbversion FROM PATIENT_DATA.dbo.tbHospitalInfo")).toInt() != kScripts)
            state.SkipWithError("the run did not apply every script");

        reset();
        t.restart();
        bareRun(site.dir.path(), kScripts);
        bareNs += double(t.nsecsElapsed());
        if (site.local.scalar(QStringLiteral("SELECT dbversion FROM PATIENT_DATA.dbo.tbHospitalInfo")).toInt() != kScripts)
            state.SkipWithError("the bare run did not raise dbversion");
    }
    state.counters["ratio"] = unitNs / baseNs;
    state.counters["ratio_bare"] = unitNs / bareNs;
    state.counters["bare_ms"] = bareNs / 1e6 / double(state.iterations());
    state.counters["run_ms"] = unitNs / 1e6 / double(state.iterations());
    state.counters["direct_ms"] = baseNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_RunPendingRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
