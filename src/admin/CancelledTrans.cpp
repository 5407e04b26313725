/*
 * Builds the cancelled-cashier-payments audit. cancelledTransQuery turns the typed date range into
 * parameterised SQL, and buildCancelledTrans runs it, adding one row per payment, resolving staff
 * ids to names and walking the payment's items to fill and colour the request columns. The capped
 * variant fetches the newest cancellations, replays them oldest first and, when the cap is
 * reached, counts every match with cancelledTransCountQuery. The uncapped variant streams rows in
 * ascending order. Both variants are made by editing the BaseSql text, so the query must keep
 * starting with SelectList and ending with an order by clause.
 */
#include "admin/CancelledTrans.h"

#include "admin/AuditQueries.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "platform/AmountText.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

constexpr int Red = 255;
// The last day a SQL Server datetime can hold.
const QDate LastDay(9999, 12, 31);
constexpr int Green = 65280;

// Positions in the report's table, in the same order as cancelledTransHeaders; the unnamed 13th
// column has no entry.
enum Column { TransDate, RevenueID, Amount, PaymentFor, Status, Particulars, HostName, EncoderID, CancelledBy,
              UserID, RequestNum, CancelDate };

const QString SelectList = QStringLiteral("select top 1000 idnum,CancelledBy,*");
const QString BaseSql = SelectList + QStringLiteral(
    " from billing..tbCashORMaster WITH (NOLOCK) where CancelDate is not null and status ='C'");
const QString NewestFirst = QStringLiteral(" order by CancelDate desc");

// 1000068 as "1 000 068".
QString grouped(qint64 n)
{
    QString digits = QString::number(n);
    // Inserts a space every three digits from the right and stops before the leading digit or the
    // minus sign: 1000068 gets spaces at positions 4 and 1, and -1000 becomes "-1 000".
    for (qsizetype at = digits.size() - 3; at > (n < 0 ? 1 : 0); at -= 3)
        digits.insert(at, u' ');
    return digits;
}

// Column positions of the report's fields in a result, found once by name.
struct Fields {
    explicit Fields(const QStringList &columns)
    {
        const auto at = [&columns](const char *name) {
            // Names match without regard to case and the first match wins; the query selects
            // CancelledBy before *, so the explicitly selected copy is the one used.
            for (int i = 0; i < columns.size(); ++i)
                if (columns.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        transDate = at("TransDate"), revenueId = at("RevenueID"), amount = at("Amount"), paymentFor = at("PaymentFor"),
        particulars = at("Particulars"), host = at("Host_Name"), encoder = at("EncoderID"),
        cancelledBy = at("CancelledBy"), user = at("UserID"), cancelDate = at("CancelDate");
    }
    // A missing column fails as a lookup by name would.
    static QString text(const db::Row &row, int at)
    {
        if (at < 0 || at >= row.size())
            throw db::DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
        return db::fieldText(row.at(at));
    }
    int transDate, revenueId, amount, paymentFor, particulars, host, encoder, cancelledBy, user, cancelDate;
};

void note(const AuditRun &run, const QString &text)
{
    if (run.log)
        run.log(text);
}

// Looks up the requests of each laboratory, X-ray and ultrasound item of the payment.
void walkItems(db::Connection &c, AuditTable &table, int row, const QString &paymentFor, const AuditRun &run)
{
    // PaymentFor holds item codes separated by ';'. Empty pieces are skipped, and the first two
    // characters of each piece pick the department.
    const QStringList items = paymentFor.split(u';', Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QString code = item.left(2);
        if (code == QLatin1String("LB")) {
            // A laboratory item turns column 0 green before its requests are read. Each request
            // then overwrites the Status cell, so the last one read is what stays. Any request in
            // state W turns the cell red, and no later request undoes that.
            ColourRequestRow(table, row, Green, false);
            note(run, item);
            for (const LabRequest &r : laboratoryRequests(c, item)) {
                note(run, QStringLiteral("   ") + r.requestNum + u' ' + r.status);
                table.setCell(row, Status, item + QStringLiteral(": ") + r.status);
                if (r.status == QLatin1String("W"))
                    ColourRequestRow(table, row, Red, false);
            }
        } else if (code == QLatin1String("XR") || code == QLatin1String("US")) {
            // Ultrasound items are looked up under section UL. An item with no assessment or
            // request is skipped and leaves the row unchanged.
            const auto request = radiologyRequest(c, item, code == QLatin1String("XR") ? QStringLiteral("XR") : QStringLiteral("UL"));
            if (!request)
                continue;
            table.setCell(row, Status, item + QStringLiteral(": ") + request->swfin);
            // swfin "Y" paints red and anything else green. With several radiology items, the last
            // one found sets Status, RequestNum and the colour.
            ColourRequestRow(table, row, request->swfin == QLatin1String("Y") ? Red : Green, false);
            table.setCell(row, RequestNum, request->requestNum);
        }
    }
}

} // namespace

QDate parseAuditDate(const QString &text)
{
    // Surrounding spaces are removed before the text is read as month/day/year.
    return QDate::fromString(text.trimmed(), QStringLiteral("M/d/yyyy"));
}

std::optional<AuditQuery> cancelledTransQuery(const CancelledTransOptions &options, QString *error)
{
    AuditQuery q{BaseSql, {}};
    const auto dateOf = [error](const QString &text, const char *box, QDate *out) {
        // An empty box leaves its date invalid, which below means no condition on that side.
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
    // The check runs only when both boxes hold dates; a single date can never be reversed.
    if (start.isValid() && end.isValid() && start > end) {
        if (error)
            *error = QStringLiteral("Start Date %1, End Date %2: %3.")
                         .arg(options.startDate.trimmed(), options.endDate.trimmed(), StartAfterEndText);
        return std::nullopt;
    }
    if (start.isValid()) {
        q.sql += QStringLiteral(" and TransDate >= ?");
        // The start date is midnight of that day and is passed as a parameter rather than written
        // into the SQL text.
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
    q.sql += NewestFirst;
    if (options.all) {
        // For all rows, the select list with TOP 1000 is swapped for one without it and the
        // descending order is replaced by ascending. Rows then arrive oldest first and can be
        // streamed without being reversed.
        q.sql.replace(0, SelectList.size(), QStringLiteral("select idnum,CancelledBy,*"));
        q.sql.chop(NewestFirst.size());
        q.sql += QStringLiteral(" order by CancelDate asc");
    }
    return q;
}

QString cancelledTransTitle(const QString &title, const QString &cut)
{
    // An empty cut leaves the title as it is; otherwise the title gets, for example, " (showing
    // the newest 1000 of 1 200)".
    return cut.isEmpty() ? title : title + QStringLiteral(" (") + cut + u')';
}

AuditQuery cancelledTransCountQuery(const AuditQuery &query)
{
    AuditQuery count = query;
    // The conditions, and therefore the parameters, stay the same, while the select list becomes
    // count(*) and everything from the last order by on is cut off.
    count.sql.replace(0, SelectList.size(), QStringLiteral("select count(*)"));
    count.sql.truncate(count.sql.lastIndexOf(QLatin1String(" order by ")));
    return count;
}

QString cancelledTransCutText(const AuditBuildResult &result)
{
    // matched is -1 when no count was taken, so this returns empty then as well. 1000 rows of
    // 1000068 gives "showing the newest 1000 of 1 000 068".
    if (result.matched <= result.rows)
        return QString();
    return QStringLiteral("showing the newest %1 of %2").arg(result.rows).arg(grouped(result.matched));
}

QStringList cancelledTransHeaders()
{
    // The empty 13th header gives a column that the exports and the printed report leave out,
    // since both skip header-less columns.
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
    // Widths are in twips, and columns not set here keep DefaultWidth. Only Amount is flagged as
    // money and right-aligned.
    table.widths[TransDate] = table.widths[PaymentFor] = table.widths[Status] = 2100;
    table.widths[EncoderID] = 2000;
    table.amounts[Amount] = true;
    AuditBuildResult result;
    const auto query = cancelledTransQuery(options, &result.error);
    // A bad date range returns with the error set and no rows, leaving the table holding only its
    // headers.
    if (!query)
        return result;
    try {
        c.setDefaultDatabase(QStringLiteral("BILLING"));
        // A few dozen staff sign a thousand payments: each name is looked up once.
        QHash<QString, QString> names;
        const auto employee = [&](const QString &id) {
            // An id is queried only the first time it appears, including an id whose name comes
            // back empty.
            auto it = names.constFind(id);
            if (it == names.cend())
                it = names.insert(id, GetEmployeeName(c, id));
            return it.value();
        };
        // Filled from the result's column names before any row is added: right after the query in
        // the capped case, or by the row sink's column callback when streaming.
        std::optional<Fields> at;
        const auto addRow = [&](const db::Row &r) {
            const QString paymentFor = Fields::text(r, at->paymentFor);
            // Status and RequestNum start empty for walkItems to fill, and appendRow pads the 13th
            // column. Each staff id is shown as a name.
            const int row = table.appendRow({Fields::text(r, at->transDate), Fields::text(r, at->revenueId),
                                             platform::amountText(Fields::text(r, at->amount)), paymentFor, QString(),
                                             Fields::text(r, at->particulars), Fields::text(r, at->host),
                                             employee(Fields::text(r, at->encoder)), employee(Fields::text(r, at->cancelledBy)),
                                             employee(Fields::text(r, at->user)), QString(), Fields::text(r, at->cancelDate)});
            ++result.rows;
            // Items are walked before rowDone, which may remove the rows, so row is still a valid
            // index here.
            walkItems(c, table, row, paymentFor, run);
            if (run.rowDone)
                run.rowDone(table);
            if (run.yield)
                run.yield();
        };
        if (options.all) {
            c.queryRows(query->sql, query->params,
                        db::RowSink{[&at](const QStringList &columns) { at.emplace(columns); }, addRow});
        } else {
            db::ResultSet latest = c.query(query->sql, query->params);
            at.emplace(latest.columns);
            table.rows.reserve(latest.rows.size());
            // The query returns newest first, so reading it backwards lists the rows oldest first.
            std::for_each(latest.rows.crbegin(), latest.rows.crend(), addRow);
            // A full result means more rows may match, so the count runs with the same parameters.
            // With fewer rows the list is complete and matched stays -1.
            if (latest.rows.size() >= CancelledTransCap)
                result.matched = c.scalar(cancelledTransCountQuery(*query).sql, query->params).toLongLong();
        }
    } catch (const std::exception &e) {
        // Any failure, including the DbError from Fields::text, ends the build; the rows already
        // added stay in the table and result.rows counts them.
        result.error = db::errorDescription(e);
    }
    return result;
}
