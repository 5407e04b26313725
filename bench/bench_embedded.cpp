// The embedded engine's T-SQL adapter against the bare SQLite C API:
//  - the rewrite cost of typical statements (and the cost of SQLite preparing the result);
//  - a statement sent again with other values written into it (target < 1.2);
//  - a 20-row bill-totals feed sent as the bill updater sends it: the feed query, per row a
//    transaction that moves the watermark (reading @@ROWCOUNT in the same batch), reads the
//    patient's totals and writes them back, all with parameters (target < 1.2).
// BM_*Ratio report the adapter's time over the bare time as the counter "ratio".
// Databases live in /dev/shm when it exists, so that the figures are the engines' own work
// and not the disk's sync time, which both sides pay alike.
#include "BenchSite.h"
#include "db/Connection.h"
#include "db/embedded/SqlFunctions.h"
#include "db/embedded/StatementSplitter.h"
#include "db/embedded/StoredTypes.h"
#include "db/embedded/TSqlRewriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace db::embedded;

namespace {

const char *const kStatements[] = {
    "SELECT top 20 SequenceNumber,IDNum,DRCR,Amount,RevenueID FROM Billing..tbBillDailyBill  WITH (NOLOCK) WHERE 1=1 "
    "  AND SequenceNumber > (SELECT TOP 1 Last_tbBillDailyBill_SequenceNum FROM PATIENT_DATA..tbHospitalInfo)   ORDER BY SequenceNumber ASC",
    "UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum =  '1234'  WHERE HOSPITALID='1'  ",
    "UPDATE P2 set BILL_Hospital=0,BILL_Pharma=0 FROM Patient_Data..tbpatient2       AS P2  INNER JOIN Patient_Data..tbpatient2  AS P1 "
    " ON P1.IDNUM = P2.IDNUM  where P1.BILL_Pharma >= CONVERT(int,'0')",
    "select Company + ', ' + HospitalID as Name from [Patient_DATA].[dbo].[tbHospitalInfo] WITH (NOLOCK) where HospitalID='1'",
};

// Enough bills that the per-row statements (which carry their values as literals, as the
// program writes them) are new text most of the time, as in a running updater.
constexpr int kBills = 4000;

// The two databases of the feed, made through the adapter, with `rows` bill rows.
void makeSite(const QString &folder, int rows)
{
    db::Connection c;
    c.open(QStringLiteral("Server=embedded:%1;database=master").arg(folder));
    c.execute(QStringLiteral("CREATE DATABASE Billing CREATE DATABASE Patient_DATA"));
    c.execute(QStringLiteral("CREATE TABLE Billing..tbBillDailyBill (SequenceNumber bigint IDENTITY (1, 1) NOT NULL, "
                             "IDNum varchar(20), DRCR varchar(1), Amount money, RevenueID varchar(10))"));
    c.execute(QStringLiteral("CREATE TABLE PATIENT_DATA..tbPatient2 (IDNum varchar(20) PRIMARY KEY, BILL_Hospital money, BILL_Pharma money)"));
    c.execute(QStringLiteral("CREATE TABLE PATIENT_DATA..tbHospitalInfo (HospitalID varchar(10), Company varchar(50), "
                             "Last_tbBillDailyBill_SequenceNum bigint)"));
    c.execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbHospitalInfo VALUES ('1', 'Norvix General', 0)"));
    c.beginTrans();
    for (int i = 0; i < 50; ++i)
        c.execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient2 VALUES (?, 0, 0)"), {QStringLiteral("P%1").arg(i)});
    for (int i = 0; i < rows; ++i)
        c.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DRCR, Amount, RevenueID) VALUES (?, 'D', ?, 'RA')"),
                  {QStringLiteral("P%1").arg(i % 50), 10.25});
    c.commitTrans();
}

struct AdapterFeed {
    QTemporaryDir dir{bench::scratchTemplate()};
    db::Connection conn;
    AdapterFeed()
    {
        makeSite(dir.path(), kBills);
        conn.open(QStringLiteral("Server=embedded:%1;database=Patient_DATA").arg(dir.path()));
    }
    void run()
    {
        const db::ResultSet feed = conn.query(QString::fromUtf8(kStatements[0]));
        if (feed.rows.size() < 20)
            conn.execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = 0"));
        for (const db::Row &row : feed.rows) {
            const QVariant seq = row.at(0), id = row.at(1);
            const double amount = row.at(3).toDouble();
            db::Transaction t(conn);
            const QVariant moved = conn.scalar(
                QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = ? WHERE HOSPITALID='1' "
                               "AND Last_tbBillDailyBill_SequenceNum < ?; SELECT @@ROWCOUNT"),
                {seq, seq});
            if (moved.toLongLong() == 1) {
                const db::ResultSet p = conn.query(
                    QStringLiteral("SELECT BILL_Hospital,BILL_Pharma FROM PATIENT_DATA..tbPatient2 WHERE IDNum=?"), {id});
                if (!p.rows.isEmpty())
                    conn.execute(QStringLiteral("UPDATE PATIENT_DATA..tbPatient2 SET BILL_Hospital=?,BILL_Pharma=? WHERE IDNum=?"),
                                 {p.rows.first().at(0).toDouble() + amount, p.rows.first().at(1), id});
            }
            t.commit();
        }
    }
};

// The folder of a new feed site, for a member initializer.
QString feedSiteIn(const QTemporaryDir &dir)
{
    makeSite(dir.path(), kBills);
    return dir.path();
}

struct BareFeed {
    QTemporaryDir dir{bench::scratchTemplate()};
    bench::BareSite site{feedSiteIn(dir), {"billing", "patient_data"}};
    sqlite3 *db = site.db();
    sqlite3_stmt *feed = site.prepare(
        "SELECT SequenceNumber, IDNum, DRCR, Amount, RevenueID FROM billing.tbBillDailyBill WHERE 1=1 AND "
        "SequenceNumber > (SELECT Last_tbBillDailyBill_SequenceNum FROM patient_data.tbHospitalInfo LIMIT 1) "
        "ORDER BY SequenceNumber ASC LIMIT 20");
    sqlite3_stmt *select = site.prepare("SELECT BILL_Hospital, BILL_Pharma FROM patient_data.tbPatient2 WHERE IDNum = ?");
    sqlite3_stmt *update = site.prepare("UPDATE patient_data.tbPatient2 SET BILL_Hospital = ?1, BILL_Pharma = ?2 WHERE IDNum = ?3");
    sqlite3_stmt *mark = site.prepare("UPDATE patient_data.tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = ?1 "
                                      "WHERE HospitalID = '1' AND Last_tbBillDailyBill_SequenceNum < ?1");
    sqlite3_stmt *reset = site.prepare("UPDATE patient_data.tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = 0");
    sqlite3_stmt *begin = site.prepare("BEGIN");
    sqlite3_stmt *commit = site.prepare("COMMIT");
    static void step(sqlite3_stmt *s)
    {
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    void run()
    {
        struct Bill { qint64 seq; QString id; double amount; };
        QVector<Bill> bills;
        while (sqlite3_step(feed) == SQLITE_ROW)
            bills.append({sqlite3_column_int64(feed, 0),
                          QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(feed, 1))),
                          sqlite3_column_double(feed, 3)});
        sqlite3_reset(feed);
        if (bills.size() < 20)
            step(reset);
        for (const Bill &b : bills) {
            step(begin);
            sqlite3_bind_int64(mark, 1, b.seq);
            step(mark);
            if (sqlite3_changes(db) == 1) {
                const QByteArray id = b.id.toUtf8();
                sqlite3_bind_text(select, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(select) == SQLITE_ROW) {
                    const double total = sqlite3_column_double(select, 0) + b.amount;
                    const double pharma = sqlite3_column_double(select, 1);
                    sqlite3_reset(select);
                    sqlite3_bind_double(update, 1, total);
                    sqlite3_bind_double(update, 2, pharma);
                    sqlite3_bind_text(update, 3, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                    step(update);
                } else {
                    sqlite3_reset(select);
                }
            }
            step(commit);
        }
    }
};

// Stand-in for the engine when only the rewrite is measured; like the engine, it knows a
// table's columns once read.
class FixedContext : public RewriteContext {
public:
    FixedContext()
    {
        for (const char *c : {"IDNum:varchar(20)", "Company:varchar(50)", "HospitalID:varchar(10)", "BILL_Pharma:money"}) {
            const QStringList nameType = QString::fromLatin1(c).split(QLatin1Char(':'));
            ColumnInfo info;
            info.name = nameType.at(0);
            info.type = nameType.at(1);
            m_columns.append(info);
        }
    }
    QString defaultSchema() const override { return QStringLiteral("patient_data"); }
    QString attach(const QString &db) override { return db.toLower(); }
    QVector<ColumnInfo> columns(const QString &, const QString &) override { return m_columns; }

private:
    QVector<ColumnInfo> m_columns;
};

QString rewriteOnce(FixedContext &ctx, const QString &sql)
{
    TSqlRewriter rw(ctx);
    return rw.rewrite(splitStatements(tokenize(sql)).first()).sql.value(0);
}

void BM_Rewrite(benchmark::State &state)
{
    FixedContext ctx;
    const QString sql = QString::fromUtf8(kStatements[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(rewriteOnce(ctx, sql));
    state.SetLabel(sql.left(40).toStdString());
}
BENCHMARK(BM_Rewrite)->DenseRange(0, int(std::size(kStatements)) - 1);

// Rewrite cost over the cost of SQLite preparing the rewritten text (what any SQLite user pays).
void BM_RewriteVsPrepareRatio(benchmark::State &state)
{
    FixedContext ctx;
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    for (const char *s : {"billing", "patient_data"})
        sqlite3_exec(db, QByteArray("ATTACH ':memory:' AS ").append(s).constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE billing.tbBillDailyBill (SequenceNumber INTEGER PRIMARY KEY, IDNum, DRCR, Amount, RevenueID);"
                     "CREATE TABLE patient_data.tbHospitalInfo (HospitalID, Company, Last_tbBillDailyBill_SequenceNum);"
                     "CREATE TABLE patient_data.tbpatient2 (IDNUM, BILL_Hospital, BILL_Pharma);",
                 nullptr, nullptr, nullptr);
    registerFunctions(db);
    // The rewritten text converts typed values through the engine's own functions.
    registerStoredTypeFunctions(db);
    double rewriteNs = 0, prepareNs = 0;
    for (auto _ : state) {
        for (const char *s : kStatements) {
            const QString sql = QString::fromUtf8(s);
            const int n = 2000;
            QElapsedTimer t;
            t.start();
            QString out;
            for (int i = 0; i < n; ++i)
                out = rewriteOnce(ctx, sql);
            rewriteNs += double(t.nsecsElapsed()) / n;
            const QByteArray utf8 = out.toUtf8();
            t.restart();
            for (int i = 0; i < n; ++i) {
                sqlite3_stmt *st = nullptr;
                if (sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr) != SQLITE_OK)
                    state.SkipWithError(sqlite3_errmsg(db));
                sqlite3_finalize(st);
            }
            prepareNs += double(t.nsecsElapsed()) / n;
        }
    }
    sqlite3_close(db);
    state.counters["rewrite_us_per_stmt"] = rewriteNs / double(std::size(kStatements)) / 1000.0 / double(state.iterations());
    state.counters["prepare_us_per_stmt"] = prepareNs / double(std::size(kStatements)) / 1000.0 / double(state.iterations());
    state.counters["ratio"] = rewriteNs / prepareNs;
}
BENCHMARK(BM_RewriteVsPrepareRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// A statement the program sends again and again with other values written into it: the
// adapter finds its rewrite and prepared statement again, the bare side prepares the
// rewritten text with the values in it (what a program writing its values pays on SQLite).
// Both run it; the counter "ratio" is adapter over bare (target < 1.2).
void BM_RepeatedStatementRatio(benchmark::State &state)
{
    AdapterFeed adapter;
    BareFeed bare;
    db::Connection &conn = adapter.conn;
    FixedContext ctx;
    const QString templates[] = {
        QString::fromUtf8(kStatements[0]),
        QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum =  '%1'  WHERE HOSPITALID='1'  "),
        QStringLiteral("SELECT BILL_Hospital,BILL_Pharma FROM PATIENT_DATA..tbPatient2 WHERE IDNum='P%1' "),
        QString::fromUtf8(kStatements[3]),
    };
    const int n = 400;
    // The texts of a run, each with its own value, made before the clocks start.
    QVector<QString> texts;
    QVector<QByteArray> rewritten;
    for (int i = 0; i < n; ++i)
        for (const QString &t : templates) {
            texts.append(t.contains(QLatin1String("%1")) ? t.arg(i % 50) : t);
            rewritten.append(rewriteOnce(ctx, texts.last()).toUtf8());
        }
    double adapterNs = 0, bareNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (const QString &sql : std::as_const(texts))
            benchmark::DoNotOptimize(conn.driver()->query(sql, false, {}));
        adapterNs += double(t.nsecsElapsed());
        t.restart();
        for (const QByteArray &sql : std::as_const(rewritten)) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(bare.db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                state.SkipWithError(sqlite3_errmsg(bare.db));
            while (sqlite3_step(st) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_value(st, 0));
            sqlite3_finalize(st);
        }
        bareNs += double(t.nsecsElapsed());
    }
    const double statements = double(texts.size()) * double(state.iterations());
    state.counters["adapter_us_per_stmt"] = adapterNs / 1000.0 / statements;
    state.counters["bare_us_per_stmt"] = bareNs / 1000.0 / statements;
    state.counters["ratio"] = adapterNs / bareNs;
}
BENCHMARK(BM_RepeatedStatementRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FeedAdapter(benchmark::State &state)
{
    AdapterFeed f;
    for (auto _ : state)
        f.run();
}
BENCHMARK(BM_FeedAdapter)->Unit(benchmark::kMicrosecond);

void BM_FeedBareSqlite(benchmark::State &state)
{
    BareFeed f;
    for (auto _ : state)
        f.run();
}
BENCHMARK(BM_FeedBareSqlite)->Unit(benchmark::kMicrosecond);

void BM_FeedRatio(benchmark::State &state)
{
    AdapterFeed a;
    BareFeed b;
    a.run();   // warm both caches the way a running updater has them
    b.run();
    double adapterNs = 0, bareNs = 0;
    for (auto _ : state) {
        // Alternating the two sides run by run keeps a busy neighbour on this machine from
        // landing on one side only.
        QElapsedTimer t;
        const int n = 100;
        for (int i = 0; i < n; ++i) {
            t.start();
            a.run();
            adapterNs += double(t.nsecsElapsed()) / n;
            t.start();
            b.run();
            bareNs += double(t.nsecsElapsed()) / n;
        }
    }
    state.counters["adapter_us"] = adapterNs / 1000.0 / double(state.iterations());
    state.counters["bare_us"] = bareNs / 1000.0 / double(state.iterations());
    state.counters["ratio"] = adapterNs / bareNs;
}
BENCHMARK(BM_FeedRatio)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
