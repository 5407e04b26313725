/*
 * Implements the T-SQL style scalar functions that registerFunctions attaches to a SQLite
 * connection, plus a LIKE that ignores letter case and understands bracket classes. Each fn*
 * callback reads its arguments through argText, parseNumber or toDateTime, and answers with
 * resultText, resultError or a plain SQLite result. An error result makes the running statement
 * fail with that message. Date-times pass between the functions as text: each date function parses
 * its input and writes its output again through formatDateTime. Most of them return NULL when a
 * value argument is NULL.
 */
#include "db/embedded/SqlFunctions.h"
#include "db/embedded/ValueConversion.h"
#include "platform/Clock.h"

#include <QUuid>
#include <sqlite3.h>
#include <cmath>

namespace db::embedded {

namespace {

// In the files' own encoding (UTF-8), so SQLite converts nothing on either side.
QString argText(sqlite3_value *v)
{
    // The text is fetched before the byte count, which then measures the UTF-8 form; a NULL value
    // yields a null pointer and 0 bytes, so the result is an empty string.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    // SQLite copies the message, and the statement then fails with it.
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

bool isNull(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// A value as a date-time: stored text, 'mm/dd/yyyy' text, or a number of days after 1900-01-01.
// Blank text is the day 0 of that count, as the server reads an empty date box.
bool toDateTime(sqlite3_value *v, QDateTime *out)
{
    const int type = sqlite3_value_type(v);
    const QDateTime dayZero(QDate(1900, 1, 1), QTime(0, 0));
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // Numbers are days, fractions included, rounded to the millisecond: 1.5 gives noon of the
        // day after day zero, and a negative count goes before day zero.
        const double days = sqlite3_value_double(v);
        *out = dayZero.addMSecs(qint64(std::llround(days * 86400000.0)));
        return true;
    }
    // Blank text means day zero; any other text goes to parseDateTimeText, and an invalid result
    // reports failure.
    const QString text = argText(v);
    *out = text.trimmed().isEmpty() ? dayZero : parseDateTimeText(text);
    return out->isValid();
}

void fnGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Reads the clock on each call, so it is registered as non-deterministic.
    resultText(ctx, formatDateTime(platform::clock().now()));
}

void fnDateTime(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    QDateTime dt;
    if (!toDateTime(argv[0], &dt))
        return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    resultText(ctx, formatDateTime(dt));
}

// A literal compared with a date-time column: its stored form when it reads as a date,
// else the text itself (so that the comparison behaves as before for other text).
void fnDateLiteral(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Only text is converted; NULL, numbers and blobs come back unchanged.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    QDateTime dt;
    // Text that is not a date, such as 'abc', stays as it was; blank text becomes day zero.
    if (!toDateTime(argv[0], &dt))
        return sqlite3_result_value(ctx, argv[0]);
    resultText(ctx, formatDateTime(dt));
}

void fnDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    QDateTime dt;
    if (!toDateTime(argv[0], &dt))
        return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    // The time of day is dropped.
    resultText(ctx, dt.date().toString(QStringLiteral("yyyy-MM-dd")));
}

QString numberText(double d)
{
    // Whole values below 10^15 print without a fraction, so 42.0 gives '42'; all others use 15
    // significant digits, so 0.1 stays '0.1' and 3e15 prints as '3e+15'.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString styled(const QDateTime &dt, int style)
{
    // Any code not listed falls to the default, which shows an abbreviated month name, the day
    // without padding, the year, and a 12-hour time with AM or PM.
    switch (style) {
    case 101: return dt.toString(QStringLiteral("MM/dd/yyyy"));
    case 1: return dt.toString(QStringLiteral("MM/dd/yy"));
    case 103: return dt.toString(QStringLiteral("dd/MM/yyyy"));
    case 102: return dt.toString(QStringLiteral("yyyy.MM.dd"));
    case 108: return dt.toString(QStringLiteral("HH:mm:ss"));
    case 112: return dt.toString(QStringLiteral("yyyyMMdd"));
    case 120: return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 121: return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default: return dt.toString(QStringLiteral("MMM d yyyy h:mmAP"));
    }
}

void fnText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // A missing length or style is -1; a length of 0 or below never truncates.
    const int length = argc > 1 ? sqlite3_value_int(argv[1]) : -1;
    const int style = argc > 2 ? sqlite3_value_int(argv[2]) : -1;
    QString s;
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER)
        s = QString::number(sqlite3_value_int64(argv[0]));
    else if (type == SQLITE_FLOAT)
        s = numberText(sqlite3_value_double(argv[0]));
    else
        s = argText(argv[0]);
    // A style only reformats text that parses as a date-time; numbers and other text keep their
    // plain form.
    if (style >= 0 && type == SQLITE_TEXT) {
        const QDateTime dt = parseDateTimeText(s);
        if (dt.isValid())
            s = styled(dt, style);
    }
    // Length counts UTF-16 units, so 'abcdef' with length 3 becomes 'abc'.
    if (length > 0 && s.size() > length)
        s.truncate(length);
    resultText(ctx, s);
}

bool parseNumber(sqlite3_value *v, double *d)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        *d = sqlite3_value_double(v);
        return true;
    }
    // Text is trimmed, and blank text counts as 0 and succeeds, so ' 12.5 ' gives 12.5 and 'abc'
    // fails. A NULL also reads as blank here, which is why callers test for NULL first.
    bool ok = false;
    const QString s = argText(v).trimmed();
    *d = s.isEmpty() ? 0 : s.toDouble(&ok);
    return ok || s.isEmpty();
}

void fnInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Integers skip the double route, which would lose exactness above 2^53.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    double d = 0;
    if (!parseNumber(argv[0], &d))
        return resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                                    .arg(argText(argv[0])));
    // Truncates toward zero: '-2.7' gives -2 and blank text gives 0.
    sqlite3_result_int64(ctx, qint64(std::trunc(d)));
}

// A text literal compared with or stored into a number column, converted as SQL Server does.
void fnNumberLiteral(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    // Tried in this order: blank gives 0, then a whole number, then a real, then true or false as
    // 1 or 0. So '12' stays integer 12, while '1.5' becomes 1.5.
    const QString s = argText(argv[0]).trimmed();
    if (s.isEmpty())
        return sqlite3_result_int(ctx, 0);
    bool ok = false;
    const qint64 i = s.toLongLong(&ok);
    if (ok)
        return sqlite3_result_int64(ctx, i);
    const double d = s.toDouble(&ok);
    if (ok)
        return sqlite3_result_double(ctx, d);
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return sqlite3_result_int(ctx, 1);
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return sqlite3_result_int(ctx, 0);
    // The message quotes the untrimmed text.
    resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.").arg(argText(argv[0])));
}

void fnReal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    double d = 0;
    if (!parseNumber(argv[0], &d))
        return resultError(ctx, QStringLiteral("Error converting data type varchar to numeric."));
    sqlite3_result_double(ctx, d);
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    QString s = argText(argv[0]);
    int n = int(s.size());
    // Only trailing spaces are ignored: 'ab  ' counts 2 and ' ab' counts 3; tabs are counted.
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    sqlite3_result_int(ctx, n);
}

void fnCharIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // argv[0] is what to find and argv[1] is where to look. A start below 1 counts as 1, and
    // indexOf's -1 for no match becomes 0; finding 'b' in 'ABC' gives 2.
    const int start = argc > 2 ? qMax(1, sqlite3_value_int(argv[2])) : 1;
    sqlite3_result_int(ctx, int(argText(argv[1]).indexOf(argText(argv[0]), start - 1, Qt::CaseInsensitive)) + 1);
}

// The site's databases compare text without regard to letter case, and REPLACE finds what it
// replaces the same way (SQLite's replace matches the exact case).
void fnReplace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    QString text = argText(argv[0]);
    const QString find = argText(argv[1]);
    // An empty search string leaves the text unchanged instead of being handed to
    // QString::replace.
    if (!find.isEmpty())
        text.replace(find, argText(argv[2]), Qt::CaseInsensitive);
    resultText(ctx, text);
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // A negative count gives an empty string; a count beyond the length gives the whole text.
    resultText(ctx, argText(argv[0]).left(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).right(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnIsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d = 0;
    // Always 1 or 0, never NULL; unlike parseNumber alone, blank text gives 0 here.
    sqlite3_result_int(ctx, !isNull(argv[0]) && !argText(argv[0]).trimmed().isEmpty() && parseNumber(argv[0], &d));
}

void fnNewId(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Uppercase hexadecimal in 8-4-4-4-12 groups without braces, and a new value on each call,
    // which is why it is non-deterministic.
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

enum class Part { Year, Quarter, Month, DayOfYear, Day, Week, WeekDay, Hour, Minute, Second, Millisecond, Unknown };

// Matching ignores case, so 'YY', 'yyyy' and 'Year' all give Year. An unlisted name gives Unknown,
// which every caller turns into the datepart error.
Part partOf(const QString &p)
{
    const QString s = p.toLower();
    if (s == QLatin1String("year") || s == QLatin1String("yy") || s == QLatin1String("yyyy")) return Part::Year;
    if (s == QLatin1String("quarter") || s == QLatin1String("qq") || s == QLatin1String("q")) return Part::Quarter;
    if (s == QLatin1String("month") || s == QLatin1String("mm") || s == QLatin1String("m")) return Part::Month;
    if (s == QLatin1String("dayofyear") || s == QLatin1String("dy") || s == QLatin1String("y")) return Part::DayOfYear;
    if (s == QLatin1String("day") || s == QLatin1String("dd") || s == QLatin1String("d")) return Part::Day;
    if (s == QLatin1String("week") || s == QLatin1String("wk") || s == QLatin1String("ww")) return Part::Week;
    if (s == QLatin1String("weekday") || s == QLatin1String("dw")) return Part::WeekDay;
    if (s == QLatin1String("hour") || s == QLatin1String("hh")) return Part::Hour;
    if (s == QLatin1String("minute") || s == QLatin1String("mi") || s == QLatin1String("n")) return Part::Minute;
    if (s == QLatin1String("second") || s == QLatin1String("ss") || s == QLatin1String("s")) return Part::Second;
    if (s == QLatin1String("millisecond") || s == QLatin1String("ms")) return Part::Millisecond;
    return Part::Unknown;
}

void badPart(sqlite3_context *ctx, sqlite3_value *v)
{
    resultError(ctx, QStringLiteral("'%1' is not a recognized datepart option.").arg(argText(v)));
}

// Counts boundaries crossed, as T-SQL's DATEDIFF does (22:30 to 08:10 next day is 10 hours).
void fnDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    QDateTime a, b;
    if (!toDateTime(argv[1], &a) || !toDateTime(argv[2], &b))
        return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    // Whole calendar days between the two dates, with times ignored; the time parts below start
    // from this count and add the difference of the truncated times.
    const qint64 days = a.date().daysTo(b.date());
    // Milliseconds are dropped, so Second counts second boundaries while Millisecond takes the
    // exact difference.
    auto secsOfDay = [](const QDateTime &x) { return qint64(x.time().msecsSinceStartOfDay() / 1000); };
    qint64 r = 0;
    switch (partOf(argText(argv[0]))) {
    // Only the year numbers count: the last day of one year to the first day of the next is 1.
    case Part::Year: r = b.date().year() - a.date().year(); break;
    // Compares quarters counted from year 0: December to the following January gives (y+1)*4+0
    // minus (y*4+3), which is 1.
    case Part::Quarter: r = (b.date().year() * 4 + (b.date().month() - 1) / 3) - (a.date().year() * 4 + (a.date().month() - 1) / 3); break;
    // The day of the month is ignored: the 31st to the 1st of the next month is 1.
    case Part::Month: r = (b.date().year() * 12 + b.date().month()) - (a.date().year() * 12 + a.date().month()); break;
    // DayOfYear and WeekDay count plain days as well.
    case Part::Day: case Part::DayOfYear: case Part::WeekDay: r = days; break;
    // Counts Sundays crossed, since dayOfWeek % 7 puts Sunday at 0. Saturday to the next Sunday is
    // (1 + 6 - 0) / 7 = 1; Sunday to the following Saturday is (6 + 0 - 6) / 7 = 0.
    case Part::Week: r = (days + (a.date().dayOfWeek() % 7) - (b.date().dayOfWeek() % 7)) / 7; break;
    case Part::Hour: r = days * 24 + secsOfDay(b) / 3600 - secsOfDay(a) / 3600; break;
    case Part::Minute: r = days * 1440 + secsOfDay(b) / 60 - secsOfDay(a) / 60; break;
    case Part::Second: r = days * 86400 + secsOfDay(b) - secsOfDay(a); break;
    case Part::Millisecond: r = a.msecsTo(b); break;
    case Part::Unknown: return badPart(ctx, argv[0]);
    }
    sqlite3_result_int64(ctx, r);
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    QDateTime d;
    if (!toDateTime(argv[2], &d))
        return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    // A fractional count is cut to its integer part by sqlite3_value_int64.
    const qint64 n = sqlite3_value_int64(argv[1]);
    switch (partOf(argText(argv[0]))) {
    // Qt moves a day that does not exist in the target month to that month's last day, so the 31st
    // plus one month can land on the 30th or earlier.
    case Part::Year: d = d.addYears(int(n)); break;
    case Part::Quarter: d = d.addMonths(int(n * 3)); break;
    case Part::Month: d = d.addMonths(int(n)); break;
    case Part::Day: case Part::DayOfYear: case Part::WeekDay: d = d.addDays(n); break;
    case Part::Week: d = d.addDays(n * 7); break;
    case Part::Hour: d = d.addSecs(n * 3600); break;
    case Part::Minute: d = d.addSecs(n * 60); break;
    case Part::Second: d = d.addSecs(n); break;
    case Part::Millisecond: d = d.addMSecs(n); break;
    case Part::Unknown: return badPart(ctx, argv[0]);
    }
    resultText(ctx, formatDateTime(d));
}

// datetime + days: a fraction of a day is hours, minutes and seconds.
void fnDatePlus(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    QDateTime d;
    if (!toDateTime(argv[0], &d))
        return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    // Fractions of a day become time, rounded to the millisecond: 0.25 adds 6 hours, and -1 goes
    // back one day.
    resultText(ctx, formatDateTime(d.addMSecs(qRound64(sqlite3_value_double(argv[1]) * 86400000.0))));
}

void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    QDateTime d;
    if (!toDateTime(argv[1], &d))
        return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    qint64 r = 0;
    switch (partOf(argText(argv[0]))) {
    case Part::Year: r = d.date().year(); break;
    // Months 1 to 3 give 1; months 10 to 12 give 4.
    case Part::Quarter: r = (d.date().month() - 1) / 3 + 1; break;
    case Part::Month: r = d.date().month(); break;
    case Part::DayOfYear: r = d.date().dayOfYear(); break;
    case Part::Day: r = d.date().day(); break;
    // Qt's weekNumber gives the ISO 8601 week of the year.
    case Part::Week: r = d.date().weekNumber(); break;
    // Qt numbers Monday 1 to Sunday 7; % 7 + 1 makes Sunday 1 and Saturday 7.
    case Part::WeekDay: r = d.date().dayOfWeek() % 7 + 1; break;
    case Part::Hour: r = d.time().hour(); break;
    case Part::Minute: r = d.time().minute(); break;
    case Part::Second: r = d.time().second(); break;
    case Part::Millisecond: r = d.time().msec(); break;
    case Part::Unknown: return badPart(ctx, argv[0]);
    }
    sqlite3_result_int64(ctx, r);
}

void fnDateName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    QDateTime d;
    if (!toDateTime(argv[1], &d))
        return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    const Part p = partOf(argText(argv[0]));
    // Names come from the C locale, so they are English whatever the system locale is; dayName
    // takes Qt's Monday-first number directly.
    if (p == Part::Month)
        return resultText(ctx, QLocale::c().monthName(d.date().month()));
    if (p == Part::WeekDay)
        return resultText(ctx, QLocale::c().dayName(d.date().dayOfWeek()));
    // Any other part falls back to DATEPART, which parses the date again and returns a number, not
    // text.
    fnDatePart(ctx, argc, argv);
}

QString baseType(const QString &t)
{
    // Drops any parenthesized size, then trims and lowercases: 'NVARCHAR (40)' gives 'nvarchar'.
    const int paren = int(t.indexOf(QLatin1Char('(')));
    return (paren >= 0 ? t.left(paren) : t).trimmed().toLower();
}

void fnBaseType(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString t = argText(argv[0]);
    // the identity column is SQLite's INTEGER row key; the program declared it bigint
    const QString b = baseType(t);
    resultText(ctx, b == QLatin1String("integer") ? QStringLiteral("bigint") : b);
}

void fnTypeLength(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString t = argText(argv[0]);
    const QString b = baseType(t);
    // Only char and text types have a length; all other types give NULL.
    if (!b.contains(QLatin1String("char")) && !b.contains(QLatin1String("text")))
        return sqlite3_result_null(ctx);
    const int open = int(t.indexOf(QLatin1Char('(')));
    const int close = int(t.indexOf(QLatin1Char(')')));
    bool ok = false;
    // Takes the number between the first '(' and ')': 'varchar(40)' gives 40, while 'varchar(max)'
    // or a bare 'text' gives -1.
    const int n = open >= 0 && close > open ? t.mid(open + 1, close - open - 1).trimmed().toInt(&ok) : -1;
    sqlite3_result_int(ctx, ok ? n : -1);
}

void fnLike(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // SQLite evaluates X LIKE Y as like(Y, X), so argv[0] is the pattern. Only the two-argument
    // form is replaced, so LIKE with ESCAPE still reaches SQLite's own function.
    sqlite3_result_int(ctx, tsqlLike(argText(argv[0]), argText(argv[1])));
}

// One pattern position against one character; `next` receives the position after it.
bool matchOne(const QString &p, int pi, QChar c, int *next)
{
    // Callers pass a pi that lies inside the pattern.
    const QChar pc = p.at(pi);
    if (pc == QLatin1Char('_')) {
        *next = pi + 1;
        return true;
    }
    if (pc == QLatin1Char('[')) {
        // The search starts two past '[', so a ']' right after it is a member: '[]a]' matches ']'
        // or 'a'. With no closing bracket, '[' falls through and matches itself.
        const int close = int(p.indexOf(QLatin1Char(']'), pi + 2));
        if (close > pi) {
            int i = pi + 1;
            bool negate = false;
            // '^' negates only when something follows it, so in '[^]' the '^' is a plain member.
            if (p.at(i) == QLatin1Char('^') && close > i + 1) {
                negate = true;
                ++i;
            }
            const QChar fc = c.toCaseFolded();
            bool hit = false;
            for (; i < close; ++i) {
                // A range needs a character on each side of '-', so in '[a-]' the '-' is a plain
                // member. Bounds and the character compare case-folded, by code unit, inclusive.
                if (i + 2 < close && p.at(i + 1) == QLatin1Char('-')) {
                    const QChar lo = p.at(i).toCaseFolded(), hi = p.at(i + 2).toCaseFolded();
                    hit = hit || (fc >= lo && fc <= hi);
                    i += 2;
                } else {
                    hit = hit || p.at(i).toCaseFolded() == fc;
                }
            }
            *next = close + 1;
            // Either form matches exactly one character, and next moves past ']'.
            return hit != negate;
        }
    }
    *next = pi + 1;
    // '%' never reaches here, because tsqlLike handles it.
    return pc.toCaseFolded() == c.toCaseFolded();
}

} // namespace

bool tsqlLike(const QString &p, const QString &s)
{
    // starP and starS remember the latest '%' and the value position where its match began. On a
    // mismatch, that '%' takes one more character and matching resumes just after it.
    int pi = 0, si = 0, starP = -1, starS = -1;
    const int pn = int(p.size()), sn = int(s.size());
    // Tracing 'a%c' on 'abc': 'a' matches, '%' records starS 1, and 'c' fails on 'b'. The '%' then
    // takes 'b', and 'c' matches with the pattern used up.
    while (si < sn) {
        int next = 0;
        if (pi < pn && p.at(pi) == QLatin1Char('%')) {
            starP = pi++;
            starS = si;
        } else if (pi < pn && matchOne(p, pi, s.at(si), &next)) {
            pi = next;
            ++si;
        } else if (starP >= 0) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Trailing '%' match nothing, so 'ab%' matches 'ab'; an empty pattern matches only an empty
    // value.
    while (pi < pn && p.at(pi) == QLatin1Char('%'))
        ++pi;
    return pi == pn;
}

void registerFunctions(sqlite3 *db)
{
    struct Fn { const char *name; int args; void (*fn)(sqlite3_context *, int, sqlite3_value **); bool deterministic; };
    // A name listed with several argument counts, such as norvix_text, is registered once per
    // count, and SQLite picks the entry by the call's argument count.
    static const Fn fns[] = {
        {"norvix_getdate", 0, fnGetDate, false},
        {"norvix_datetime", 1, fnDateTime, true},
        {"norvix_date", 1, fnDate, true},
        {"norvix_dateliteral", 1, fnDateLiteral, true},
        {"norvix_numberliteral", 1, fnNumberLiteral, true},
        {"norvix_text", 1, fnText, true},
        {"norvix_text", 2, fnText, true},
        {"norvix_text", 3, fnText, true},
        {"norvix_int", 1, fnInt, true},
        {"norvix_real", 1, fnReal, true},
        {"norvix_len", 1, fnLen, true},
        {"norvix_charindex", 2, fnCharIndex, true},
        {"norvix_charindex", 3, fnCharIndex, true},
        {"norvix_left", 2, fnLeft, true},
        {"norvix_replace", 3, fnReplace, true},
        {"norvix_right", 2, fnRight, true},
        {"norvix_isnumeric", 1, fnIsNumeric, true},
        {"norvix_newid", 0, fnNewId, false},
        {"norvix_datediff", 3, fnDateDiff, true},
        {"norvix_dateadd", 3, fnDateAdd, true},
        {"norvix_dateplus", 2, fnDatePlus, true},
        {"norvix_datepart", 2, fnDatePart, true},
        {"norvix_datename", 2, fnDateName, true},
        {"norvix_basetype", 1, fnBaseType, true},
        {"norvix_typelength", 1, fnTypeLength, true},
        {"like", 2, fnLike, true},
    };
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments and accept the function
    // in indexes; getdate and newid are left out because each call differs.
    for (const Fn &f : fns)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   nullptr, f.fn, nullptr, nullptr, nullptr);
}

} // namespace db::embedded
