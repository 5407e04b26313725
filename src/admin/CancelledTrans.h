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
};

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

// The report's 13 column headers (the last column is left empty).
QStringList cancelledTransHeaders();

// Fills `table` with the cancelled cashier payments of the range, oldest cancellation first
// each with the state of the laboratory and radiology requests its items
// paid for (the latest 1000 when more match), and colours column 0: red when a laboratory request is still waiting or an
// examination is finished, green for any other request found.
AuditBuildResult buildCancelledTrans(db::Connection &c, const CancelledTransOptions &options, AuditTable &table,
                                     const AuditRun &run = {});

// "From <start> to <end>" for the report heading, with "(any)" for an empty box.
QString cancelledTransRangeText(const CancelledTransOptions &options);
