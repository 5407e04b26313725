#pragma once

#include "billing/LogBox.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace db { class Connection; }

// The maintenance and test tools of the room-charge window.
namespace billing {

// Update DB: RoomChargeDate and the empty copy table. Returns the description of each
// statement that failed, in order.
QStringList fixRoomChargeDb(db::Connection &conn);

// Reset: RoomChargeDate back to NULL for the patients admitted after the start date, and
// the copy table emptied. Throws DbError on a start date that is no date.
void resetLastCharged(db::Connection &conn, const QString &startDate);

// Check Computation: the room charges one patient's stay would get, stepping a simulated
// clock by 10 minutes from admission to discharge. Nothing is written to the database;
// each simulated charge goes to the program log (writeLog), patient lines to the log box.
class RoomChargeSimulation {
public:
    using WriteLogFn = std::function<void(const QString &)>;
    RoomChargeSimulation(db::Connection &conn, LogBox &log, WriteLogFn writeLog,
                         std::function<void()> processEvents = {});

    // The whole simulation for one patient; throws DbError when the patient has no
    // discharge date or a value cannot be converted.
    void run(const QString &patientId);
    // One step: what a pass at simulatedNow would charge.
    void SimulateRoomCharges(const QDateTime &simulatedNow, const QString &patientId);

    double total() const { return m_total; }

private:
    db::Connection &m_conn;
    LogBox &m_log;
    WriteLogFn m_writeLog;
    std::function<void()> m_processEvents;
    QDateTime m_lastCharge;     // SimulatedLastCharge: 1 January 1900 means none
    double m_total = 0;         // SimulatedTotal
};

} // namespace billing
