/*
 * Converts between SQLite column values and the QVariants the program uses, and maps declared
 * column types to the kinds and read modes the engine works with. readAsFor is meant to be worked
 * out once from a column's declared type; readColumn then uses it for each value, and it uses
 * parseDateTimeText to turn stored text back into dates. bindValue and bindText write parameters,
 * with date-times stored as the text formatDateTime gives. Text is bound without SQLite copying
 * it, so the caller's BoundText must hold the bytes until the statement is reset and its bindings
 * cleared.
 */
#include "db/embedded/ValueConversion.h"

#include <QRegularExpression>
#include <sqlite3.h>
#include <cmath>

namespace db::embedded {

// Only a primary key declared exactly INTEGER, in any letter case, counts: "int" or "bigint" keys
// do not.
bool isIdentityColumn(const ColumnInfo &c)
{
    return c.primaryKey && c.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
}

// The order of the tests decides overlaps: "tinytext" holds both "int" and "text" and is Text
// because that test comes first.
ColumnKind kindOfType(const QString &declaredType)
{
    const QString t = declaredType.toLower();
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")) || t == QLatin1String("sysname")
        || t.contains(QLatin1String("clob")))
        return ColumnKind::Text;
    if (t.startsWith(QLatin1String("date")) || t.startsWith(QLatin1String("smalldatetime")))
        return ColumnKind::DateTime;
    if (t.contains(QLatin1String("int")) || t.contains(QLatin1String("money")) || t.contains(QLatin1String("dec"))
        || t.contains(QLatin1String("num")) || t.contains(QLatin1String("float")) || t.contains(QLatin1String("real"))
        || t == QLatin1String("bit"))
        return ColumnKind::Number;
    return ColumnKind::Other;
}

// Whole seconds give the 19-character form that parseStoredForm reads fastest; 500 ms gives "...
// 12:00:00.500".
QString formatDateTime(const QDateTime &dt)
{
    if (dt.time().msec() != 0)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// "yyyy-mm-dd hh:mm:ss" with an optional fraction: the form the engine stores, read for every
// date the programs list, so it is read without the general patterns below.
bool parseStoredForm(const QString &t, QDateTime *out)
{
    // Either 19 characters, or a '.' at index 19 followed by 1 to 7 fraction digits (21 to 27
    // characters).
    const qsizetype n = t.size();
    if (n != 19 && (n < 21 || n > 27 || t.at(19) != u'.'))
        return false;
    // Each 'd' marks a digit position and every other character must match exactly, which fills
    // all 14 entries of digits.
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd";
    int digits[14];
    int k = 0;
    for (int i = 0; i < 19; ++i) {
        const char16_t c = t.at(i).unicode();
        if (shape[i] == 'd') {
            if (c < u'0' || c > u'9')
                return false;
            digits[k++] = c - u'0';
        } else if (c != char16_t(shape[i])) {
            return false;
        }
    }
    int ms = 0;
    // Every fraction digit must be a digit, but only the first three count: ".1234567" gives
    // 100+20+3 = 123 ms.
    for (qsizetype i = 20; i < n; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        if (i < 23)
            ms += (c - u'0') * (i == 20 ? 100 : i == 21 ? 10 : 1);
    }
    const auto two = [&digits](int at) { return digits[at] * 10 + digits[at + 1]; };
    const QDate date(digits[0] * 1000 + digits[1] * 100 + two(2), two(4), two(6));
    const QTime time(two(8), two(10), two(12), ms);
    *out = date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
    return true;
}

} // namespace

QDateTime parseDateTimeText(const QString &textIn)
{
    // The fast path sees the text untrimmed; text with blanks around it falls through to the
    // patterns below.
    if (QDateTime stored; parseStoredForm(textIn, &stored))
        return stored;
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,7}))?)?)?$"));
    static const QRegularExpression us(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,7}))?)?\\s*([AaPp][Mm])?)?$"));
    static const QRegularExpression compact(QStringLiteral(
        "^(\\d{4})(\\d{2})(\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QString text = textIn.trimmed();
    // Blank or overlong text is refused before any pattern is run.
    if (text.isEmpty() || text.size() > 40)
        return {};
    int y = 0, mo = 0, d = 0;
    QRegularExpressionMatch m;
    // iso and compact both capture year, month, day in groups 1 to 3; us captures month, day,
    // year.
    if ((m = iso.match(text)).hasMatch() || (m = compact.match(text)).hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else if ((m = us.match(text)).hasMatch()) {
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
    } else {
        return {};
    }
    // Groups that did not take part capture empty text, which toInt reads as 0, so a date alone
    // gives midnight.
    int h = m.captured(4).toInt();
    const int mi = m.captured(5).toInt();
    const int s = m.captured(6).toInt();
    // compact has only six groups, so groups 7 and 8 are asked for only when the match has them.
    const QString frac = m.lastCapturedIndex() >= 7 ? m.captured(7) : QString();
    // The fraction is padded and cut to three digits: ".5" becomes "500", ".1234" becomes "123".
    const int ms = frac.isEmpty() ? 0 : (frac + QStringLiteral("00")).left(3).toInt();
    const QString ampm = m.lastCapturedIndex() >= 8 ? m.captured(8).toUpper() : QString();
    // Twelve-hour times: 12 AM becomes 0, 1 PM becomes 13, 12 PM stays 12; hour 0 or 13 with AM/PM
    // is refused.
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return {};
        if (ampm == QLatin1String("PM") && h != 12)
            h += 12;
        else if (ampm == QLatin1String("AM") && h == 12)
            h = 0;
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, s, ms);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

ReadAs readAsFor(const char *declaredType)
{
    // SQLite gives no declared type for an expression column, which is then read by its stored
    // type.
    if (!declaredType)
        return ReadAs::Auto;
    const QString t = QString::fromLatin1(declaredType).toLower();
    if (t == QLatin1String("date"))
        return ReadAs::Date;
    if (t.startsWith(QLatin1String("datetime")) || t.startsWith(QLatin1String("smalldatetime")))
        return ReadAs::DateTime;
    // Money, decimal and numeric are tested before "int", so "smallmoney" is Exact4, not Integer.
    if (t.contains(QLatin1String("money")) || t.startsWith(QLatin1String("dec")) || t.startsWith(QLatin1String("numeric")))
        return ReadAs::Exact4;
    if (t.contains(QLatin1String("int")) || t == QLatin1String("bit"))
        return ReadAs::Integer;
    if (t.startsWith(QLatin1String("float")) || t.startsWith(QLatin1String("real")) || t.startsWith(QLatin1String("double")))
        return ReadAs::Real;
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")))
        return ReadAs::Text;
    return ReadAs::Auto;
}

namespace {

// Read as stored (UTF-8): asking SQLite for UTF-16 makes it convert into a buffer of its own
// first, which QString would then copy again.
QString columnText(sqlite3_stmt *stmt, int column)
{
    // Text is fetched before its byte count, so the count is that of the UTF-8 text.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return QString::fromUtf8(p, bytes);
}

// Only the separators are checked; parseDateTimeText still decides whether the text is a valid
// date.
bool looksLikeStoredDateTime(const QString &s)
{
    // "yyyy-mm-dd hh:mm:ss" with optional ".fff": the engine's own form of a date-time.
    return s.size() >= 19 && s.size() <= 23 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')
        && s.at(10) == QLatin1Char(' ') && s.at(13) == QLatin1Char(':') && s.at(16) == QLatin1Char(':');
}

} // namespace

// The hint is tried first; when the stored type does not fit it, the value is read by its stored
// type in the second switch.
QVariant readColumn(sqlite3_stmt *stmt, int column, ReadAs how)
{
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL)
        return QVariant();
    switch (how) {
    case ReadAs::DateTime:
    case ReadAs::Date: {
        if (type != SQLITE_TEXT)
            break;
        const QString s = columnText(stmt, column);
        const QDateTime dt = parseDateTimeText(s);
        // Date text that cannot be read comes back as the string itself rather than failing.
        if (!dt.isValid())
            return s;
        return how == ReadAs::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    case ReadAs::Integer:
        if (type == SQLITE_INTEGER)
            return qlonglong(sqlite3_column_int64(stmt, column));
        if (type == SQLITE_FLOAT)
            return qlonglong(std::llround(sqlite3_column_double(stmt, column)));
        break;
    case ReadAs::Exact4:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return std::round(sqlite3_column_double(stmt, column) * 10000.0) / 10000.0;
        break;
    case ReadAs::Real:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, column);
        break;
    case ReadAs::Text:
        if (type == SQLITE_TEXT)
            return columnText(stmt, column);
        break;
    case ReadAs::Auto:
        break;
    }
    switch (type) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
    default: {
        // Here the value is text; only the Auto mode turns text of the stored date-time shape into
        // a QDateTime.
        const QString s = columnText(stmt, column);
        if (how == ReadAs::Auto && looksLikeStoredDateTime(s)) {
            const QDateTime dt = parseDateTimeText(s);
            if (dt.isValid())
                return dt;
        }
        return s;
    }
    }
}

// The database files hold UTF-8: text bound as UTF-16 would be converted by SQLite again at
// every comparison with a stored value, and that costs more than converting it here once.
void bindText(sqlite3_stmt *stmt, int index, const QString &s, BoundText &keep)
{
    // The bytes are bound with SQLITE_STATIC, so SQLite does not copy them; keep must hold them
    // until the bindings are cleared.
    keep.append(s.toUtf8());
    const QByteArray &utf8 = keep.last();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &v, BoundText &keep)
{
    // Both an invalid QVariant and a null one of any type become NULL.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Booleans are stored as the integers 1 and 0.
        sqlite3_bind_int64(stmt, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // The array is local, so SQLITE_TRANSIENT has SQLite take its own copy before this
        // returns.
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime:
        bindText(stmt, index, formatDateTime(v.toDateTime()), keep);
        return;
    case QMetaType::QDate:
        // A date is stored as that day at midnight, in the same text form as a date-time.
        bindText(stmt, index, formatDateTime(QDateTime(v.toDate(), QTime(0, 0))), keep);
        return;
    case QMetaType::QString:
        bindText(stmt, index, *static_cast<const QString *>(v.constData()), keep);
        return;
    default:
        // Any other type is bound as the text QVariant::toString gives for it.
        bindText(stmt, index, v.toString(), keep);
    }
}

} // namespace db::embedded
