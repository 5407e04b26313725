#pragma once

#include "admin/AuditRun.h"
#include "admin/AuditTable.h"

#include <QDate>
#include <QVariant>
#include <QVector>
#include <optional>

namespace db { class Connection; }

// The date range of the cancelled-transactions report as the operator typed it
// ("mm/dd/yyyy"; either may be empty for no limit on that side).
struct CancelledTransOptions {
    QString startDate;
    QString endDate;
    // Every matching row, oldest cancellation first, instead of the newest 1000 (the headless
    // exports, which stream the rows and so need not hold them).
    bool all = false;
};

// How many rows the report lists at most unless asked for all of them.
inline constexpr int CancelledTransCap = 1000;

// The query of the report: its text and the values of its date conditions.
struct AuditQuery {
    QString sql;
    QVector<QVariant> params;
};

// A typed date ("mm/dd/yyyy", one-digit month or day allowed); an invalid QDate otherwise.
QDate parseAuditDate(const QString &text);

inline const QString StartAfterEndText = QStringLiteral("the start date is after the end date");

// The query for `options`, or nothing (with *error saying which box holds what) when a
// non-empty box is not a date, or one holding StartAfterEndText (with both dates) when the
// range is reversed. A start date counts from the start of that day; an end date
// includes the whole of that day.
std::optional<AuditQuery> cancelledTransQuery(const CancelledTransOptions &options, QString *error);

// The rows the report's query matches, whatever the cap: the same conditions, counted.
AuditQuery cancelledTransCountQuery(const AuditQuery &query);

// The report's 13 column headers (the last column is left empty).
QStringList cancelledTransHeaders();

// Fills `table` with the cancelled cashier payments of the range, oldest cancellation first
// each with the state of the laboratory and radiology requests its items
// paid for (the latest 1000 when more match, and then result.matched says how many did), and
// colours column 0: red when a laboratory request is still waiting or an examination is
// finished, green for any other request found. With run.rowDone set, it is called after each
// finished row and may take the rows out of the table (a streamed export).
AuditBuildResult buildCancelledTrans(db::Connection &c, const CancelledTransOptions &options, AuditTable &table,
                                     const AuditRun &run = {});

// "showing the newest 1000 of 1 000 068" when the cap cut the list, else empty.
QString cancelledTransCutText(const AuditBuildResult &result);
// The printed report's title line: the title, and the cut in brackets when there is one.
QString cancelledTransTitle(const QString &title, const QString &cut);

// "From <start> to <end>" for the report heading, with "(any)" for an empty box.
QString cancelledTransRangeText(const CancelledTransOptions &options);
