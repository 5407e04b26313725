// The Patient_Files image copy: 20 000 image rows copied by the maintenance job's timer
// steps (2 000 rows of the table a step, each step a separate INSERT ... SELECT that skips
// the IDs already copied, with the row counts and progress around it) over one
// INSERT ... SELECT of the same rows. Reports the counter "ratio". Databases live in
// /dev/shm when it exists.
#include "BenchSite.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "dbupdate/PatientFiles.h"
#include "dbupdate/SchemaStatements.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 20000;

// Both databases' tables are built from this one column list, so the SELECT INTO in emptyTargets
// gives each target the source's shape; ID is an identity column, which is why the baseline turns
// IDENTITY_INSERT on to copy its values.
const QString kColumns = QStringLiteral("ID bigint IDENTITY (1, 1) NOT NULL, IDNum varchar(20) NULL, HospNum varchar(20) NULL, "
                                        "ImageDate datetime NULL, Description varchar(100) NULL, Picture image NULL");

// Owns the scratch folder and the one connection used for both the timed copies and the row-count
// check.
struct Site {
    QTemporaryDir dir{bench::scratchTemplate()};
    db::Connection c;

    Site()
    {
        // An empty .sqlite file is made for each database name before the connection opens, and
        // the connection's embedded server is given this folder.
        for (const char *name : {"patient_data", "patient_files"}) {
            QFile f(dir.path() + u'/' + QLatin1String(name) + QStringLiteral(".sqlite"));
            f.open(QIODevice::WriteOnly);
        }
        c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Patient_DATA").arg(dir.path()));
        // Every table PatientFilesCopy lists is created in Patient_DATA, but only tbPatientImage
        // gets rows.
        for (const char *table : PatientFilesCopy::Tables)
            c.execute(QStringLiteral("CREATE TABLE Patient_DATA.dbo.%1 (%2)").arg(QLatin1String(table), kColumns));
        // One transaction around all kRows inserts, so they are committed once rather than row by
        // row.
        c.beginTrans();
        // A small picture, as scanned thumbnails are.
        const QByteArray picture(512, '\x5a');
        // Example: i = 1 gives IDNum "2600001" and HospNum "H000001"; IDNums repeat every 900 rows
        // and HospNums every 1 200.
        for (int i = 1; i <= kRows; ++i)
            c.execute(QStringLiteral("INSERT INTO Patient_DATA.dbo.tbPatientImage (IDNum, HospNum, ImageDate, Description, Picture) "
                                     "VALUES (?, ?, getdate(), ?, ?)"),
                      {QString::number(2600000 + i % 900), QStringLiteral("H%1").arg(i % 1200, 6, 10, QLatin1Char('0')),
                       QStringLiteral("Scanned page %1").arg(i), picture});
        c.commitTrans();
    }

    // Leaves each target table in Patient_Files present but empty: WHERE 1=2 matches no row, so
    // SELECT INTO copies only the columns.
    void emptyTargets()
    {
        for (const char *table : PatientFilesCopy::Tables) {
            try {
                c.execute(QStringLiteral("DROP TABLE Patient_Files.dbo.%1").arg(QLatin1String(table)));
            } catch (const db::DbError &) {
                // the first run finds none
            }
            c.execute(QStringLiteral("SELECT * INTO Patient_Files.dbo.%1 FROM Patient_DATA.dbo.%1 WHERE 1=2").arg(QLatin1String(table)));
        }
    }
};

void BM_ImageCopyRatio(benchmark::State &state)
{
    Site site;
    DbUpdateEnv env;
    env.local = &site.c;
    env.log = [](const QString &) {};
    SchemaStatements statements(env, {});
    const QString columns = QStringLiteral("ID,IDNum,HospNum,ImageDate,Description,Picture");
    double unitNs = 0, baseNs = 0;
    int steps = 0;
    for (auto _ : state) {
        site.emptyTargets();
        QElapsedTimer t;
        t.start();
        // IDENTITY_INSERT ON lets the explicit ID values go into the identity column, so the
        // copied rows keep their source IDs.
        site.c.execute(QStringLiteral("SET IDENTITY_INSERT Patient_Files..tbPatientImage ON"));
        site.c.execute(QStringLiteral("INSERT INTO Patient_Files..tbPatientImage (%1) SELECT %1 FROM Patient_Data..tbPatientImage").arg(columns));
        site.c.execute(QStringLiteral("SET IDENTITY_INSERT Patient_Files..tbPatientImage OFF"));
        baseNs += double(t.nsecsElapsed());

        site.emptyTargets();
        PatientFilesCopy copy(statements);
        t.restart();
        steps = 0;
        // step() returning true ends the loop, and that last call is not counted, so steps is one
        // less than the number of calls.
        while (!copy.step())
            ++steps;
        unitNs += double(t.nsecsElapsed());
        // A wrong count marks the run as an error, but the loop and the counters below still run.
        if (site.c.scalar(QStringLiteral("SELECT count(*) FROM Patient_Files..tbPatientImage")).toInt() != kRows)
            state.SkipWithError("the copy did not copy every row");
    }
    // A ratio above 1 means the stepped copy is slower, e.g. 300 ms of steps over a 100 ms INSERT
    // ... SELECT gives 3.
    state.counters["ratio"] = unitNs / baseNs;
    state.counters["steps"] = steps;
    state.counters["copy_ms"] = unitNs / 1e6 / double(state.iterations());
    state.counters["insert_select_ms"] = baseNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_ImageCopyRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
