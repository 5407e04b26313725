// The cancelled-transactions report:
//  - BM_CancelledGridRatio: the grid of 1 000 cancelled payments with three items each
//    (laboratory, X-ray, ultrasound: eight look-ups a row) over running the same queries
//    through the database layer alone (target < 1.5: the grid must not be the cost);
//  - BM_GridPdfScaling: the printed report of that grid as a PDF at 2 000 rows over 1 000
//    rows (target < 2.2: linear).
// Both report the counter "ratio", of the process's CPU time (the machine's other work does
// not count).
#include "admin/AuditTableModel.h"
#include "admin/CancelledTrans.h"
#include "admin/GridReport.h"
#include "admin/ReportOutput.h"
#include "db/Connection.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// Each payment i creates one master row, two laboratory rows, two assessments, one X-ray request
// and one ultrasound request. BM_CancelledGridRatio requires the model to hold exactly this many
// rows.
constexpr int Payments = 1000;

// CPU time of this process, in nanoseconds.
class CpuTimer {
public:
    CpuTimer() { restart(); }
    void restart() { m_start = now(); }
    double nsecsElapsed() const { return now() - m_start; }
private:
    // CLOCK_PROCESS_CPUTIME_ID counts the CPU time of every thread of this process and not wall
    // time, so waits and other processes are left out. For example, 2 s and 5 ns becomes 2e9 + 5.
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
    }
    double m_start = 0;
};

// The benchmark owns one site in a temporary folder and holds one open connection to it. Both
// benchmarks read through this same connection.
struct Site {
    QTemporaryDir dir;
    db::Connection c;

    Site()
    {
        // Each catalogue that the tables below name (Billing, Laboratory, Radiology, Password)
        // gets an empty file of its lower-case name before the connection opens.
        for (const char *name : {"billing", "laboratory", "radiology", "password"})
            QFile(dir.path() + u'/' + QLatin1String(name) + QStringLiteral(".sqlite")).open(QIODevice::WriteOnly);
        // The Server part points the program's connection at the temporary folder, and Billing is
        // its default database.
        c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Billing").arg(dir.path()));
        for (const char *sql : {
                 "CREATE TABLE Billing.dbo.tbCashORMaster (ORNumber varchar(20), IDNum varchar(20), TransDate datetime, RevenueID varchar(5), "
                 "Amount money, PaymentFor varchar(250), Particulars varchar(250), Status varchar(1), CancelDate datetime, "
                 "CancelledBy varchar(20), EncoderID varchar(20), UserID varchar(20), Host_Name varchar(50))",
                 "CREATE TABLE Billing.dbo.tbCashAssessment (ORNumber varchar(20), RefNum varchar(30))",
                 "CREATE TABLE Laboratory.dbo.tbLabMaster (RequestNum varchar(20), RefNum varchar(30), RequestStatus varchar(1))",
                 "CREATE TABLE Radiology.dbo.tbXRRequest (RequestNum varchar(20), RefNum varchar(30), SWFIN varchar(1))",
                 "CREATE TABLE Radiology.dbo.tbULRequest (RequestNum varchar(20), RefNum varchar(30), SWFIN varchar(1))",
                 "CREATE TABLE Password.dbo.tbPasswordMaster (EmployeeID varchar(20), LastName varchar(50), FirstName varchar(50))",
                 // Indexes a site has on its reference numbers.
                 "CREATE INDEX lab_ref ON Laboratory.dbo.tbLabMaster (RefNum)",
                 "CREATE INDEX ass_ref ON Billing.dbo.tbCashAssessment (RefNum)",
                 "CREATE INDEX xr_ref ON Radiology.dbo.tbXRRequest (RefNum)",
                 "CREATE INDEX ul_ref ON Radiology.dbo.tbULRequest (RefNum)",
                 "CREATE INDEX emp ON Password.dbo.tbPasswordMaster (EmployeeID)"})
            c.execute(QString::fromLatin1(sql));
        // All inserts share a single transaction, so loading the site costs one commit and not one
        // per statement.
        c.beginTrans();
        // There are 50 employees with IDs 100 to 149. The cashier fields below use 100 + k % 50,
        // so every ID they name exists.
        for (int e = 0; e < 50; ++e)
            c.execute(QStringLiteral("INSERT INTO Password.dbo.tbPasswordMaster VALUES (?, ?, 'Staff')"),
                      {QString::number(100 + e), QStringLiteral("Employee%1").arg(e)});
        // Payment i is taken at 08:00 on 1 Nov 2026 plus i half-hours. For i = 999 that is 499.5
        // hours later, 22 Nov at 03:30, which is inside the 11/01 to 12/31 range used below.
        const QDateTime start(QDate(2026, 11, 1), QTime(8, 0));
        for (int i = 0; i < Payments; ++i) {
            // This is a six-digit zero-padded counter: i = 42 gives "000042", so the OR number is
            // OR000042.
            const QString n = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            const QString orNumber = QStringLiteral("OR") + n;
            const QDateTime when = start.addSecs(i * 1800);
            // PaymentFor holds "LB…;XR…;US…", the three reference numbers that sameQueries splits
            // on ';'. The cancel date is ten minutes after the payment. CancelledBy, EncoderID and
            // UserID are three consecutive employees.
            c.execute(QStringLiteral("INSERT INTO Billing.dbo.tbCashORMaster VALUES (?, 'OP1', ?, 'LB', 2020, ?, "
                                     "'Laboratory, X-ray, Ultrasound', 'C', ?, ?, ?, ?, 'CASHIER-01')"),
                      {orNumber, when, QStringLiteral("LB%1;XR%1;US%1").arg(n), when.addSecs(600),
                       QString::number(100 + i % 50), QString::number(100 + (i + 1) % 50), QString::number(100 + (i + 2) % 50)});
            // Each laboratory reference has two requests, one with status W and one with status R,
            // so that look-up returns two rows.
            c.execute(QStringLiteral("INSERT INTO Laboratory.dbo.tbLabMaster VALUES (?, ?, 'W'), (?, ?, 'R')"),
                      {QStringLiteral("L1") + n, QStringLiteral("LB") + n, QStringLiteral("L2") + n, QStringLiteral("LB") + n});
            // X-ray and ultrasound references map back to the OR number through tbCashAssessment.
            // The radiology requests below are keyed by that OR number, so each radiology item
            // takes two look-ups.
            c.execute(QStringLiteral("INSERT INTO Billing.dbo.tbCashAssessment VALUES (?, ?), (?, ?)"),
                      {orNumber, QStringLiteral("XR") + n, orNumber, QStringLiteral("US") + n});
            c.execute(QStringLiteral("INSERT INTO Radiology.dbo.tbXRRequest VALUES (?, ?, 'Y')"), {QStringLiteral("XQ") + n, orNumber});
            c.execute(QStringLiteral("INSERT INTO Radiology.dbo.tbULRequest VALUES (?, ?, 'N')"), {QStringLiteral("UQ") + n, orNumber});
        }
        c.commitTrans();
    }
};

// The statements the grid runs, in its order, with nothing done with the answers but reading them.
qsizetype sameQueries(db::Connection &c, const AuditQuery &q)
{
    // This is the total number of characters read. It is returned and passed to DoNotOptimize so
    // the reading cannot be dropped.
    qsizetype fields = 0;
    // Every field is turned into a string, as a displayed grid would need. The result set is
    // returned so that the chained look-ups can use it.
    const auto read = [&fields](const db::ResultSet &rs) {
        for (const db::Row &r : rs.rows)
            for (const QVariant &v : r)
                fields += v.toString().size();
        return rs;
    };
    const QString emp = QStringLiteral("select LastName + ', ' + firstname as EmpName from password..tbpasswordmaster WITH (NOLOCK) where employeeid=?");
    const QString ass = QStringLiteral("SELECT [ORNumber] FROM [Billing].[dbo].[tbCashAssessment]  WITH(NOLOCK) where REFNUM = ?");
    // Each row then gets 3 employee look-ups, 1 laboratory look-up, 2 assessments and 2 radiology
    // requests. That makes the eight look-ups per row that the grid is compared against.
    const db::ResultSet main = read(c.query(q.sql, q.params));
    for (const db::Row &r : main.rows) {
        // Columns of "idnum,CancelledBy,*": PaymentFor is the 8th of the table, the employees the 12th to 14th.
        for (int col : {11, 12, 13})
            read(c.query(emp, {r.at(col)}));
        const QStringList items = r.at(7).toString().split(u';');
        read(c.query(QStringLiteral("SELECT [RequestNum],[RequestStatus] FROM [Laboratory].[dbo].[tbLABMaster]  WITH(NOLOCK) where REFNUM = ? order by RequestNum"),
                     {items.at(0)}));
        const db::ResultSet xr = read(c.query(ass, {items.at(1)}));
        // Site writes exactly one assessment for each XR and US reference, so the first row of
        // each assessment look-up exists.
        read(c.query(QStringLiteral("  SELECT SWFIN,RequestNum FROM [Radiology].[dbo].[tbXRRequest]  WITH(NOLOCK) where REFNUM = ?"), {xr.rows.at(0).at(0)}));
        const db::ResultSet us = read(c.query(ass, {items.at(2)}));
        read(c.query(QStringLiteral("  SELECT SWFIN,RequestNum FROM [Radiology].[dbo].[tbULRequest]  WITH(NOLOCK) where REFNUM = ?"), {us.rows.at(0).at(0)}));
    }
    return fields;
}

// Each iteration first times the bare statements and then times the grid build plus model fill,
// both on the same connection with the same data.
void BM_CancelledGridRatio(benchmark::State &state)
{
    Site site;
    const CancelledTransOptions range{QStringLiteral("11/01/2026"), QStringLiteral("12/31/2026")};
    QString error;
    // This is the same main statement and parameters that the grid builds for this date range, so
    // both sides start from identical rows.
    const AuditQuery q = *cancelledTransQuery(range, &error);
    double unitNs = 0, baseNs = 0;
    for (auto _ : state) {
        CpuTimer t;
        benchmark::DoNotOptimize(sameQueries(site.c, q));
        baseNs += double(t.nsecsElapsed());
        t.restart();
        AuditTable table;
        const AuditBuildResult r = buildCancelledTrans(site.c, range, table);
        AuditTableModel model;
        model.setTable(std::move(table));
        unitNs += double(t.nsecsElapsed());
        // The run counts only if the model has all 1 000 rows and column 10 of the first row has
        // text.
        if (!r.ok() || model.rowCount() != Payments || model.data(model.index(0, 10), Qt::DisplayRole).toString().isEmpty())
            state.SkipWithError(qPrintable(QStringLiteral("the grid is not complete: ") + r.error));
    }
    // This is a ratio of totals over the three iterations, not a mean of per-iteration ratios.
    state.counters["ratio"] = unitNs / baseNs;
    state.counters["grid_ms"] = unitNs / 1e6 / double(state.iterations());
    state.counters["queries_ms"] = baseNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_CancelledGridRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

// The model is filled before the timer starts, so only opening the output and rendering the report
// count. A failed print returns -1 for the caller to check.
double pdfNs(const AuditTable &table, const QString &path)
{
    AuditTableModel model;
    model.setTable(table);
    CpuTimer t;
    PdfReportOutput out(path);
    QString error;
    const bool ok = out.print(QStringLiteral("Cancelled Trans"), [&](QPagedPaintDevice &device, QString *err) {
        return renderGridReport(device, model, {QStringLiteral("Cancelled Trans"), QString(), QDateTime::currentDateTime()}, err) > 0;
    }, &error);
    const double ns = double(t.nsecsElapsed());
    return ok ? ns : -1;
}

void BM_GridPdfScaling(benchmark::State &state)
{
    Site site;
    AuditTable thousand;
    // The grid is built once, outside any timing, with default options. Its result is not checked
    // here.
    buildCancelledTrans(site.c, {}, thousand);
    // Appending a copy of the rows gives 2 000 rows with the same content, so only the row count
    // differs between the two PDFs.
    AuditTable twoThousand = thousand;
    twoThousand.rows += thousand.rows;
    // Both sizes overwrite the same file in the site folder.
    const QString pdf = site.dir.path() + QStringLiteral("/report.pdf");
    double oneNs = 0, twoNs = 0;
    for (auto _ : state) {
        const double one = pdfNs(thousand, pdf);
        const double two = pdfNs(twoThousand, pdf);
        if (one < 0 || two < 0)
            state.SkipWithError("the PDF was not written");
        oneNs += one;
        twoNs += two;
    }
    // If rendering scales linearly with rows, this comes out near 2.
    state.counters["ratio"] = twoNs / oneNs;
    state.counters["pdf1000_ms"] = oneNs / 1e6 / double(state.iterations());
    state.counters["pdf2000_ms"] = twoNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_GridPdfScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The report's fonts need a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any benchmark renders a report.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An unknown command-line argument ends the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
