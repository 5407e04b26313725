#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace db { class Connection; }

// The maintenance actions of the bill-totals updater window: creating its columns, reading
// and storing the two watermarks, listing one patient's totals, and Init.
namespace billing {

// Update DB: the 13 statements that create the watermark and total columns and the feed's
// index. Each one that fails (typically: it exists already) is skipped.
const QStringList &billUpdaterSchemaStatements();
void fixBillUpdaterDb(db::Connection &conn);

// The two watermarks of HOSPITALID '1' (NULL as 0); nullopt when that row is missing.
struct Watermarks {
    qint64 dailyBill = 0;
    qint64 stockCard = 0;
};
std::optional<Watermarks> readWatermarks(db::Connection &conn);

// Last Seq #: stores a typed watermark (0 daily bill, 1 stock card). The text must be a
// whole number; anything else is refused with the server's conversion error, so the feed
// never compares its SequenceNumber with text.
void setWatermark(db::Connection &conn, int feed, const QString &typed);

// Inquire: "-------------" and the nine totals, each after its 24-character label; empty
// when the patient has no tbPatient2 row.
QStringList inquireTotals(db::Connection &conn, const QString &idNum);

// Test: opens the patient's record for update; throws DbError when it cannot.
void testPatientQuery(db::Connection &conn, const QString &idNum);

// Init: the start date becomes the admission of the earliest patient still admitted; the
// totals of the patients still admitted and of those admitted on or after the start date
// are zeroed, and both watermarks are set to the first rows on or after it. The zeroing and
// the two watermarks are one transaction: a failure leaves totals and watermarks as they were.
struct InitOutcome {
    QString startDate;              // txtStartDate afterwards
    QString lastIdNum;              // txtLastIDNum; empty when no patient is admitted
    bool foundAdmitted = false;
    QString zeroStatement;          // the statement logged with LogLine
    QString dailyBox, stockBox;     // txtLastSequenceNum(0) and (1) afterwards
    std::optional<qint64> dailyFound;   // "set to " is shown when the daily bill had a row
};
InitOutcome initFromStartDate(db::Connection &conn, const QString &typedStartDate, const QString &dailyBox,
                              const QString &stockBox);

} // namespace billing
