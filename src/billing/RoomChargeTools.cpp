/*
 * Prepares the schema for room charging, resets test runs and simulates one stay without writing
 * charges. fixRoomChargeDb adds RoomChargeDate and makes the empty copy table, each statement on
 * its own; resetLastCharged clears RoomChargeDate after a start date and empties the copy table in
 * one transaction. RoomChargeSimulation::run steps a simulated clock from admission to discharge
 * and calls SimulateRoomCharges at each step, which re-reads the patient and decides as a pass
 * would, with m_lastCharge in place of RoomChargeDate, charge lines going to writeLog and their
 * sum to m_total.
 */
#include "billing/RoomChargeTools.h"

#include "billing/BillingText.h"
#include "billing/RoomCharge.h"
#include "db/Connection.h"
#include "db/DbError.h"

namespace billing {

namespace {

const QDateTime NoCharge(QDate(1900, 1, 1), QTime(0, 0));

} // namespace

QStringList fixRoomChargeDb(db::Connection &conn)
{
    QStringList errors;
    for (const QString &sql : {QStringLiteral("ALTER TABLE PATIENT_DATA..tbPatient ADD RoomChargeDate DATETIME "),
                               QStringLiteral("SELECT top 0 * INTO Billing..tbBillDailyBill_RA FROM Billing..tbBillDailyBill")}) {
        // Each statement has its own try, so the copy table is still made when the column
        // statement fails; only DbError is caught.
        try {
            conn.execute(sql);
        } catch (const db::DbError &e) {
            errors.append(e.description());
        }
    }
    return errors;
}

void resetLastCharged(db::Connection &conn, const QString &startDate)
{
    const QDateTime start = toDateTime(startDate.trimmed());
    if (!start.isValid())
        throw db::DbError(QStringLiteral("Conversion failed when converting date and/or time from character string."));
    // Both statements commit together; the copy table is emptied whole, whatever the start date.
    db::Transaction tran(conn);
    conn.execute(QStringLiteral("UPDATE  PATIENT_DATA..tbPatient  SET  RoomChargeDate = null where admdate>?"), {start});
    conn.execute(QStringLiteral("DELETE FROM Billing..tbBillDailyBill_RA "));
    tran.commit();
}

RoomChargeSimulation::RoomChargeSimulation(db::Connection &conn, LogBox &log, WriteLogFn writeLog,
                                           std::function<void()> processEvents)
    : m_conn(conn), m_log(log), m_writeLog(std::move(writeLog)), m_processEvents(std::move(processEvents))
{
}

void RoomChargeSimulation::run(const QString &patientId)
{
    // Reset so each run starts as if the patient had never been charged.
    m_lastCharge = NoCharge;
    const db::ResultSet rs = m_conn.query(QStringLiteral("SELECT IDNum, AdmDate, DCRDate  FROM PATIENT_DATA..tbPatient  WHERE IDNum = ? "),
                                  {patientId});
    QDateTime simulated, discharge;
    if (!rs.rows.isEmpty()) {
        const db::Row &r = rs.rows.first();
        m_writeLog(QStringLiteral("Admitted ") + fieldText(r.at(1)) + QStringLiteral(" ") + QStringLiteral("Discharged ")
                   + fieldText(r.at(2)));
        simulated = requiredDate(r.at(1));
        discharge = requiredDate(r.at(2));
    }
    m_total = 0;
    // No patient row leaves simulated invalid: no steps are taken and a total of 0 is logged.
    while (simulated.isValid() && simulated < discharge) {
        // The clock steps before the first call, so the first step is 10 minutes after admission.
        simulated = simulated.addSecs(600);
        SimulateRoomCharges(simulated, patientId);
        if (m_processEvents)
            m_processEvents();
    }
    m_writeLog(QStringLiteral("RoomChagesTotal ") + amountText(m_total));
}

void RoomChargeSimulation::SimulateRoomCharges(const QDateTime &now, const QString &patientId)
{
    const db::ResultSet rs = m_conn.query(QStringLiteral(
        "SELECT IDNum, AdmDate, RoomID, [Room-In] AS RoomIN, RoomChargeDate  FROM PATIENT_DATA..tbPatient  WHERE IDNum = ? "),
        {patientId});
    if (rs.rows.isEmpty())
        return;
    const db::Row &r = rs.rows.first();
    m_log.append(patientLine(r.at(0), r.at(1), r.at(2), r.at(4)));
    const QDateTime admission = requiredDate(r.at(1));
    const QString roomId = fieldText(r.at(2));
    int days = 0;
    bool charge = true;
    // Later steps charge only after 24 wall-clock hours since the previous simulated charge; the
    // first charges once the calendar day has changed since admission.
    if (m_lastCharge != NoCharge) {
        const qint64 hours = elapsedHours(m_lastCharge, now);
        if (hours < 24) {
            m_log.append(QStringLiteral("...Skipped elapsed hours:") + QString::number(hours));
            charge = false;
        } else {
            days = dayCount(m_lastCharge, now);
        }
    } else {
        days = dayCount(admission, now);
        charge = days != 0;
    }
    if (charge) {
        bool truth = false;
        const bool roomIn = toTruth(r.at(3), &truth);
        if (!truth)
            throw db::DbError(r.at(3).isNull() ? InvalidUseOfNull : TypeMismatch);
        const RoomRate rate = lookupRoomRate(m_conn, roomId, roomIn);
        if (!rate.found) {
            m_log.append(QStringLiteral(" Room not found:") + roomId);
        } else if (rate.rate != 0) {
            auto post = [&](const QDateTime &chargeTime) {
                m_writeLog(patientId + u'\t' + rate.revenueId + u'\t' + sqlDateText(chargeTime.date()) + u'\t' + dateText(now)
                           + QStringLiteral("\tD\t") + amountText(rate.rate) + u'\t' + roomId);
                m_total = fromE4(toE4(m_total) + toE4(rate.rate));
            };
            // Example: admission 1 Mar 14:30 and a first step on 2 Mar give one day and one line
            // dated 1 Mar; any other count posts one line per calendar day since admission, each
            // dated a day after the previous.
            if (days == 1) {
                post(admission);
            } else {
                QDateTime chargeTime = admission;
                const int n = dayCount(admission, now);
                for (int i = 0; i < n; ++i) {
                    chargeTime = chargeTime.addDays(1);
                    post(chargeTime);
                }
            }
            // The last charge is the simulated clock time, not a charge time, so the next 24 hours
            // run from this step.
            m_lastCharge = now;
            m_log.append(QStringLiteral("...Charged room ") + roomId + QStringLiteral(" at rate:") + amountText(rate.rate));
        }
    }
    m_log.append(QStringLiteral("----\r\n"));
}

} // namespace billing
