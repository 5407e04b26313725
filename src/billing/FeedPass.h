#pragma once

#include "billing/LogBox.h"

#include <QString>
#include <functional>

namespace db { class Connection; }

// Process: one pass of the running bill-totals updater. In feed mode (no patient ID) it adds
// up to 20 new rows of the daily bill and 20 of the stock card to the patients' totals,
// re-checks each patient's credit line and moves the two watermarks; in listing mode it lists
// one patient's rows with subtotals per revenue code and writes nothing.
namespace billing {

struct FeedPassOptions {
    QString idNum;              // txtIDNum: empty selects feed mode
    bool writeIcu = false;      // chkOkeyRev(0): OkeyICU may be written
    bool writeDiet = false;     // chkOkeyRev(1): OkeyDiet may be written
};

// What the window shows while a pass runs, and how it yields; every member may be empty.
struct FeedPassView {
    std::function<void(bool)> showComputing;            // lblComputing
    std::function<void(bool)> showHasData;              // lblHasData
    std::function<void(int feed, qint64 seq)> showWatermark;   // txtLastSequenceNum(feed)
    std::function<void()> processEvents;                // after every row
    std::function<bool()> stopRequested;                // tested before every row
};

struct FeedPassResult {
    bool failed = false;
    QString error;              // the text the log box received, empty when the pass ended normally
    bool hasData = false;       // the pass met at least one row
    int interval = 0;           // the next pass in ms (1000 or 50000); 0 after a failure: keep the previous
    int dailyRows = 0;          // daily-bill rows applied (feed) or listed
    int stockRows = 0;          // stock-card rows applied or listed
};

inline constexpr int BusyInterval = 1000;
inline constexpr int IdleInterval = 50000;
inline constexpr int FeedBatch = 20;

// Each feed row is applied in one transaction with its watermark, which moves only forward:
// a row whose SequenceNumber the watermark has already passed (another updater took it, or
// the watermark was set past it meanwhile) is left alone.
FeedPassResult Process(db::Connection &conn, LogBox &log, const FeedPassOptions &options,
                       const FeedPassView &view = {});

} // namespace billing
