#pragma once

#include "billing/LogBox.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace db { class Connection; }

// ChargeRoomAccomodation: one pass of the room-charge processor. Every patient to be
// charged gets one debit row in the daily bill per elapsed 24-hour period of the stay,
// periods running from the admission time of day, and RoomChargeDate records how far.
namespace billing {

struct RoomChargeOptions {
    bool testMode = false;      // chkTestMode: patients admitted after startDate, "now" = discharge
    QString startDate;          // txtStartDate (test mode)
    bool copyTable = false;     // chktbBillDailyBill_RA: rows go to tbBillDailyBill_RA
};

struct PassControl {
    std::function<void()> processEvents;
    std::function<bool()> stopRequested;    // tested before every patient
};

struct RoomChargeResult {
    bool failed = false;        // the pass ended on an error
    QString error;              // the text the log box received
    int patients = 0;           // patients visited
    int rowsInserted = 0;       // charge rows added
    int skippedOnError = 0;     // patients whose row could not be charged
};

// Each charged day (the duplicate check, the insert and RoomChargeDate) is one transaction.
// A patient whose row cannot be charged (a NULL ID, admission date or room, a Room-In that
// is no truth value, a database error on its row) is skipped with a note and the pass goes
// on; an error that ends the pass (the patient query) is written into the log box.
RoomChargeResult ChargeRoomAccomodation(db::Connection &conn, LogBox &log, const RoomChargeOptions &options,
                                        const PassControl &control = {});

// Calendar-day boundaries between two times (the clock times do not matter).
int dayCount(const QDateTime &from, const QDateTime &to);
// Hours between two times after dropping their minutes and seconds.
qint64 elapsedHours(const QDateTime &from, const QDateTime &to);

// The rate and revenue code of a room (the lookup of the pass and of the simulation).
struct RoomRate {
    bool found = false;
    double rate = 0;
    QString revenueId;          // "RA" when the room has none
};
RoomRate lookupRoomRate(db::Connection &conn, const QString &roomId, bool roomIn);

// The patient line that opens each patient's entry in the log box.
QString patientLine(const QVariant &id, const QVariant &admDate, const QVariant &roomId, const QVariant &lastCharged);

} // namespace billing
