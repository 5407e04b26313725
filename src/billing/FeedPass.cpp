/*
 * Runs one pass of the bill-totals updater over two feeds, the daily bill and the stock card. Each
 * feed reads up to 20 rows past its watermark in the hospital-1 row of tbHospitalInfo; for each
 * row, one transaction moves the watermark to that row and adds its amount to the patient's totals
 * in tbPatient2, with the credit-line check deciding whether the department flags are written too.
 * With an idNum the pass lists that patient's rows instead and writes nothing. Pass keeps the
 * connection, log, options and view callbacks; run does the daily bill before the stock card, and
 * any exception ends the pass with an error naming where it stood.
 */
#include "billing/FeedPass.h"

#include "billing/BillColumns.h"
#include "billing/BillingText.h"
#include "billing/CreditLine.h"
#include "db/Connection.h"
#include "db/DbError.h"

namespace billing {

namespace {

// Indexes WatermarkColumns, the columns of WatermarkRowSql and the showWatermark callback.
enum Feed { DailyBill = 0, StockCard = 1 };

// Where a pass was when an error ended it; the error text names it as a line number.
enum Line {
    LineOpenDailyBill = 20,
    LineDailyBillRow = 44,
    LineApplyDailyBill = 46,
    LineOpenStockCard = 60,
    LineStockCardRow = 82,
    LineApplyStockCard = 83,
};

// At most 20 rows per pass, oldest first, all above the stored watermark; NOLOCK reads them
// without waiting on writers.
const QString DailyFeedSql = QStringLiteral(
    "SELECT top 20 SequenceNumber,IDNum,DRCR,Amount,RevenueID FROM Billing..tbBillDailyBill  WITH (NOLOCK) WHERE 1=1 "
    "  AND SequenceNumber > (SELECT TOP 1 Last_tbBillDailyBill_SequenceNum FROM PATIENT_DATA..tbHospitalInfo WHERE HOSPITALID='1')  "
    " ORDER BY SequenceNumber ASC");
// The subtotals need the patient's rows grouped by revenue code. The index hint gives that
// order on the server; the ORDER BY (the same key, so free there) makes it a promise on every
// engine, including one that ignores the hint.
const QString DailyListSql = QStringLiteral(
    "SELECT SequenceNumber,IDNum,DRCR,Amount,RevenueID FROM Billing..tbBillDailyBill  "
    "WITH(INDEX(by_IdNum_RevenueID_TransDate)) WHERE 1=1   AND IDNum=?   "
    "ORDER BY RevenueID, TransDate, SequenceNumber");

// The columns come from stockColumns for both the feed and the listing, so the positions
// stockCardRow reads hold in both.
QString stockFeedSql()
{
    return QStringLiteral("SELECT top 20 ") + stockColumns()
        + QStringLiteral("   FROM INVENTORY..tbInvStockCard  WITH (NOLOCK)  WHERE 1=1 "
                         "  AND SequenceNumber > (SELECT TOP 1 Last_tbInvStockCard_SequenceNum FROM PATIENT_DATA..tbHospitalInfo WHERE HOSPITALID='1')  "
                         " ORDER BY SequenceNumber ASC");
}

// The listing has neither a watermark nor an ORDER BY: every stock row of the patient comes back,
// in the server's order.
QString stockListSql()
{
    return QStringLiteral("select ") + stockColumns()
        + QStringLiteral(" from INVENTORY..tbInvStockCard WITH (NOLOCK)  WHERE IDNum=? ");
}

// The watermarks live in the row of hospital 1: the feeds read them there and move them there.
// A watermark moves only forward, and only together with the row it records. Whether it moved
// is read from @@ROWCOUNT in the same batch: the count a driver reports for the statement
// itself is missing (-1) on a session that has SET NOCOUNT ON.
const QString WatermarkColumns[] = {QStringLiteral("Last_tbBillDailyBill_SequenceNum"),
                                    QStringLiteral("Last_tbInvStockCard_SequenceNum")};
// Its two columns follow the Feed order, so row.at(feed) is that feed's watermark.
const QString WatermarkRowSql = QStringLiteral(
    "SELECT Last_tbBillDailyBill_SequenceNum,Last_tbInvStockCard_SequenceNum FROM PATIENT_DATA..tbHospitalInfo "
    "WHERE HOSPITALID='1'");

QString noWatermarkRowText()
{
    return QStringLiteral("PATIENT_DATA..tbHospitalInfo has no row with HOSPITALID '1' to hold the watermarks; "
                          "no feed row can be applied.");
}

QString watermarkStuckText(const QString &column, const QString &seq, const QString &mark)
{
    return QStringLiteral("The watermark %1 did not move to %2; it stands at %3. The pass stops so that no row is "
                          "applied without it.").arg(column, seq, mark);
}

QString appliedElsewhereText(const QString &seq)
{
    return QStringLiteral("SequenceNumber %1 was already applied by another updater; skipped.").arg(seq);
}

// Takes two parameters, both the row's SequenceNumber. The < test keeps the watermark moving
// forward only: a mark of 100 and a row of 101 give a count of 1, while a mark already at 101
// gives 0.
QString advanceSql(int feed)
{
    const QString &c = WatermarkColumns[feed];
    return QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET ") + c + QStringLiteral(" = ? WHERE HOSPITALID='1' AND ") + c
        + QStringLiteral(" < ?; SELECT @@ROWCOUNT");
}

// Read by position: the first columns must follow dailyBillTotals() order, and CreditLine,
// withpromisorynote and OkeyLab stand at 8, 9 and 10.
const QString DailyPatientSql = QStringLiteral(
    "SELECT BILL_Hospital,BILL_Doctor,BILL_Credit,BILL_DoctorPHIC,BILL_DoctorSeniorDisc,BILL_DoctorOther,"
    "BILL_DoctorPayment,BILL_Discount,CreditLine,withpromisorynote,OkeyLab FROM PATIENT_DATA..tbPatient2 WHERE IDNum=?");
const QString StockPatientSql = QStringLiteral(
    "SELECT BILL_Hospital,BILL_Credit,BILL_Pharma,CreditLine,withpromisorynote,OkeyLab "
    "FROM PATIENT_DATA..tbPatient2 WHERE IDNum=?");

// Totals, then flags, then IDNum, the order in which the parameters are appended. With totals
// BILL_Hospital and BILL_Pharma and no flags this gives SET BILL_Hospital=?,BILL_Pharma=? WHERE
// IDNum=?.
QString updateSql(const QStringList &totals, const QStringList &flags)
{
    QStringList sets;
    for (const QString &c : totals + flags)
        sets.append(c + QStringLiteral("=?"));
    return QStringLiteral("UPDATE PATIENT_DATA..tbPatient2 SET ") + sets.join(u',') + QStringLiteral(" WHERE IDNum=?");
}

QString text(const QVariant &v) { return fieldText(v); }

// One Pass serves one call of Process; the revenue code and subtotal it carries from row to row
// start fresh each pass.
class Pass {
public:
    Pass(db::Connection &conn, LogBox &log, const FeedPassOptions &o, const FeedPassView &v)
        : m_conn(conn), m_log(log), m_opt(o), m_view(v), m_listing(!o.idNum.isEmpty()),
          m_flags(flagColumnsToWrite(o.writeIcu, o.writeDiet))
    {
        for (Total t : dailyBillTotals())
            m_dailyTotals.append(totalColumn(t));
        m_dailyUpdate = updateSql(m_dailyTotals, {});
        m_dailyUpdateFlags = updateSql(m_dailyTotals, m_flags);
        const QStringList stockTotals{totalColumn(Total::Hospital), totalColumn(Total::Pharma)};
        m_stockUpdate = updateSql(stockTotals, {});
        m_stockUpdateFlags = updateSql(stockTotals, m_flags);
    }

    FeedPassResult run();

private:
    // Without a callback the pass never stops early.
    bool stop() const { return m_view.stopRequested && m_view.stopRequested(); }
    void yield() const { if (m_view.processEvents) m_view.processEvents(); }
    // A feed's rows in order; a stop request ends the walk between rows.
    void walk(const db::ResultSet &feed, void (Pass::*perRow)(const db::Row &))
    {
        // The stop is asked before each row, so a row once begun is finished; yield lets a window
        // handle events between rows.
        for (const db::Row &row : feed.rows) {
            if (stop())
                break;
            (this->*perRow)(row);
            yield();
        }
    }
    void hasData()
    {
        // Set by every row read, listing rows and rows skipped as already applied included, so a
        // busy interval follows.
        m_result.hasData = true;
        if (m_view.showHasData)
            m_view.showHasData(true);
    }

    void dailyBill();
    void dailyBillRow(const db::Row &row);
    bool applyDailyBill(const db::Row &row, const QString &id, Total target, qint64 amountE4);
    void stockCard();
    void stockCardRow(const db::Row &row);
    bool applyStockCard(const db::Row &row, const QString &id, qint64 pharmaE4);
    void requireWatermarkRow();
    bool advance(int feed, const QVariant &seq);
    void creditFlags(CreditRecord &rec, const QString &id, QVector<QVariant> &params, bool *withFlags);

    db::Connection &m_conn;
    LogBox &m_log;
    const FeedPassOptions &m_opt;
    const FeedPassView &m_view;
    const bool m_listing;
    const QStringList m_flags;
    QStringList m_dailyTotals;
    QString m_dailyUpdate, m_dailyUpdateFlags, m_stockUpdate, m_stockUpdateFlags;
    FeedPassResult m_result;
    int m_line = LineOpenDailyBill;
    QString m_code;             // the revenue code of the previous daily-bill row
    qint64 m_subtotalE4 = 0;    // listing mode: sum of the current code's rows
};

FeedPassResult Pass::run()
{
    if (m_view.showComputing)
        m_view.showComputing(true);
    m_log.clear();
    try {
        dailyBill();
        stockCard();
    } catch (const std::exception &e) {
        const QString description = db::errorDescription(e);
        m_result.failed = true;
        // The error names the step in m_line, which each stage sets before it works.
        m_result.error = description + QStringLiteral("\r\n") + QStringLiteral("in NORVIX_Management_Studio.frmBillUpdater.Process ")
            + QStringLiteral("at line ") + QString::number(m_line);
        m_log.logLine(m_result.error);
        return m_result;
    }
    // After rows the busy pace follows; after an empty pass, the idle pace.
    m_result.interval = m_result.hasData ? BusyInterval : IdleInterval;
    if (m_view.showComputing)
        m_view.showComputing(false);
    return m_result;
}

void Pass::requireWatermarkRow()
{
    if (m_conn.query(WatermarkRowSql).rows.isEmpty())
        throw db::DbError(noWatermarkRowText());
}

void Pass::dailyBill()
{
    m_line = LineOpenDailyBill;
    const db::ResultSet feed = m_listing ? m_conn.query(DailyListSql, {m_opt.idNum}) : m_conn.query(DailyFeedSql);
    // The feed reads its watermark in the row of hospital 1, so rows from it prove the row is
    // there; only an empty feed needs to ask.
    if (!m_listing && feed.rows.isEmpty())
        requireWatermarkRow();
    // Cleared before the walk; the first row sets it again.
    if (m_view.showHasData)
        m_view.showHasData(false);
    walk(feed, &Pass::dailyBillRow);
}

void Pass::dailyBillRow(const db::Row &row)
{
    // SequenceNumber, IDNum, DRCR, Amount, RevenueID
    m_line = LineDailyBillRow;
    hasData();
    const QString id = text(row.at(1));
    const QString drcr = row.at(2).isNull() ? QString() : row.at(2).toString();
    const QString code = row.at(4).isNull() ? QString() : row.at(4).toString();
    const qint64 amountE4 = toE4(row.at(3));
    // With codes A, A, B, the B row first logs the subtotal of the two A rows (in listing mode
    // only), then starts a new sum.
    if (code != m_code) {
        if (m_listing && !m_code.isEmpty()) {
            m_log.logLine(QStringLiteral("SubTotal ") + m_code + QStringLiteral(" : ") + amountText(fromE4(m_subtotalE4)));
            m_log.logLine(QString());
        }
        m_subtotalE4 = 0;
        m_code = code;
    }
    if (m_listing)
        m_subtotalE4 += amountE4;

    const Total target = classifyDailyBill(drcr, code);
    // Only D, C and P rows are logged. The second amount is the row's amount, except that a P row
    // whose code is not MD shows 0.00.
    if (drcr == QLatin1String("D") || drcr == QLatin1String("C") || drcr == QLatin1String("P")) {
        const qint64 shownE4 = drcr != QLatin1String("P") || code == QLatin1String("MD") ? amountE4 : 0;
        m_log.logLine(id + u'\t' + drcr + u'\t' + code + u'\t' + amountColumn(amountFieldText(row.at(3))) + u'\t'
                      + amountColumn(amountText(fromE4(shownE4))));
    }
    if (m_listing) {
        ++m_result.dailyRows;
        return;
    }
    m_line = LineApplyDailyBill;
    // Counted and shown only when this updater moved the watermark; a row already taken elsewhere
    // is neither.
    if (applyDailyBill(row, id, target, amountE4)) {
        ++m_result.dailyRows;
        if (m_view.showWatermark)
            m_view.showWatermark(DailyBill, row.at(0).toLongLong());
    }
}

bool Pass::advance(int feed, const QVariant &seq)
{
    // Built once for the process, one statement per feed.
    static const QString advanceFeed[2] = {advanceSql(DailyBill), advanceSql(StockCard)};
    if (m_conn.scalar(advanceFeed[feed], {seq, seq}).toLongLong() == 1)
        return true;
    // Not moved: either another updater has taken this row already, or the watermark cannot
    // move at all, and then every later pass would meet the same row again.
    const db::ResultSet row = m_conn.query(WatermarkRowSql);
    if (row.rows.isEmpty())
        throw db::DbError(noWatermarkRowText());
    // The update did not move the mark. A NULL mark, or one below the row, means it cannot move,
    // so the pass throws rather than apply a row it could not record; a mark at or past the row
    // means another updater got there first, and the row is skipped.
    const QVariant mark = row.rows.first().at(feed);
    if (mark.isNull() || asNumber(mark) < asNumber(seq))
        throw db::DbError(watermarkStuckText(WatermarkColumns[feed], fieldText(seq), mark.isNull() ? QStringLiteral("NULL") : fieldText(mark)));
    m_log.logLine(appliedElsewhereText(fieldText(seq)));
    return false;
}

void Pass::creditFlags(CreditRecord &rec, const QString &id, QVector<QVariant> &params, bool *withFlags)
{
    // The flag values go after the totals, one per column of m_flags, all equal to creditOK as 1
    // or 0; a promissory note writes no flags.
    const CreditDecision d = CheckCreditLine(rec);
    if (d.limitReached)
        m_log.logLine(creditLimitLine(id, rec));
    *withFlags = !d.exempt && d.writeFlags;
    if (*withFlags)
        for (int i = 0; i < m_flags.size(); ++i)
            params.append(d.creditOK ? 1 : 0);
}

bool Pass::applyDailyBill(const db::Row &row, const QString &id, Total target, qint64 amountE4)
{
    // The watermark and the totals are committed together; an early return or an exception never
    // reaches commit.
    db::Transaction tran(m_conn);
    if (!advance(DailyBill, row.at(0)))
        return false;
    const db::ResultSet patient = m_conn.query(DailyPatientSql, {row.at(1)});
    // Without a tbPatient2 row the watermark still moves and the row counts as applied, but no
    // totals change.
    if (!patient.rows.isEmpty()) {
        const db::Row &p = patient.rows.first();
        QVector<QVariant> params;
        qint64 hospitalE4 = 0, creditE4 = 0;
        for (int i = 0; i < m_dailyTotals.size(); ++i) {
            const Total t = dailyBillTotals().at(i);
            // Only the target total gains the amount; the others are written back unchanged. A
            // BILL_Hospital of 1000 and a row of 250.5 on it give 10000000 + 2505000 = 12505000,
            // written as 1250.5.
            const qint64 v = toE4(p.at(i)) + (t == target ? amountE4 : 0);
            if (t == Total::Hospital)
                hospitalE4 = v;
            if (t == Total::Credit)
                creditE4 = v;
            params.append(fromE4(v));
        }
        CreditRecord rec{hospitalE4, creditE4, p.at(8), p.at(9), p.at(10)};
        bool withFlags = false;
        creditFlags(rec, id, params, &withFlags);
        params.append(row.at(1));
        m_conn.execute(withFlags ? m_dailyUpdateFlags : m_dailyUpdate, params);
    }
    tran.commit();
    return true;
}

void Pass::stockCard()
{
    m_line = LineOpenStockCard;
    const db::ResultSet feed = m_listing ? m_conn.query(stockListSql(), {m_opt.idNum}) : m_conn.query(stockFeedSql());
    // Two empty lines separate the stock-card rows from the daily-bill rows in the log.
    m_log.logLine(QString());
    m_log.logLine(QString());
    walk(feed, &Pass::stockCardRow);
}

void Pass::stockCardRow(const db::Row &row)
{
    // SequenceNumber, IDnum, SummaryCode, RevenueID, Quantity, Amount
    m_line = LineStockCardRow;
    hasData();
    const QString id = text(row.at(1));
    qint64 pharmaE4 = toE4(row.at(5));
    // A PC row takes its amount off: an Amount of 40 lowers both BILL_Hospital and BILL_Pharma by
    // 40.
    if (!row.at(2).isNull() && row.at(2).toString() == QLatin1String("PC"))
        pharmaE4 = -pharmaE4;
    bool counted = m_listing;
    if (!m_listing) {
        m_line = LineApplyStockCard;
        counted = applyStockCard(row, id, pharmaE4);
        if (counted && m_view.showWatermark)
            m_view.showWatermark(StockCard, row.at(0).toLongLong());
    }
    if (counted)
        ++m_result.stockRows;
    // Logged for every row, skipped ones included; here the line comes after the apply, so a skip
    // notice precedes the row's line.
    m_log.logLine(id + u'\t' + text(row.at(3)) + u'\t' + text(row.at(4)) + u'\t' + amountColumn(amountFieldText(row.at(5)))
                  + QStringLiteral("\t\t") + amountColumn(amountText(fromE4(pharmaE4))));
}

bool Pass::applyStockCard(const db::Row &row, const QString &id, qint64 pharmaE4)
{
    db::Transaction tran(m_conn);
    if (!advance(StockCard, row.at(0)))
        return false;
    const db::ResultSet patient = m_conn.query(StockPatientSql, {row.at(1)});
    if (!patient.rows.isEmpty()) {
        // BILL_Hospital, BILL_Credit, BILL_Pharma, CreditLine, withpromisorynote, OkeyLab
        const db::Row &p = patient.rows.first();
        // The stock amount adds to both BILL_Hospital and BILL_Pharma; BILL_Credit is only read
        // for the credit check.
        const qint64 hospitalE4 = toE4(p.at(0)) + pharmaE4;
        const qint64 pharmaTotalE4 = toE4(p.at(2)) + pharmaE4;
        QVector<QVariant> params{fromE4(hospitalE4), fromE4(pharmaTotalE4)};
        CreditRecord rec{hospitalE4, toE4(p.at(1)), p.at(3), p.at(4), p.at(5)};
        bool withFlags = false;
        creditFlags(rec, id, params, &withFlags);
        params.append(row.at(1));
        m_conn.execute(withFlags ? m_stockUpdateFlags : m_stockUpdate, params);
    }
    tran.commit();
    return true;
}

} // namespace

FeedPassResult Process(db::Connection &conn, LogBox &log, const FeedPassOptions &options, const FeedPassView &view)
{
    return Pass(conn, log, options, view).run();
}

} // namespace billing
