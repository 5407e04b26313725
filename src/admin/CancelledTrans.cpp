#include "admin/CancelledTrans.h"

#include "admin/AuditQueries.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int Red = 255;
// The last day a SQL Server datetime can hold.
const QDate LastDay(9999, 12, 31);
constexpr int Green = 65280;

enum Column { TransDate, RevenueID, Amount, PaymentFor, Status, Particulars, HostName, EncoderID, CancelledBy,
              UserID, RequestNum, CancelDate };

const QString BaseSql = QStringLiteral(
    "select top 1000 idnum,CancelledBy,* from billing..tbCashORMaster WITH (NOLOCK) where CancelDate is not null and status ='C'");

void note(const AuditRun &run, const QString &text)
{
    if (run.log)
        run.log(text);
}

// Looks up the requests of each laboratory, X-ray and ultrasound item of the payment.
void walkItems(db::Connection &c, AuditTable &table, int row, const QString &paymentFor, const AuditRun &run)
{
    const QStringList items = paymentFor.split(u';', Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QString code = item.left(2);
        if (code == QLatin1String("LB")) {
            ColourRequestRow(table, row, Green, false);
            note(run, item);
            for (const LabRequest &r : laboratoryRequests(c, item)) {
                note(run, QStringLiteral("   ") + r.requestNum + u' ' + r.status);
                table.setCell(row, Status, item + QStringLiteral(": ") + r.status);
                if (r.status == QLatin1String("W"))
                    ColourRequestRow(table, row, Red, false);
            }
        } else if (code == QLatin1String("XR") || code == QLatin1String("US")) {
            const auto request = radiologyRequest(c, item, code == QLatin1String("XR") ? QStringLiteral("XR") : QStringLiteral("UL"));
            if (!request)
                continue;
            table.setCell(row, Status, item + QStringLiteral(": ") + request->swfin);
            ColourRequestRow(table, row, request->swfin == QLatin1String("Y") ? Red : Green, false);
            table.setCell(row, RequestNum, request->requestNum);
        }
    }
}

} // namespace

QDate parseAuditDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("M/d/yyyy"));
}

std::optional<AuditQuery> cancelledTransQuery(const CancelledTransOptions &options, QString *error)
{
    AuditQuery q{BaseSql, {}};
    const auto dateOf = [error](const QString &text, const char *box, QDate *out) {
        if (text.trimmed().isEmpty())
            return true;
        *out = parseAuditDate(text);
        if (out->isValid())
            return true;
        if (error)
            *error = QStringLiteral("%1 is not a date (mm/dd/yyyy): %2").arg(QLatin1String(box), text);
        return false;
    };
    QDate start, end;
    if (!dateOf(options.startDate, "Start Date", &start) || !dateOf(options.endDate, "End Date", &end))
        return std::nullopt;
    if (start.isValid() && end.isValid() && start > end) {
        if (error)
            *error = QStringLiteral("Start Date %1, End Date %2: %3.")
                         .arg(options.startDate.trimmed(), options.endDate.trimmed(), StartAfterEndText);
        return std::nullopt;
    }
    if (start.isValid()) {
        q.sql += QStringLiteral(" and TransDate >= ?");
        q.params.append(QDateTime(start, QTime(0, 0)));
    }
    // Before the next midnight, so that the last second's fractions are in as well. The last
    // day of the calendar has no next day the date type can hold: nothing lies beyond it.
    if (end.isValid() && end < LastDay) {
        q.sql += QStringLiteral(" and TransDate < ?");
        q.params.append(QDateTime(end.addDays(1), QTime(0, 0)));
    }
    // The latest 1000 cancellations (turned round to oldest first when read): an ascending
    // TOP would stop at the oldest 1000 and never show this month's.
    q.sql += QStringLiteral(" order by CancelDate desc");
    return q;
}

QStringList cancelledTransHeaders()
{
    return {QStringLiteral("TransDate"), QStringLiteral("RevenueID"), QStringLiteral("Amount"), QStringLiteral("PaymentFor"),
            QStringLiteral("Status"), QStringLiteral("Particulars"), QStringLiteral("Host_Name"), QStringLiteral("EncoderID"),
            QStringLiteral("CancelledBy"), QStringLiteral("UserID"), QStringLiteral("RequestNum"), QStringLiteral("CancelDate"),
            QString()};
}

QString cancelledTransRangeText(const CancelledTransOptions &options)
{
    const auto shown = [](const QString &t) { return t.trimmed().isEmpty() ? QStringLiteral("(any)") : t.trimmed(); };
    return QStringLiteral("From %1 to %2").arg(shown(options.startDate), shown(options.endDate));
}

AuditBuildResult buildCancelledTrans(db::Connection &c, const CancelledTransOptions &options, AuditTable &table,
                                     const AuditRun &run)
{
    table.reset(cancelledTransHeaders());
    table.widths[TransDate] = table.widths[PaymentFor] = table.widths[Status] = 2100;
    table.widths[EncoderID] = 2000;
    AuditBuildResult result;
    const auto query = cancelledTransQuery(options, &result.error);
    if (!query)
        return result;
    try {
        c.setDefaultDatabase(QStringLiteral("BILLING"));
        db::ResultSet latest = c.query(query->sql, query->params);
        std::reverse(latest.rows.begin(), latest.rows.end());
        db::Recordset rs(nullptr, std::move(latest), false);
        table.rows.reserve(rs.recordCount());
        // Found once: Recordset::field(-1) reports a missing column as a lookup by name would.
        const auto column = [&rs](const char *name) { return rs.fieldIndex(QLatin1String(name)); };
        const int transDate = column("TransDate"), revenueId = column("RevenueID"), amount = column("Amount"),
                  paymentForAt = column("PaymentFor"), particulars = column("Particulars"), host = column("Host_Name"),
                  encoder = column("EncoderID"), cancelledBy = column("CancelledBy"), user = column("UserID"),
                  cancelDate = column("CancelDate");
        const auto field = [&rs](int at) { return db::fieldText(rs.field(at)); };
        // A few dozen staff sign a thousand payments: each name is looked up once.
        QHash<QString, QString> names;
        const auto employee = [&](int at) {
            const QString id = field(at);
            auto it = names.constFind(id);
            if (it == names.cend())
                it = names.insert(id, GetEmployeeName(c, id));
            return it.value();
        };
        for (; !rs.eof(); rs.moveNext()) {
            const QString paymentFor = field(paymentForAt);
            const int row = table.appendRow({field(transDate), field(revenueId), field(amount), paymentFor, QString(),
                                             field(particulars), field(host), employee(encoder), employee(cancelledBy),
                                             employee(user), QString(), field(cancelDate)});
            ++result.rows;
            walkItems(c, table, row, paymentFor, run);
            if (run.yield)
                run.yield();
        }
    } catch (const std::exception &e) {
        result.error = db::errorDescription(e);
    }
    return result;
}
