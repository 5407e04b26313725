#pragma once

#include <QString>
#include <QVector>
#include <optional>

namespace db { class Connection; struct ResultSet; }

// The look-ups of the audit reports. Every value reaches SQL as a parameter; database errors
// reach the caller as db::DbError.

// "Last, First( id)": the employee's display name; empty when the id is not in the password table.
QString GetEmployeeName(db::Connection &c, const QString &employeeId);

struct LabRequest {
    QString requestNum;
    QString status;
};
// The laboratory requests filed under a payment item, in request-number order.
QVector<LabRequest> laboratoryRequests(db::Connection &c, const QString &item);

struct RadiologyRequest {
    QString swfin;
    QString requestNum;
};
// The radiology request of a payment item: the item's assessment gives the receipt number,
// under which section `sectionCode` ("XR" or "UL") files its request. Nothing when either
// is missing.
std::optional<RadiologyRequest> radiologyRequest(db::Connection &c, const QString &item, const QString &sectionCode);
