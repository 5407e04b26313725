/*
 * Charges room accommodation for each patient with no discharge or billing date, or in test mode
 * each patient admitted after a start date. run queries the patients, then patient logs each one
 * and calls charge inside its own try, so one patient's error is counted and skipped. charge
 * counts calendar days from RoomChargeDate or admission to a reference time and hands each day to
 * chargeRoomDay, which runs the duplicate check, the insert and the RoomChargeDate move as one
 * transaction. An error outside a patient ends the pass and is logged with the stage reached.
 */
#include "billing/RoomCharge.h"

#include "billing/BillingText.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/Clock.h"

namespace billing {

namespace {

const QString PatientColumns = QStringLiteral(
    "SELECT IDNum, AdmDate, DcrDate, RoomID, [Room-In] AS RoomIN, RoomChargeDate, GETDATE() AS NowDate "
    "FROM PATIENT_DATA..tbPatient ");
const QString NormalFilter = QStringLiteral(" WHERE DCRDate IS NULL AND BillingDate IS NULL ");
const QString TestFilter = QStringLiteral(" WHERE  admdate > ? ");
const QString NoticeSql = QStringLiteral(
    "SELECT TOP 1 BilledDate FROM STATIOn..tbNurseDischargeNotice WITH (NOLOCK) WHERE IDNum=?");
const QString MovePatientSql = QStringLiteral("UPDATE PATIENT_DATA..tbPatient SET RoomChargeDate = ? WHERE IDNum = ?");

const QString SkippedHours = QStringLiteral("...Skipped elapsed hours:");
const QString EndOfPatient = QStringLiteral("----\r\n");

// Where the pass was when an error ended it.
enum Line { LineQuery = 10, LinePatients = 30 };

// A value of the patient row that the pass cannot do without.
const QVariant &requiredValue(const QVariant &v)
{
    // Null or invalid raises InvalidUseOfNull, which patient catches, so only this patient is
    // skipped.
    if (v.isNull() || !v.isValid())
        throw db::DbError(InvalidUseOfNull);
    return v;
}

QString requiredText(const QVariant &v) { return fieldText(requiredValue(v)); }

class Pass {
public:
    Pass(db::Connection &conn, LogBox &log, const RoomChargeOptions &o, const PassControl &c)
        : m_conn(conn), m_log(log), m_opt(o), m_control(c),
          m_target(o.copyTable ? QStringLiteral("Billing..tbBillDailyBill_RA") : QStringLiteral("Billing..tbBillDailyBill"))
    {
        // Both statements are built once per pass on the table copyTable chose, so the duplicate
        // check reads the table the insert writes.
        m_existsSql = QStringLiteral("SELECT TOP 1 1 FROM ") + m_target + QStringLiteral(" WHERE IDNum = ? AND RefNum=?");
        m_insertSql = QStringLiteral("INSERT INTO ") + m_target
            + QStringLiteral(" (IDNum, Quantity, RevenueID, RefNum, TransDate, DrCr, Amount, RoomID, HostName, UserID) "
                             "VALUES (?, ?, ?, ?, ?, 'D', ?, ?, 'SERVER', 'SERVER')");
    }

    RoomChargeResult run();

private:
    void yield() const { if (m_control.processEvents) m_control.processEvents(); }
    bool stop() const { return m_control.stopRequested && m_control.stopRequested(); }
    void patient(const db::Row &row);
    void charge(const db::Row &row);

    struct Day {
        QString id;
        QString roomId;
        QDateTime reference;
        RoomRate rate;
    };
    void chargeRoomDay(const Day &day, const QDateTime &chargeTime, bool dischargeDay);

    db::Connection &m_conn;
    LogBox &m_log;
    const RoomChargeOptions &m_opt;
    const PassControl &m_control;
    const QString m_target;
    QString m_existsSql, m_insertSql;
    RoomChargeResult m_result;
};

RoomChargeResult Pass::run()
{
    int line = LineQuery;
    try {
        QVector<QVariant> params;
        QString sql = PatientColumns;
        if (m_opt.testMode) {
            const QDateTime start = toDateTime(m_opt.startDate.trimmed());
            if (!start.isValid())
                throw db::DbError(QStringLiteral("Conversion failed when converting date and/or time from character string."));
            sql += TestFilter;
            params.append(start);
        } else {
            sql += NormalFilter;
        }
        const db::ResultSet patients = m_conn.query(sql, params);
        // Cleared only after the query succeeds, so a failed query leaves the previous pass's text
        // in place, with the error appended.
        m_log.clear();
        line = LinePatients;
        for (const db::Row &row : patients.rows) {
            // Stop is tested only between patients; a patient under way is charged through all his
            // days.
            if (stop())
                break;
            patient(row);
        }
    } catch (const std::exception &e) {
        m_result.failed = true;
        m_result.error = db::errorDescription(e) + QStringLiteral("\r\n")
            + QStringLiteral("in NORVIX_Management_Studio.frmBillRoomAccomodation.ChargeRoomAccomodation ")
            + QStringLiteral("at line ") + QString::number(line);
        m_log.append(QStringLiteral("\r\n") + m_result.error + QStringLiteral("\r\n"));
    }
    return m_result;
}

void Pass::patient(const db::Row &row)
{
    // IDNum, AdmDate, DcrDate, RoomID, RoomIN, RoomChargeDate, NowDate
    ++m_result.patients;
    m_log.append(patientLine(row.at(0), row.at(1), row.at(3), row.at(5)));
    yield();
    try {
        charge(row);
    } catch (const std::exception &e) {
        // The patient stays as he was (the day being charged rolled back); the others are charged.
        ++m_result.skippedOnError;
        m_log.append(QStringLiteral("...Not charged: ") + db::errorDescription(e));
    }
    m_log.append(EndOfPatient);
    yield();
}

void Pass::charge(const db::Row &row)
{
    Day day;
    day.id = requiredText(row.at(0));
    const QDateTime admission = requiredDate(row.at(1));
    const QTime admissionTime(admission.time().hour(), admission.time().minute(), admission.time().second());
    day.roomId = requiredText(row.at(3));
    // Test mode measures to the discharge, or to the local clock for a patient still in; otherwise
    // the reference is NowDate, the database server's clock.
    if (m_opt.testMode) {
        const QDateTime discharge = toDateTime(row.at(2));
        day.reference = discharge.isValid() ? discharge : platform::clock().now();
    } else {
        day.reference = requiredDate(row.at(6));
    }
    // A NULL RoomChargeDate means never charged: the count starts from admission.
    QDateTime last = row.at(5).isNull() ? admission : requiredDate(row.at(5));
    // Calendar boundaries only: last 1 Mar 23:00 and reference 2 Mar 01:00 give 1, though two
    // hours passed.
    const int days = dayCount(last, day.reference);

    // Still on the day of the last charge: only a discharge notice with no BilledDate leads to the
    // discharge-day charge below; no notice, or one already billed, leaves the patient as he is.
    if (days == 0) {
        const db::ResultSet notice = m_conn.query(NoticeSql, {day.id});
        if (notice.rows.isEmpty()) {
            m_log.append(SkippedHours + QString::number(elapsedHours(last, day.reference)));
            return;
        }
        if (!notice.rows.first().at(0).isNull()) {
            m_log.append(QStringLiteral("...Already has billed date."));
            return;
        }
    }
    // A patient with no full period since the last charge has nothing to charge yet: his
    // Room-In flag (which picks the rate) does not matter and is not read.
    if (days > 0 && elapsedHours(last, day.reference) < 24) {
        m_log.append(SkippedHours + QString::number(elapsedHours(last, day.reference)));
        return;
    }
    bool truth = false;
    // A NULL Room-In throws InvalidUseOfNull through requiredValue, and a value toTruth cannot
    // read throws TypeMismatch; either skips this patient.
    const bool roomIn = toTruth(requiredValue(row.at(4)), &truth);
    if (!truth)
        throw db::DbError(TypeMismatch);
    day.rate = lookupRoomRate(m_conn, day.roomId, roomIn);
    if (!day.rate.found) {
        m_log.append(QStringLiteral(" Room not found:") + day.roomId);
        return;
    }
    if (days == 0) {
        // The discharge-day charge: the day of the reference time itself.
        chargeRoomDay(day, QDateTime(day.reference.date(), admissionTime), true);
    } else {
        // Worked example: last 1 Mar 14:30, reference 4 Mar 10:00 and admission time 14:30 give 3
        // days. The loop charges 2 Mar 14:30 at 68 hours, then 3 Mar 14:30 at 44 hours; the third
        // step sees 20 hours and returns, so two days are charged and the closing rate line is not
        // written. Hours run from the last charge time just moved to the fixed reference.
        QDateTime chargeTime(last.date(), admissionTime);
        for (int i = 0; i < days; ++i) {
            chargeTime = chargeTime.addDays(1);
            const qint64 hours = elapsedHours(last, day.reference);
            if (hours < 24) {
                m_log.append(SkippedHours + QString::number(hours));
                return;
            }
            chargeRoomDay(day, chargeTime, false);
            last = chargeTime;
        }
    }
    m_log.append(QStringLiteral("...Charged room ") + day.roomId + QStringLiteral(" at rate:") + amountText(day.rate.rate));
}

void Pass::chargeRoomDay(const Day &day, const QDateTime &chargeTime, bool dischargeDay)
{
    // A daily charge belongs to the day before its charge time (2 Mar 14:30 charges 1 Mar); the
    // discharge-day charge belongs to its own date.
    const QString refNum = sqlDateText(dischargeDay ? chargeTime.date() : chargeTime.date().addDays(-1));
    {
        db::Transaction tran(m_conn);
        // An existing row for this patient and day is not inserted again, but RoomChargeDate still
        // moves past it, so the next pass goes on from the following day.
        if (m_conn.query(m_existsSql, {day.id, refNum}).rows.isEmpty()) {
            // TransDate is the reference time, not the charge time; Quantity is always 1 and the
            // amount is the whole rate.
            m_conn.execute(m_insertSql, {day.id, QStringLiteral("1"), day.rate.revenueId, refNum, day.reference,
                                         day.rate.rate, day.roomId});
            ++m_result.rowsInserted;
        } else {
            m_log.append(QStringLiteral("already charged.\r\n"));
        }
        m_conn.execute(MovePatientSql, {chargeTime, day.id});
        tran.commit();
    }
    yield();
}

} // namespace

int dayCount(const QDateTime &from, const QDateTime &to)
{
    return int(from.date().daysTo(to.date()));
}

qint64 elapsedHours(const QDateTime &from, const QDateTime &to)
{
    // On the wall clock: a day is 24 hours whatever the daylight-saving rules say.
    return from.date().daysTo(to.date()) * 24 + (to.time().hour() - from.time().hour());
}

RoomRate lookupRoomRate(db::Connection &conn, const QString &roomId, bool roomIn)
{
    const QString column = roomIn ? QStringLiteral("RoomInRate") : QStringLiteral("RoomRate");
    const QString sql = QStringLiteral("SELECT ") + column
        + QStringLiteral(" AS RoomRate,RevenueID FROM Build_File..tbCoRoom R WITH (NOLOCK) WHERE R.RoomID = ?");
    const db::ResultSet rs = conn.query(sql, {roomId});
    RoomRate r;
    if (rs.rows.isEmpty())
        return r;
    r.found = true;
    r.rate = fromE4(toE4(rs.rows.first().at(0)));
    const QString code = rs.rows.first().at(1).isNull() ? QString() : rs.rows.first().at(1).toString();
    // A NULL or empty RevenueID falls back to RA.
    r.revenueId = code.isEmpty() ? QStringLiteral("RA") : code;
    return r;
}

QString patientLine(const QVariant &id, const QVariant &admDate, const QVariant &roomId, const QVariant &lastCharged)
{
    return fieldText(id) + u'\t' + fieldText(admDate) + u'\t' + fieldText(roomId) + QStringLiteral("\t Last charged: ")
        + fieldText(lastCharged);
}

RoomChargeResult ChargeRoomAccomodation(db::Connection &conn, LogBox &log, const RoomChargeOptions &options,
                                        const PassControl &control)
{
    return Pass(conn, log, options, control).run();
}

} // namespace billing
