/*
 * Converts values written into SQL Server typed columns inside SQLite, the way the server would.
 * storedTypeOf reads a declared type into a StoredType, and storeCall writes that type as the
 * argument list of a norvix_store call. registerStoredTypeFunctions installs fnStore and fnDivisor
 * on a connection. fnStore passes NULL and blobs through unchanged and sends every other value to
 * one converter per kind. Each converter returns the value as it came, a converted value, or an
 * error whose message carries the server's error number as built by numberedMessage;
 * splitNumberedMessage reads that number back out of SQLite's error text.
 */
#include "db/embedded/StoredTypes.h"
#include "db/embedded/ValueConversion.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace db::embedded {

StoredType storedTypeOf(const QString &declared)
{
    // The type name is letters only, followed by an optional "(digits|max)" and an optional ",
    // digits". "decimal(10, 2)" captures decimal, 10 and 2. "double precision" fails to match
    // because of its second word, so it gets kind None.
    static const QRegularExpression shape(QStringLiteral("^\\s*([a-z]+)\\s*(?:\\(\\s*(\\d+|max)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(declared);
    StoredType t;
    // An unmatched declaration keeps the defaults: kind None, size 0, scale 0.
    if (!m.hasMatch())
        return t;
    const QString name = m.captured(1).toLower();
    const QString size = m.captured(2).toLower();
    if (name == u"char" || name == u"varchar" || name == u"nchar" || name == u"nvarchar") {
        // char and nchar without a length hold one character; (max) and the varying types
        // without one (30 in CAST, 1 in a declaration) are left as they were written.
        if (size == u"max" || (size.isEmpty() && (name == u"varchar" || name == u"nvarchar")))
            return t;
        t.kind = StoredType::Char;
        // "char" and "nchar" with no length become Char of size 1; "nvarchar(20)" becomes Char of
        // size 20.
        t.size = size.isEmpty() ? 1 : size.toInt();
        return t;
    }
    // Any name that is not in this table and is not decimal, numeric or a character type (for
    // example text or date) falls to None at the lookup below.
    static const QHash<QString, StoredType::Kind> plain = {
        {QStringLiteral("tinyint"), StoredType::TinyInt},   {QStringLiteral("smallint"), StoredType::SmallInt},
        {QStringLiteral("int"), StoredType::Int},           {QStringLiteral("integer"), StoredType::Int},
        {QStringLiteral("bigint"), StoredType::BigInt},     {QStringLiteral("money"), StoredType::Money},
        {QStringLiteral("smallmoney"), StoredType::SmallMoney}, {QStringLiteral("float"), StoredType::Float},
        {QStringLiteral("real"), StoredType::Float},        {QStringLiteral("datetime"), StoredType::DateTime},
        {QStringLiteral("smalldatetime"), StoredType::SmallDateTime}, {QStringLiteral("bit"), StoredType::Bit},
    };
    if (name == u"decimal" || name == u"numeric") {
        t.kind = StoredType::Decimal;
        // Precision is clamped to 1..38 and scale to 0..precision. "decimal(50, 60)" gives size 38
        // and scale 38; a bare "numeric" gives 18 and 0.
        t.size = size.isEmpty() ? 18 : qBound(1, size.toInt(), 38);
        t.scale = m.captured(3).isEmpty() ? 0 : qBound(0, m.captured(3).toInt(), t.size);
        return t;
    }
    t.kind = plain.value(name, StoredType::None);
    return t;
}

QString storeCall(const StoredType &type, const QString &expression, const QString &table, const QString &column)
{
    // The expression is pasted in as SQL text with no quoting. The kind goes in as its enum
    // number, so the numbers must stay in step with fnStore's switch.
    QString call = QStringLiteral("norvix_store(%1, %2, %3, %4").arg(expression).arg(int(type.kind)).arg(type.size).arg(type.scale);
    if (!column.isEmpty()) {
        // Single quotes inside a name are doubled, so O'Brien becomes 'O''Brien'. Table and column
        // are added only when the column is non-empty, which selects the 6-argument form.
        const auto quoted = [](QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); };
        call += QStringLiteral(", ") + quoted(table) + QStringLiteral(", ") + quoted(column);
    }
    return call + QLatin1Char(')');
}

QString numberedMessage(int number, const QString &text)
{
    // For example, number 8134 with text "Divide by zero error encountered." becomes \x01 8134
    // \x01 followed by the text.
    return QChar(1) + QString::number(number) + QChar(1) + text;
}

bool splitNumberedMessage(const QString &message, int *number, QString *text)
{
    // When the message is not framed, the function returns false and leaves *number and *text as
    // they were. Digits that do not parse give a number of 0.
    if (!message.startsWith(QChar(1)))
        return false;
    const int end = int(message.indexOf(QChar(1), 1));
    if (end < 0)
        return false;
    *number = message.mid(1, end - 1).toInt();
    *text = message.mid(end + 1);
    return true;
}

namespace {

void fail(sqlite3_context *ctx, int number, const QString &text)
{
    // The UTF-8 bytes are passed with an explicit length. SQLite copies an error message, so the
    // local buffer can go out of scope afterwards.
    const QByteArray u = numberedMessage(number, text).toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

// Type names as they appear in error messages. Decimal is reported as "numeric", and Char and None
// are both reported as "varchar".
const char *typeName(StoredType::Kind k)
{
    switch (k) {
    case StoredType::TinyInt: return "tinyint";
    case StoredType::SmallInt: return "smallint";
    case StoredType::Int: return "int";
    case StoredType::BigInt: return "bigint";
    case StoredType::Decimal: return "numeric";
    case StoredType::Money: return "money";
    case StoredType::SmallMoney: return "smallmoney";
    case StoredType::Float: return "float";
    case StoredType::DateTime: return "datetime";
    case StoredType::SmallDateTime: return "smalldatetime";
    case StoredType::Bit: return "bit";
    default: return "varchar";
    }
}

// Renders the original value for error messages. Floats use 15 significant digits, so 0.1 shows as
// 0.1 and not as its binary expansion.
QString valueText(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_value_double(v));
        return QString::fromLatin1(buf);
    }
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

// The text's bytes without the blanks around them.
struct Bytes {
    const char *p;
    int n;
};

// Only spaces and tabs are stripped, not newlines. The result points into the value's own text and
// copies nothing.
Bytes trimmed(sqlite3_value *v)
{
    const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    int n = sqlite3_value_bytes(v);
    while (n > 0 && (*p == ' ' || *p == '\t'))
        ++p, --n;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t'))
        --n;
    return {p, n};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]digits, the only text the server reads as an integer.
bool parseInteger(Bytes b, double *out)
{
    // Digits are summed in a double, so a very long digit string cannot overflow, but it loses
    // exactness past 2^53. A lone "+" or "-" is rejected.
    int i = 0;
    if (i < b.n && (b.p[i] == '+' || b.p[i] == '-'))
        ++i;
    if (i == b.n)
        return false;
    double d = 0;
    for (; i < b.n; ++i) {
        if (!isDigit(b.p[i]))
            return false;
        d = d * 10 + (b.p[i] - '0');
    }
    *out = b.p[0] == '-' ? -d : d;
    return true;
}

// [+-][$]digits[.digits] (money also takes thousands commas); no exponent.
bool parseExact(Bytes b, bool money, double *out)
{
    // Builds a digits-and-dot string for strtod. With money, "$1,234.50" yields "1234.50", which
    // is 1234.5. A comma after the dot, a second dot, or an exponent fails, and "." alone fails
    // because no digit was seen.
    QByteArray digits;
    int i = 0;
    bool negative = false;
    if (i < b.n && (b.p[i] == '+' || b.p[i] == '-'))
        negative = b.p[i++] == '-';
    if (money && i < b.n && b.p[i] == '$')
        ++i;
    bool any = false, dot = false;
    for (; i < b.n; ++i) {
        const char c = b.p[i];
        if (isDigit(c)) {
            digits.append(c);
            any = true;
        } else if (c == '.' && !dot) {
            digits.append(c);
            dot = true;
        } else if (!(money && c == ',' && !dot)) {
            return false;
        }
    }
    if (!any)
        return false;
    *out = std::strtod(digits.constData(), nullptr) * (negative ? -1 : 1);
    return true;
}

bool parseFloat(Bytes b, double *out)
{
    // The copy gives strtod a terminated string. The whole text must be consumed, and infinities
    // and NaN are rejected, so "inf" and "1e999" both fail.
    const QByteArray text(b.p, b.n);
    char *end = nullptr;
    *out = std::strtod(text.constData(), &end);
    return b.n > 0 && end == text.constData() + text.size() && std::isfinite(*out);
}

bool equalsWord(Bytes b, const char *word)
{
    const int n = int(std::strlen(word));
    // The comparison is case-insensitive and the whole trimmed text must be the word, so "true"
    // and "TRUE" match but "true1" does not.
    return b.n == n && qstrnicmp(b.p, word, n) == 0;
}

// Rounds half away from zero at `scale` decimals. A double that stands for a decimal half
// (2.675 is 2.67499999...) rounds as the decimal would.
double roundAt(double v, int scale)
{
    // Trace 2.675 at scale 2: x is 267.49999999999997, whole is 267, and frac is within 1e-7 of
    // 0.5, so the result is 268 and the value 2.68. -2.5 at scale 0 gives -3. Values not near a
    // half use std::round.
    const double f = std::pow(10.0, scale);
    const double x = v * f;
    const double whole = std::trunc(x);
    const double frac = std::fabs(x - whole);
    const double tolerance = std::max(1e-7, std::fabs(x) * 1e-15);
    const double r = std::fabs(frac - 0.5) <= tolerance ? whole + (x < 0 ? -1 : 1) : std::round(x);
    return r / f;
}

bool alreadyAtScale(double v, int scale)
{
    // True when v already has no digits beyond `scale`, within a relative tolerance. 1.25 at scale
    // 2 is 125 and passes; 1.255 does not.
    const double x = v * std::pow(10.0, scale);
    return std::fabs(x - std::nearbyint(x)) <= std::max(1e-9, std::fabs(x) * 1e-15);
}

void storeInteger(sqlite3_context *ctx, sqlite3_value *v, StoredType::Kind kind)
{
    // Indexed by kind - TinyInt, which relies on TinyInt, SmallInt, Int and BigInt being
    // consecutive in the enum. tinyint is 0..255.
    static const double low[] = {0, -32768.0, -2147483648.0, -9223372036854775808.0};
    static const double high[] = {255, 32767.0, 2147483647.0, 9223372036854775807.0};
    const int k = kind - StoredType::TinyInt;
    const int type = sqlite3_value_type(v);
    double d = 0;
    if (type == SQLITE_INTEGER) {
        const qint64 i = sqlite3_value_int64(v);
        // An integer already in range, or any integer for bigint, is returned untouched.
        if (kind == StoredType::BigInt || (i >= qint64(low[k]) && i <= qint64(high[k])))
            return sqlite3_result_value(ctx, v);
        d = double(i);
    } else if (type == SQLITE_FLOAT) {
        // Floats are truncated toward zero: 3.9 becomes 3 and -3.9 becomes -3. The range test
        // below then applies.
        d = std::trunc(sqlite3_value_double(v));
    } else {
        const Bytes b = trimmed(v);
        // Text that is empty or only blanks stores 0.
        if (b.n == 0)
            return sqlite3_result_int(ctx, 0);
        if (!parseInteger(b, &d))
            return fail(ctx, 245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                                      .arg(valueText(v), QLatin1String(typeName(kind))));
        // Out-of-range text reports 244 for tinyint and smallint and 248 for int and bigint. The
        // article agrees with the name, so int gets "an".
        if (d < low[k] || d > high[k])
            return fail(ctx, kind <= StoredType::SmallInt ? 244 : 248,
                        QStringLiteral("The conversion of the varchar value '%1' overflowed %2 %3 column.")
                            .arg(valueText(v), QLatin1String(kind == StoredType::Int ? "an" : "a"), QLatin1String(typeName(kind))));
    }
    // The top of bigint is not a double: 2^63 rounds onto it, so the test is strict there.
    if (d < low[k] || d > high[k] || (kind == StoredType::BigInt && d >= 9223372036854775807.0)) {
        // Out-of-range numbers report 220 with the value for tinyint and smallint, and 8115 for
        // int and bigint.
        if (kind <= StoredType::SmallInt)
            return fail(ctx, 220, QStringLiteral("Arithmetic overflow error for data type %1, value = %2.")
                                      .arg(QLatin1String(typeName(kind)), valueText(v)));
        return fail(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                   .arg(QLatin1String(typeName(kind))));
    }
    sqlite3_result_int64(ctx, qint64(d));
}

void storeExact(sqlite3_context *ctx, sqlite3_value *v, const StoredType &t)
{
    const int type = sqlite3_value_type(v);
    // Money and smallmoney always keep 4 decimals.
    const int scale = t.kind == StoredType::Decimal ? t.scale : 4;
    double d = 0;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        d = sqlite3_value_double(v);
    } else {
        const Bytes b = trimmed(v);
        // Blank text is 0 for the money types. For decimal, blank text has no digit, so parseExact
        // fails and the error is 8114.
        const bool money = t.kind != StoredType::Decimal;
        if (money && b.n == 0) {
            d = 0;
        } else if (!parseExact(b, money, &d)) {
            if (money)
                return fail(ctx, 235, QStringLiteral("Cannot convert a char value to money. The char value has incorrect syntax."));
            return fail(ctx, 8114, QStringLiteral("Error converting data type varchar to numeric."));
        }
    }
    // Text is always rounded and stored as a number. An integer or float already at the scale is
    // kept as it is.
    const bool unchanged = type != SQLITE_TEXT && alreadyAtScale(d, scale);
    const double r = unchanged ? d : roundAt(d, scale);
    // The limit is 10^(precision - scale): decimal(5, 2) allows values below 1000, so 999.995
    // rounds to 1000.00 and overflows.
    const double limit = t.kind == StoredType::Decimal ? std::pow(10.0, t.size - t.scale)
        : t.kind == StoredType::Money                  ? 922337203685477.5808
                                                       : 214748.3648;
    if (std::fabs(r) >= limit || !std::isfinite(r)) {
        if (t.kind != StoredType::Decimal)
            return fail(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                       .arg(QLatin1String(typeName(t.kind))));
        // The overflow message names the source type; floats are reported as numeric.
        const char *from = type == SQLITE_INTEGER ? "int" : type == SQLITE_FLOAT ? "numeric" : "varchar";
        return fail(ctx, 8115, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.").arg(QLatin1String(from)));
    }
    // An integer 5 written into decimal(10, 2) stays the integer 5.
    if (unchanged)
        return sqlite3_result_value(ctx, v);
    // With scale 0 and a magnitude below 9e15, where a double is still an exact integer, the
    // result is stored as an integer; otherwise it is stored as a double.
    if (scale == 0 && std::fabs(r) < 9e15)
        return sqlite3_result_int64(ctx, qint64(r));
    sqlite3_result_double(ctx, r);
}

void storeFloat(sqlite3_context *ctx, sqlite3_value *v)
{
    // Integers and floats pass unchanged, so an integer stays an integer in a float column.
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, v);
    const Bytes b = trimmed(v);
    double d = 0;
    // Blank text stores 0.0.
    if (b.n > 0 && !parseFloat(b, &d))
        return fail(ctx, 8114, QStringLiteral("Error converting data type varchar to float."));
    sqlite3_result_double(ctx, d);
}

void storeBit(sqlite3_context *ctx, sqlite3_value *v)
{
    // Any nonzero number, 0.5 included, stores 1.
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_int(ctx, sqlite3_value_double(v) != 0 ? 1 : 0);
    const Bytes b = trimmed(v);
    double d = 0;
    if (b.n == 0 || equalsWord(b, "FALSE"))
        return sqlite3_result_int(ctx, 0);
    if (equalsWord(b, "TRUE"))
        return sqlite3_result_int(ctx, 1);
    // Integer text only: "1.0" fails with 245, while " -3 " stores 1.
    if (!parseInteger(b, &d))
        return fail(ctx, 245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type bit.").arg(valueText(v)));
    sqlite3_result_int(ctx, d != 0 ? 1 : 0);
}

// "yyyy-mm-dd hh:mm:ss" that is already a valid value of the type: the form every date the
// program binds arrives in, kept without building a date from it.
bool inStoredForm(sqlite3_value *v, bool small)
{
    // Only text of exactly 19 bytes in the exact "yyyy-mm-dd hh:mm:ss" shape is checked here.
    if (sqlite3_value_bytes(v) != 19)
        return false;
    const unsigned char *p = sqlite3_value_text(v);
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i)
        if (shape[i] == 'd' ? !isDigit(char(p[i])) : p[i] != static_cast<unsigned char>(shape[i]))
            return false;
    const auto num = [p](int at, int digits) {
        int n = 0;
        for (int i = 0; i < digits; ++i)
            n = n * 10 + (p[at + i] - '0');
        return n;
    };
    const int year = num(0, 4), hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
    if (!QDate::isValid(year, num(5, 2), num(8, 2)) || hour > 23 || minute > 59 || second > 59)
        return false;
    // smalldatetime needs whole minutes from 1900 through 2079-06-06. Month * 100 + day must be at
    // most 606 in 2079, so 2079-06-07 is refused. datetime needs a year of 1753 or later; four
    // digits cap it at 9999.
    if (small)
        return second == 0 && year >= 1900 && (year < 2079 || (year == 2079 && num(5, 2) * 100 + num(8, 2) <= 606));
    return year >= 1753;
}

void storeDateTime(sqlite3_context *ctx, sqlite3_value *v, StoredType::Kind kind)
{
    const bool small = kind == StoredType::SmallDateTime;
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT && inStoredForm(v, small))
        return sqlite3_result_value(ctx, v);
    // Numbers count days from 1900-01-01: 1.5 is 1900-01-02 12:00. The 3e6-day guard runs before
    // the multiplication into milliseconds.
    const QDateTime dayZero(QDate(1900, 1, 1), QTime(0, 0));
    QDateTime dt;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
        if (!(std::fabs(days) < 3e6))
            return fail(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                       .arg(QLatin1String(typeName(kind))));
        dt = dayZero.addMSecs(qint64(std::llround(days * 86400000.0)));
    } else {
        const QString text = valueText(v);
        // Blank text is day zero. Otherwise parseDateTimeText decides, and an invalid result is
        // error 295 for smalldatetime or 241 for datetime.
        dt = text.trimmed().isEmpty() ? dayZero : parseDateTimeText(text);
        if (!dt.isValid())
            return fail(ctx, small ? 295 : 241,
                        small ? QStringLiteral("Conversion failed when converting character string to smalldatetime data type.")
                              : QStringLiteral("Conversion failed when converting date and/or time from character string."));
    }
    if (small) {
        // To the nearest minute, as the server keeps it.
        const QTime t = dt.time();
        // 29.999 seconds or more rounds up to the next minute: 12:30:29.999 becomes 12:31, and
        // 12:30:29.998 becomes 12:30.
        dt = QDateTime(dt.date(), QTime(t.hour(), t.minute())).addSecs(t.second() * 1000 + t.msec() >= 29999 ? 60 : 0);
    }
    const QDateTime first = small ? dayZero : QDateTime(QDate(1753, 1, 1), QTime(0, 0));
    const QDateTime last = small ? QDateTime(QDate(2079, 6, 6), QTime(23, 59)) : QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    // Range is checked after rounding. Text that falls outside it reports 242; numbers report
    // 8115.
    if (dt < first || dt > last) {
        if (type == SQLITE_TEXT)
            return fail(ctx, 242, QStringLiteral("The conversion of a varchar data type to a %1 data type resulted in an out-of-range value.")
                                      .arg(QLatin1String(typeName(kind))));
        return fail(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                   .arg(QLatin1String(typeName(kind))));
    }
    const QByteArray stored = formatDateTime(dt).toUtf8();
    // When the formatted value is byte for byte the input text, the original value is returned.
    // Otherwise the new text is returned, and SQLITE_TRANSIENT makes SQLite copy the local buffer.
    if (type == SQLITE_TEXT && sqlite3_value_bytes(v) == stored.size()
        && std::memcmp(sqlite3_value_text(v), stored.constData(), size_t(stored.size())) == 0)
        return sqlite3_result_value(ctx, v);
    sqlite3_result_text(ctx, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
}

// Characters, not bytes: UTF-8 continuation bytes are not counted.
int characters(const char *p, int n)
{
    // "héllo" is 6 bytes and 5 characters.
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80;
    return count;
}

void storeChar(sqlite3_context *ctx, int argc, sqlite3_value **argv, int length)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    // Blobs are never length-checked.
    if (type == SQLITE_BLOB)
        return sqlite3_result_value(ctx, v);
    const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    // Because characters never exceed bytes, a byte count within the length accepts the value
    // without counting. Numbers are measured through their text form.
    if (n <= length || characters(p, n) <= length)
        return sqlite3_result_value(ctx, v);
    // A number too long for the column fails with 8115 rather than being cut, for example 123456
    // into char(3).
    if (type != SQLITE_TEXT)
        return fail(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type varchar."));
    // Blanks past the length are dropped without a word; anything else is truncation.
    const QString text = QString::fromUtf8(p, n);
    const QString kept = text.left(length);
    bool onlyBlanks = true;
    for (qsizetype i = kept.size(); i < text.size() && onlyBlanks; ++i)
        onlyBlanks = text.at(i) == QLatin1Char(' ');
    // 'ab  ' into char(2) stores 'ab' with no error.
    if (onlyBlanks) {
        const QByteArray u = kept.toUtf8();
        return sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    // The 4-argument form has no names, so it reports 8152. The 6-argument form reports 2628 with
    // the table, the column and the kept prefix.
    if (argc < 6)
        return fail(ctx, 8152, QStringLiteral("String or binary data would be truncated."));
    const auto arg = [argv](int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
    };
    fail(ctx, 2628, QStringLiteral("String or binary data would be truncated in table '%1', column '%2'. Truncated value: '%3'.")
                        .arg(arg(4), arg(5), kept));
}

// norvix_store(value, kind, size, scale [, table, column])
void fnStore(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    // NULL stays NULL for every kind.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    StoredType t;
    t.kind = StoredType::Kind(sqlite3_value_int(argv[1]));
    t.size = sqlite3_value_int(argv[2]);
    t.scale = sqlite3_value_int(argv[3]);
    // Blobs pass through for every kind; Char reaches the same result in storeChar.
    if (sqlite3_value_type(v) == SQLITE_BLOB && t.kind != StoredType::Char)
        return sqlite3_result_value(ctx, v);
    switch (t.kind) {
    case StoredType::Char:
        return storeChar(ctx, argc, argv, t.size);
    case StoredType::TinyInt:
    case StoredType::SmallInt:
    case StoredType::Int:
    case StoredType::BigInt:
        return storeInteger(ctx, v, t.kind);
    case StoredType::Decimal:
    case StoredType::Money:
    case StoredType::SmallMoney:
        return storeExact(ctx, v, t);
    case StoredType::Float:
        return storeFloat(ctx, v);
    case StoredType::DateTime:
    case StoredType::SmallDateTime:
        return storeDateTime(ctx, v, t.kind);
    case StoredType::Bit:
        return storeBit(ctx, v);
    case StoredType::None:
        break;
    }
    // None, meaning no type to keep, returns the value as it came.
    sqlite3_result_value(ctx, v);
}

// The right operand of / and %: zero is the server's error 8134, not SQLite's NULL.
void fnDivisor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    // Text counts as zero only when SQLite reads it as a number equal to zero, so '0' and '0.00'
    // fail but 'abc' passes. NULL and blobs are never zero.
    const bool zero = type == SQLITE_INTEGER ? sqlite3_value_int64(v) == 0
        : type == SQLITE_FLOAT               ? sqlite3_value_double(v) == 0.0
        : type == SQLITE_TEXT                ? sqlite3_value_numeric_type(v) != SQLITE_TEXT && sqlite3_value_double(v) == 0.0
                                             : false;
    if (zero)
        return fail(ctx, 8134, QStringLiteral("Divide by zero error encountered."));
    sqlite3_result_value(ctx, v);
}

} // namespace

void registerStoredTypeFunctions(sqlite3 *db)
{
    // Deterministic lets SQLite treat calls with constant arguments as constants. The one name is
    // registered for 4 and 6 arguments, and the extra two carry the table and column into the
    // truncation error.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "norvix_store", 4, flags, nullptr, fnStore, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "norvix_store", 6, flags, nullptr, fnStore, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "norvix_divisor", 1, flags, nullptr, fnDivisor, nullptr, nullptr, nullptr);
}

} // namespace db::embedded
