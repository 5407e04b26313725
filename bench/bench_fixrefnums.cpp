// Reference-number repair over a large table:
//  - BM_FixRefNumsRatio: the fix-refnums command (open the shared connection once, read
//    200 000 rows of Radiology..tbOBULRequest in reference order, find the 1 000 admissions
//    that reuse a number, write Update.SQL, print the clashes) over the bare query that
//    reads the same rows through the database layer and touches every field (target < 1.5).
// Reports the counter "ratio". Databases live in /dev/shm when it exists.
#include "BenchSite.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"
#include "dbupdate/FixRefNumsCommand.h"
#include "dbupdate/RefNumRepair.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include "QuietQtMain.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 200000;
constexpr int kClashes = 1000;

void BM_FixRefNumsRatio(benchmark::State &state)
{
    QTemporaryDir dir{bench::scratchTemplate()};
    for (const char *name : {"radiology", "password"}) {
        QFile f(dir.path() + u'/' + QLatin1String(name) + QStringLiteral(".sqlite"));
        f.open(QIODevice::WriteOnly);
    }
    const QString cs = QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=password").arg(dir.path());
    db::Connection conn;
    conn.open(cs);
    conn.execute(QStringLiteral("CREATE TABLE Radiology.dbo.tbOBULRequest (RequestNum varchar(20), RefNum varchar(30), IDNum varchar(20), "
                                "HospNum varchar(20), TransDate datetime, ExamID varchar(10))"));
    // Every number once, and every 199th number again for a second admission a day later.
    conn.beginTrans();
    int row = 0;
    for (int n = 0; row < kRows; ++n) {
        const QString ref = QStringLiteral("OB%1").arg(n, 7, 10, QLatin1Char('0'));
        const int uses = (n % 199 == 0 && n / 199 < kClashes) ? 2 : 1;
        for (int u = 0; u < uses && row < kRows; ++u, ++row)
            conn.execute(QStringLiteral("INSERT INTO Radiology.dbo.tbOBULRequest VALUES (?, ?, ?, ?, ?, 'US002')"),
                         {QStringLiteral("RQ%1").arg(row), ref, QStringLiteral("26%1").arg(n % 5000 + u * 7, 5, 10, QLatin1Char('0')),
                          QStringLiteral("H%1").arg(n % 5000), QStringLiteral("2026-12-%1 10:00:00").arg(1 + u, 2, 10, QLatin1Char('0'))});
    }
    conn.commitTrans();

    platform::setProgramFolder(dir.path());
    shared::resetSharedStateForTests();
    SaveDBServer(cs);
    const QString table = QStringLiteral("[RADIOLOGY].[dbo].[tbOBULRequest]");
    const QString sql = refnums::checkQuery(table);
    const QStringList args{QStringLiteral("--table"), table};

    double unitNs = 0, baseNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            const db::ResultSet rs = conn.query(sql);
            qsizetype fields = 0;
            for (const db::Row &r : rs.rows)
                for (const QVariant &v : r)
                    fields += v.isNull() ? 0 : 1;
            benchmark::DoNotOptimize(fields);
        }
        baseNs += double(t.nsecsElapsed());
        t.restart();
        QString out, err;
        QTextStream o(&out), e(&err);
        const int rc = runFixRefNumsCommand(args, o, e);
        o.flush();
        unitNs += double(t.nsecsElapsed());
        if (rc != 0 || !out.contains(QStringLiteral("%1 clash(es)").arg(kClashes)))
            state.SkipWithError("fix-refnums did not report every clash");
    }
    state.counters["ratio"] = unitNs / baseNs;
    state.counters["fix_ms"] = unitNs / 1e6 / double(state.iterations());
    state.counters["read_ms"] = baseNs / 1e6 / double(state.iterations());
    shared::resetSharedStateForTests();
    platform::setProgramFolder(QString());
}
BENCHMARK(BM_FixRefNumsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return runQuietQtBenchmarks(argc, argv); }
