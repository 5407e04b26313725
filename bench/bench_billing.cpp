// The two billing passes against the same statements run through the bare SQLite C API, one
// transaction per row, on the same files. Each benchmark reports the pass's own time and,
// as counters, the bare time and their ratio.
//
// The sites live in /dev/shm when it exists (BENCH_BILLING_DIR chooses another folder): on a
// disk every commit waits for its fsync, which both sides pay alike and which would hide the
// cost of the layers above SQLite that this measures.

#include "../tests/billing/BillingFixture.h"
#include "BenchSite.h"

#include "billing/CreditLine.h"
#include "billing/FeedPass.h"
#include "billing/RoomCharge.h"
#include "config/SharedConnection.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>

namespace {

// The feed template holds FeedRows daily-bill rows spread over FeedPatients patients. The room
// template admits RoomPatients patients.
constexpr int FeedRows = 100000;
constexpr int FeedPatients = 1000;
constexpr int RoomPatients = 5000;
// This fixed moment is used as "now" on both sides of the room-charge comparison: through the
// settable clock for the program and directly in bareRoomCharge.
const QDateTime Now(QDate(2024, 12, 10), QTime(12, 0));

// A fresh copy of a site for each run: the passes change it.
struct SiteCopy {
    // The copy is made in the scratch folder, which is /dev/shm when it is writable, unless
    // BENCH_BILLING_DIR is set.
    QTemporaryDir dir{bench::scratchTemplate("BENCH_BILLING_DIR")};
    QString folder() const { return dir.filePath(QStringLiteral("db")); }
    explicit SiteCopy(const QString &from)
    {
        QDir().mkpath(folder());
        // QDir::Hidden is needed so dot-files such as .norvix-main.sqlite, which BareSite opens,
        // are copied too.
        for (const QString &f : QDir(from).entryList(QDir::Files | QDir::Hidden))
            QFile::copy(from + u'/' + f, folder() + u'/' + f);
    }
};

QString feedTemplate(QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("db"));
    db::Connection c;
    c.open(billingtest::createSite(folder));
    // A fixed seed of 7 makes every run build the same rows.
    QRandomGenerator random(7);
    c.beginTrans();
    for (int i = 0; i < FeedPatients; ++i)
        c.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient2 (IDNum, CreditLine) VALUES (?, ?)"),
                  {QStringLiteral("P%1").arg(i), i % 4 == 0 ? 20000 : 0});
    // These are the DrCr and RevenueID pairs, each drawn with probability one in six. They cover
    // all five targets that bareFeed maps them to.
    static const char *const kinds[][2] = {{"D", "LB"}, {"D", "RA"}, {"C", "PY"}, {"P", "MD"}, {"P", "SC"}, {"P", "AN"}};
    for (int r = 0; r < FeedRows; ++r) {
        const auto &k = kinds[random.bounded(6)];
        c.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("P%1").arg(random.bounded(FeedPatients)), QLatin1String(k[0]), QLatin1String(k[1]),
                   double(1 + random.bounded(500000)) / 100});
    }
    c.commitTrans();
    return folder;
}

QString roomTemplate(QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("db"));
    db::Connection c;
    c.open(billingtest::createSite(folder));
    c.beginTrans();
    // There are 50 rooms, R0 to R49, with rates from 500 to 990 in steps of 10.
    for (int i = 0; i < 50; ++i)
        c.execute(QStringLiteral("INSERT INTO Build_File..tbCoRoom (RoomID, RoomRate, RevenueID) VALUES (?, ?, 'RB')"),
                  {QStringLiteral("R%1").arg(i), 500 + 10 * i});
    for (int i = 0; i < RoomPatients; ++i)
        c.execute(QStringLiteral("INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, RoomID, [Room-In]) VALUES (?, ?, ?, 0)"),
                  {QStringLiteral("A%1").arg(i), Now.addDays(-1).addSecs(-3 * 3600 - i), QStringLiteral("R%1").arg(i % 50)});
    c.commitTrans();
    return folder;
}

// This mirrors the feed pass with bare SQLite. It reads batches of up to 20 rows past the stored
// watermark, then gives each row its own transaction: it advances the watermark, reads the
// patient's totals, adds the amount to one total, and writes them back.
void bareFeed(const QString &folder)
{
    bench::BareSite b(folder, {"patient_data", "billing", "inventory", "build_file", "station"});
    sqlite3_stmt *batch = b.prepare(
        "SELECT SequenceNumber, IDNum, DrCr, Amount, RevenueID FROM billing.tbBillDailyBill WHERE SequenceNumber > "
        "(SELECT Last_tbBillDailyBill_SequenceNum FROM patient_data.tbHospitalInfo LIMIT 1) ORDER BY SequenceNumber LIMIT 20");
    sqlite3_stmt *stock = b.prepare(
        "SELECT SequenceNumber, IDnum, SummaryCode, RevenueID, Quantity, Amount FROM inventory.tbInvStockCard WHERE SequenceNumber > "
        "(SELECT Last_tbInvStockCard_SequenceNum FROM patient_data.tbHospitalInfo LIMIT 1) ORDER BY SequenceNumber LIMIT 20");
    sqlite3_stmt *begin = b.prepare("BEGIN");
    sqlite3_stmt *commit = b.prepare("COMMIT");
    sqlite3_stmt *advance = b.prepare(
        "UPDATE patient_data.tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum = ?1 WHERE HospitalID = 1 "
        "AND Last_tbBillDailyBill_SequenceNum < ?1");
    sqlite3_stmt *patient = b.prepare(
        "SELECT BILL_Hospital, BILL_Doctor, BILL_Credit, BILL_DoctorPHIC, BILL_DoctorSeniorDisc, BILL_DoctorOther, "
        "BILL_DoctorPayment, BILL_Discount, CreditLine, withpromisorynote, OkeyLab FROM patient_data.tbPatient2 WHERE IDNum = ?");
    QString flagSets;
    // Each flag column returned by flagColumnsToWrite(false, false) is set to parameter 10, the
    // credit-line verdict.
    for (const QString &f : billing::flagColumnsToWrite(false, false))
        flagSets += QStringLiteral(", ") + f + QStringLiteral(" = ?10");
    const QByteArray totals = "UPDATE patient_data.tbPatient2 SET BILL_Hospital = ?1, BILL_Doctor = ?2, BILL_Credit = ?3, "
                              "BILL_DoctorPHIC = ?4, BILL_DoctorSeniorDisc = ?5, BILL_DoctorOther = ?6, BILL_DoctorPayment = ?7, "
                              "BILL_Discount = ?8";
    sqlite3_stmt *update = b.prepare((totals + " WHERE IDNum = ?9").constData());
    sqlite3_stmt *updateFlags = b.prepare((totals + flagSets.toUtf8() + " WHERE IDNum = ?9").constData());
    for (;;) {
        struct Row { qint64 seq; QByteArray id; QByteArray drcr; double amount; QByteArray code; };
        QVector<Row> rows;
        while (sqlite3_step(batch) == SQLITE_ROW)
            rows.append({sqlite3_column_int64(batch, 0), reinterpret_cast<const char *>(sqlite3_column_text(batch, 1)),
                         reinterpret_cast<const char *>(sqlite3_column_text(batch, 2)), sqlite3_column_double(batch, 3),
                         reinterpret_cast<const char *>(sqlite3_column_text(batch, 4))});
        sqlite3_reset(batch);
        // The stock-card batch is run only so the bare side pays for the same read. Its rows are
        // not used.
        bench::BareSite::done(stock);
        // An empty batch means the watermark has passed every row, which ends the catch-up.
        if (rows.isEmpty())
            break;
        for (const Row &r : rows) {
            bench::BareSite::done(begin);
            // The update only applies when the new sequence number is larger, so the watermark
            // never moves back.
            sqlite3_bind_int64(advance, 1, r.seq);
            bench::BareSite::done(advance);
            // SQLITE_STATIC relies on r.id staying alive until the statement is reset, which it
            // does within this loop pass.
            sqlite3_bind_text(patient, 1, r.id.constData(), int(r.id.size()), SQLITE_STATIC);
            if (sqlite3_step(patient) == SQLITE_ROW) {
                // D goes to total 0 (hospital), C to 2 (credit), P with MD to 1 (doctor), P with
                // SC to 7 (discount), and any other P to 5 (doctor other).
                const int target = r.drcr == "D" ? 0 : r.drcr == "C" ? 2 : r.code == "MD" ? 1 : r.code == "SC" ? 7 : 5;
                qint64 v[8];
                // Totals are summed as integers in ten-thousandths, so 12.5 becomes 125000 and
                // repeated additions do not drift.
                for (int i = 0; i < 8; ++i)
                    v[i] = std::llround(sqlite3_column_double(patient, i) * 10000) + (i == target ? std::llround(r.amount * 10000) : 0);
                const double line = sqlite3_column_double(patient, 8);
                // The credit line holds when the line rounds to zero or hospital minus credit
                // stays under it. For example, with a line of 20000, hospital 25000 and credit
                // 6000, the difference is 19000 < 20000, so it holds.
                const bool ok = std::nearbyint(line) == 0 || v[0] - v[2] < std::llround(line * 10000);
                // The flag columns are written only when OkeyLab is NULL or its truth differs from
                // the new verdict. Otherwise the shorter update is used.
                const bool writeFlags = sqlite3_column_type(patient, 10) == SQLITE_NULL || (sqlite3_column_int(patient, 10) != 0) != ok;
                sqlite3_reset(patient);
                sqlite3_stmt *u = writeFlags ? updateFlags : update;
                for (int i = 0; i < 8; ++i)
                    sqlite3_bind_double(u, i + 1, double(v[i]) / 10000);
                sqlite3_bind_text(u, 9, r.id.constData(), int(r.id.size()), SQLITE_STATIC);
                if (writeFlags)
                    sqlite3_bind_int(u, 10, ok ? 1 : 0);
                bench::BareSite::done(u);
            } else {
                sqlite3_reset(patient);
            }
            // The commit runs even when the patient is missing, so the watermark advance for that
            // row is still kept.
            bench::BareSite::done(commit);
        }
    }
}

// For each patient who is neither discharged nor billed, this charges the room rate once per full
// day since the last charge. Each day gets its own transaction, and a day whose reference number
// is already billed is skipped.
void bareRoomCharge(const QString &folder)
{
    bench::BareSite b(folder, {"patient_data", "billing", "inventory", "build_file", "station"});
    const QByteArray now = Now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_stmt *patients = b.prepare(
        "SELECT IDNum, AdmDate, DcrDate, RoomID, \"Room-In\", RoomChargeDate FROM patient_data.tbPatient "
        "WHERE DcrDate IS NULL AND BillingDate IS NULL");
    sqlite3_stmt *room = b.prepare("SELECT RoomRate, RevenueID FROM build_file.tbCoRoom WHERE RoomID = ?");
    sqlite3_stmt *begin = b.prepare("BEGIN");
    sqlite3_stmt *commit = b.prepare("COMMIT");
    sqlite3_stmt *exists = b.prepare("SELECT 1 FROM billing.tbBillDailyBill WHERE IDNum = ? AND RefNum = ? LIMIT 1");
    sqlite3_stmt *insert = b.prepare(
        "INSERT INTO billing.tbBillDailyBill (IDNum, Quantity, RevenueID, RefNum, TransDate, DrCr, Amount, RoomID, HostName, UserID) "
        "VALUES (?1, '1', ?2, ?3, ?4, 'D', ?5, ?6, 'SERVER', 'SERVER')");
    sqlite3_stmt *move = b.prepare("UPDATE patient_data.tbPatient SET RoomChargeDate = ? WHERE IDNum = ?");
    // The reference is parsed back from the seconds-precision string, so it matches the time
    // written into TransDate.
    const QDateTime reference = QDateTime::fromString(QString::fromUtf8(now), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    while (sqlite3_step(patients) == SQLITE_ROW) {
        const QString id = bench::BareSite::text(patients, 0);
        const QDateTime adm = QDateTime::fromString(bench::BareSite::text(patients, 1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString roomId = bench::BareSite::text(patients, 3);
        // A patient never charged before counts from the admission time.
        const QDateTime last = sqlite3_column_type(patients, 5) == SQLITE_NULL
            ? adm : QDateTime::fromString(bench::BareSite::text(patients, 5), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // This counts calendar days from the last charge to the reference. An admission on 9 Dec
        // against 10 Dec gives 1.
        const int days = int(last.date().daysTo(reference.date()));
        const QByteArray room8 = roomId.toUtf8();
        sqlite3_bind_text(room, 1, room8.constData(), int(room8.size()), SQLITE_STATIC);
        if (sqlite3_step(room) != SQLITE_ROW) {
            sqlite3_reset(room);
            continue;
        }
        const double rate = sqlite3_column_double(room, 0);
        const QByteArray code = bench::BareSite::text(room, 1).toUtf8();
        sqlite3_reset(room);
        // Charge times keep the admission's time of day, moved forward one day per loop.
        QDateTime charge(last.date(), adm.time());
        QDateTime lastCharge = last;
        for (int d = 0; d < days; ++d) {
            charge = charge.addDays(1);
            // The gap is counted in whole hours and ignores minutes. For admission at 09:00 on 9
            // Dec, 1×24 + 12 − 9 = 27 ≥ 24, so one charge is made, dated 10 Dec 09:00 with
            // reference 12/09/2024.
            if (lastCharge.date().daysTo(reference.date()) * 24 + reference.time().hour() - lastCharge.time().hour() < 24)
                break;
            const QByteArray id8 = id.toUtf8();
            const QByteArray ref = charge.date().addDays(-1).toString(QStringLiteral("MM/dd/yyyy")).toUtf8();
            const QByteArray when = charge.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            bench::BareSite::done(begin);
            sqlite3_bind_text(exists, 1, id8.constData(), int(id8.size()), SQLITE_STATIC);
            sqlite3_bind_text(exists, 2, ref.constData(), int(ref.size()), SQLITE_STATIC);
            const bool found = sqlite3_step(exists) == SQLITE_ROW;
            sqlite3_reset(exists);
            // An existing row for this reference skips the insert, but RoomChargeDate still moves
            // forward.
            if (!found) {
                sqlite3_bind_text(insert, 1, id8.constData(), int(id8.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 2, code.constData(), int(code.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 3, ref.constData(), int(ref.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 4, now.constData(), int(now.size()), SQLITE_STATIC);
                sqlite3_bind_double(insert, 5, rate);
                sqlite3_bind_text(insert, 6, room8.constData(), int(room8.size()), SQLITE_STATIC);
                bench::BareSite::done(insert);
            }
            sqlite3_bind_text(move, 1, when.constData(), int(when.size()), SQLITE_STATIC);
            sqlite3_bind_text(move, 2, id8.constData(), int(id8.size()), SQLITE_STATIC);
            bench::BareSite::done(move);
            bench::BareSite::done(commit);
            lastCharge = charge;
        }
    }
    sqlite3_reset(patients);
}

// Each iteration gets two fresh copies of the template so neither side sees the other's writes.
// Both are timed by wall clock, and only the program's time becomes the iteration time.
template <typename Ours, typename Theirs>
void compare(benchmark::State &state, const QString &templ, Ours ours, Theirs theirs, const char *what)
{
    double oursTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        SiteCopy a(templ), b(templ);
        QElapsedTimer t;
        t.start();
        const int n = ours(a.folder());
        const double oursSecs = t.nsecsElapsed() / 1e9;
        t.restart();
        theirs(b.folder());
        const double bareSecs = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(oursSecs);
        oursTotal += oursSecs;
        bareTotal += bareSecs;
        // The row count reported is the one from the last iteration.
        state.counters[what] = n;
    }
    state.counters["bare_s"] = bareTotal / double(state.iterations());
    // The ratio is program time over bare time, each summed over all iterations.
    state.counters["ratio"] = oursTotal / bareTotal;
}

void BM_FeedCatchUp(benchmark::State &state)
{
    QTemporaryDir dir(bench::scratchTemplate("BENCH_BILLING_DIR"));
    const QString templ = feedTemplate(dir);
    compare(state, templ, [](const QString &folder) {
        db::Connection c;
        c.open(db::embeddedConnectionString(folder));
        billing::StringLogBox log;
        int rows = 0;
        // Passes repeat until one fails or finds nothing, and the rows of every pass are added up.
        for (;;) {   // bill-pass --until-idle
            const auto r = billing::Process(c, log, {});
            rows += r.dailyRows;
            if (r.failed || !r.hasData)
                break;
        }
        return rows;
    }, &bareFeed, "rows");
}

void BM_RoomChargePass(benchmark::State &state)
{
    platform::SettableClock clock(Now);
    // The room pass reads the platform clock. Setting it to Now gives the program the same
    // reference as bareRoomCharge, and it is cleared again after the comparison.
    platform::setClock(&clock);
    QTemporaryDir dir(bench::scratchTemplate("BENCH_BILLING_DIR"));
    const QString templ = roomTemplate(dir);
    compare(state, templ, [](const QString &folder) {
        db::Connection c;
        c.open(db::embeddedConnectionString(folder));
        billing::StringLogBox log;
        return billing::ChargeRoomAccomodation(c, log, {}).rowsInserted;
    }, &bareRoomCharge, "rows");
    platform::setClock(nullptr);
}

// Another workstation posting charges: ten daily-bill rows every half second, each in its own
// statement as a cashier's program sends them. Runs as a child process of this benchmark.
int writeCharges(const QString &folder)
{
    db::Connection c;
    c.open(db::embeddedConnectionString(folder));
    QElapsedTimer clock;
    clock.start();
    for (qint64 tick = 1;; ++tick) {
        for (int i = 0; i < 10; ++i)
            c.execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (IDNum, DrCr, RevenueID, Amount) VALUES (?, 'D', 'LB', 12.5)"),
                      {QStringLiteral("P%1").arg((tick * 10 + i) % FeedPatients)});
        // Each tick sleeps until tick × 500 ms after start, so a slow tick does not push back the
        // ones after it. The loop has no exit; watchPace terminates the process.
        QThread::msleep(qMax<qint64>(0, tick * 500 - clock.elapsed()));
    }
}

QString studioExecutable()
{
    const QString chosen = qEnvironmentVariable("NORVIX_STUDIO");
    return chosen.isEmpty() ? QStringLiteral(NORVIX_STUDIO_BUILT) : chosen;
}

struct Watched {
    double pace = 0;   // rows a second
    qint64 written = 0;   // rows the writer posted meanwhile
};

// Rows a second that a real `bill-pass --watch` applies over about `seconds`, from the end of
// its first pass to the end of its last one inside that time, with or without the writer.
Watched watchPace(const QString &templ, bool withWriter, int seconds)
{
    SiteCopy site(templ);
    // The connection string for this copy is saved under the same folder that the child is later
    // given as --app-dir.
    SaveDBServer(site.dir.path(), db::embeddedConnectionString(site.folder()));
    QProcess writer, pass;
    if (withWriter) {
        // The writer is this benchmark binary itself, started again with --writer, which main
        // handles before any benchmark runs.
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), site.folder()});
        writer.waitForStarted();
    }
    pass.setStandardOutputFile(QProcess::nullDevice());
    pass.start(studioExecutable(), {QStringLiteral("--app-dir"), site.dir.path(), QStringLiteral("bill-pass"), QStringLiteral("--watch")});
    if (!pass.waitForStarted())
        qFatal("cannot start %s", qPrintable(studioExecutable()));
    db::Connection c;
    c.open(db::embeddedConnectionString(site.folder()));
    const auto watermark = [&c] {
        return c.scalar(QStringLiteral("SELECT Last_tbBillDailyBill_SequenceNum FROM Patient_DATA..tbHospitalInfo")).toLongLong();
    };
    // The watermark is read every 50 ms; a pass of 20 rows lasts longer than that, so the first
    // and last readings of a pass's end are each within 50 ms of it.
    QElapsedTimer clock;
    clock.start();
    qint64 firstMark = -1, lastMark = 0, firstAt = 0, lastAt = 0, previous = 0;
    // The loop runs for at least `seconds`, and longer until the watermark has first moved.
    while (clock.elapsed() < 1000 * qint64(seconds) || firstMark < 0) {
        QThread::msleep(50);
        const qint64 mark = watermark();
        if (mark == previous)
            continue;
        previous = mark;
        // The first change above zero marks the start and later changes mark the end. For example,
        // 20 at 1050 ms and 200 at 10050 ms give 180 × 1000 / 9000 = 20 rows a second.
        if (firstMark < 0 && mark > 0) {
            firstMark = mark;
            firstAt = clock.elapsed();
        } else {
            lastMark = mark;
            lastAt = clock.elapsed();
        }
    }
    Watched w;
    w.pace = lastAt > firstAt ? double(lastMark - firstMark) * 1000 / double(lastAt - firstAt) : 0;
    // Each child still running is asked to stop, then killed if it has not ended within 5 s.
    for (QProcess *p : {&pass, &writer}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished();
        }
    }
    // Rows written beyond the template's FeedRows are the ones the writer posted.
    w.written = c.scalar(QStringLiteral("SELECT COUNT(*) FROM Billing..tbBillDailyBill")).toLongLong() - FeedRows;
    return w;
}

// The watch loop's pace with another process posting charges, against its pace alone. The
// pass waits a second between passes of up to 20 rows, so alone it applies close to 20 rows
// a second; what the writer costs shows as the ratio falling below 1.
void BM_WatchPaceWithWriter(benchmark::State &state)
{
    QTemporaryDir dir(bench::scratchTemplate("BENCH_BILLING_DIR"));
    const QString templ = feedTemplate(dir);
    // Arg(10) below makes this 10 seconds per watch run.
    const int seconds = int(state.range(0));
    double alone = 0, together = 0;
    qint64 written = 0;
    for (auto _ : state) {
        alone += watchPace(templ, false, seconds).pace;
        const Watched w = watchPace(templ, true, seconds);
        together += w.pace;
        written += w.written;
        // Each iteration runs two watches of `seconds` each, so that is its time.
        state.SetIterationTime(2.0 * seconds);
    }
    const double n = double(state.iterations());
    state.counters["alone_rows_s"] = alone / n;
    state.counters["writer_rows_s"] = together / n;
    state.counters["posted_rows"] = double(written) / n;
    state.counters["ratio"] = together / alone;
}

} // namespace

BENCHMARK(BM_FeedCatchUp)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_RoomChargePass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WatchPaceWithWriter)->Arg(10)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Writer mode is chosen before benchmark::Initialize, so the child never runs benchmarks.
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0)
        return writeCharges(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
