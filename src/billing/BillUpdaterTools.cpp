/*
 * Keeps the support data of the running bill totals. It adds their columns, two watermark columns
 * and an index, and reads and sets the watermarks (the last daily-bill and stock-card sequence
 * numbers) in the HOSPITALID '1' row of tbHospitalInfo. It also lists one patient's totals and
 * re-initialises from a start date. Initialisation zeroes the affected patients' totals and moves
 * both watermarks to the first rows on or after that date, inside one transaction.
 */
#include "billing/BillUpdaterTools.h"

#include "billing/BillColumns.h"
#include "billing/BillingText.h"
#include "db/Connection.h"
#include "db/DbError.h"

namespace billing {

namespace {

const QString ConversionFailed =
    QStringLiteral("Conversion failed when converting date and/or time from character string.");

QString checkedDate(const QString &typed)
{
    // The trimmed text must parse with toDateTime; otherwise a DbError with a date-conversion
    // message is thrown before any statement is built from the text.
    const QString t = typed.trimmed();
    if (!toDateTime(t).isValid())
        throw db::DbError(ConversionFailed);
    return t;   // digits, separators and AM/PM only: safe inside quotes
}

QString zeroStatement(const QString &condition)
{
    const QString set = QStringLiteral("BILL_Hospital=0,") + QStringLiteral("BILL_Pharma=0,") + QStringLiteral("BILL_Doctor=0,")
        + QStringLiteral("BILL_Credit=0,") + QStringLiteral("BILL_DoctorPHIC=0,") + QStringLiteral("BILL_DoctorSeniorDisc=0,")
        + QStringLiteral("BILL_DoctorOther=0,") + QStringLiteral("BILL_DoctorPayment=0,") + QStringLiteral("BILL_Discount=0");
    // The condition is appended after the join, so it may refer to P1 columns such as admdate and
    // dcrdate from tbpatient.
    return QStringLiteral("UPDATE P2 set ") + set + QStringLiteral(" FROM Patient_Data..tbpatient2       AS P2 ")
        + QStringLiteral(" INNER JOIN Patient_Data..tbpatient  AS P1 ") + QStringLiteral(" ON P1.IDNUM = P2.IDNUM ")
        + condition;
}

} // namespace

const QStringList &billUpdaterSchemaStatements()
{
    static const QStringList list{
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbHospitalInfo ADD Last_tbBillDailyBill_SequenceNum BIGINT "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbHospitalInfo ADD Last_tbInvStockCard_SequenceNum BIGINT "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_Hospital         MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_Pharma           MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_Doctor           MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_Credit           MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_DoctorPHIC       MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_DoctorSeniorDisc MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_DoctorOther      MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_DoctorPayment    MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD BILL_Discount         MONEY "),
        QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient2 ADD CreditLimitReached    INTEGER "),
        QStringLiteral("CREATE NONCLUSTERED INDEX [by_SequenceNumber] ON [Billing].[dbo].[tbBillDailyBill]([SequenceNumber] Asc)"),
    };
    return list;
}

void fixBillUpdaterDb(db::Connection &conn)
{
    // Each statement runs in its own try, so a DbError from one (such as a column that already
    // exists) does not stop the ones after it; other exception types are not caught.
    for (const QString &sql : billUpdaterSchemaStatements()) {
        try {
            conn.execute(sql);
        } catch (const db::DbError &) {
            // Already there: the next one runs.
        }
    }
}

std::optional<Watermarks> readWatermarks(db::Connection &conn)
{
    const db::ResultSet rs = conn.query(QStringLiteral(
        "SELECT  Last_tbBillDailyBill_SequenceNum,Last_tbInvStockCard_SequenceNum FROM PATIENT_DATA..tbHospitalInfo   WHERE HOSPITALID='1'  "));
    // No hospital row with id '1' gives nullopt rather than zero watermarks.
    if (rs.rows.isEmpty())
        return std::nullopt;
    return Watermarks{qint64(asNumber(rs.rows.first().at(0))), qint64(asNumber(rs.rows.first().at(1)))};
}

void setWatermark(db::Connection &conn, int feed, const QString &typed)
{
    bool ok = false;
    // The value must be a whole 64-bit number after trimming: " 120 " becomes 120, while "12.5" or
    // an empty box throws. Feed 0 sets the daily-bill watermark, and any other value sets the
    // stock-card one.
    const qint64 seq = typed.trimmed().toLongLong(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("Error converting data type varchar to bigint."));
    if (feed == 0)
        conn.execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbBillDailyBill_SequenceNum =  ? WHERE HOSPITALID='1' "), {seq});
    else
        conn.execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET Last_tbInvStockCard_SequenceNum =  ?  WHERE HOSPITALID='1' "), {seq});
}

QStringList inquireTotals(db::Connection &conn, const QString &idNum)
{
    const db::ResultSet rs = conn.query(QStringLiteral("SELECT ") + billColumns()
                                            + QStringLiteral(" FROM PATIENT_DATA..tbPatient2 WHERE IDNum=? "), {idNum});
    if (rs.rows.isEmpty())
        return {};
    QStringList lines{QStringLiteral("-------------")};
    // Only the first nine columns, the totals, are printed; CreditLine and withpromisorynote are
    // fetched but not listed. Each name is padded to 24 characters, so BILL_Hospital (13
    // characters) gets 11 spaces.
    const QStringList names = billColumns().split(u',');
    // The totals stand in a column; a NULL total leaves the bare label.
    for (int i = 0; i < 9; ++i) {
        const QString amount = amountFieldText(rs.rows.first().at(i));
        lines.append(names.at(i).leftJustified(24, u' ') + (amount.isEmpty() ? amount : amountColumn(amount)));
    }
    return lines;
}

void testPatientQuery(db::Connection &conn, const QString &idNum)
{
    QString id = idNum;
    // Doubling single quotes keeps an ID such as A'1 inside the quoted literal. okeyColumns starts
    // with a comma, so it joins withpromisorynote to the flag list.
    id.replace(u'\'', QStringLiteral("''"));
    conn.openRecordset(QStringLiteral("SELECT  BILL_Hospital,BILL_Pharma,CreditLine,withpromisorynote") + okeyColumns()
                           + QStringLiteral(" FROM PATIENT_DATA..tbPatient2 WHERE IDNum='") + id + QStringLiteral("' "),
                       db::CursorType::ForwardOnly, db::LockType::Optimistic);
}

InitOutcome initFromStartDate(db::Connection &conn, const QString &typedStartDate, const QString &dailyBox,
                              const QString &stockBox)
{
    InitOutcome out;
    out.startDate = typedStartDate;
    out.dailyBox = dailyBox;
    out.stockBox = stockBox;
    const db::ResultSet admitted = conn.query(QStringLiteral(
        "select admdate,idnum from Patient_Data..tbpatient where dcrdate is null order by admdate asc"));
    // When any patient is still admitted, the earliest such admission date replaces the typed date
    // and that patient's IDNUM is reported; the typed date stands only when nobody is admitted.
    if (!admitted.rows.isEmpty()) {
        out.foundAdmitted = true;
        out.startDate = fieldText(admitted.rows.first().at(0));
        out.lastIdNum = fieldText(admitted.rows.first().at(1));
    }
    const QString start = checkedDate(out.startDate);
    out.zeroStatement = zeroStatement(QStringLiteral(" where admdate >=CONVERT(DATETIME,'") + start + QStringLiteral("')"));

    // Both zeroings, both lookups and both watermark writes come before commit. Anything that
    // throws first, such as a non-numeric box in setWatermark, leaves commit unreached.
    db::Transaction tran(conn);
    conn.execute(zeroStatement(QStringLiteral(" where dcrdate is null ")));
    conn.execute(out.zeroStatement);
    const db::ResultSet daily = conn.query(QStringLiteral(
        "SELECT top 1 SequenceNumber FROM Billing..tbBillDailyBill WHERE TransDate>= CONVERT(DATETIME,'") + start
        + QStringLiteral("')  order by SequenceNumber"));
    // With no daily-bill row on or after the start, the caller's box text is kept and written as
    // the watermark, and dailyFound stays empty.
    if (!daily.rows.isEmpty()) {
        out.dailyFound = qint64(asNumber(daily.rows.first().at(0)));
        out.dailyBox = QString::number(*out.dailyFound);
    }
    const db::ResultSet stock = conn.query(QStringLiteral(
        "SELECT top 1 SequenceNumber FROM INVENTORY..tbInvStockCard  WHERE TransDate>= CONVERT(DATETIME,'") + start
        + QStringLiteral("')  order by TransDate"));
    // The stock-card lookup takes the earliest row by TransDate; with none, the caller's stock box
    // is kept.
    if (!stock.rows.isEmpty())
        out.stockBox = QString::number(qint64(asNumber(stock.rows.first().at(0))));
    setWatermark(conn, 0, out.dailyBox);
    setWatermark(conn, 1, out.stockBox);
    tran.commit();
    return out;
}

} // namespace billing
