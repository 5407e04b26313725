/*
 * Converts between Qt values and ODBC data in both directions. ParameterBinding::bind turns each
 * QVariant into a buffer kept in its own slot, with the C and SQL types SQLBindParameter needs.
 * For text it chooses varchar or nvarchar by the database code page through fitsCodePage and
 * textSqlType. On the way back, describeColumns reports each column's type and readColumn fetches
 * one cell by it, reading variable-length data in pieces through readPieces.
 */
#include "db/odbc/OdbcValues.h"
#include "db/odbc/OdbcDiagnostics.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <iterator>

namespace db::odbc {

namespace {

// The value's in-memory bytes, used as the bound buffer.
template <typename T>
QByteArray bytesOf(const T &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(T));
}

// Fields are copied as they stand, with no time-zone conversion. ODBC's fraction is in
// nanoseconds, so 250 ms becomes 250000000.
SQL_TIMESTAMP_STRUCT timestampOf(const QDateTime &dt)
{
    SQL_TIMESTAMP_STRUCT ts{};
    const QDate d = dt.date();
    const QTime t = dt.time();
    ts.year = SQLSMALLINT(d.year());
    ts.month = SQLUSMALLINT(d.month());
    ts.day = SQLUSMALLINT(d.day());
    ts.hour = SQLUSMALLINT(t.hour());
    ts.minute = SQLUSMALLINT(t.minute());
    ts.second = SQLUSMALLINT(t.second());
    ts.fraction = SQLUINTEGER(t.msec()) * 1000000u;
    return ts;
}

// Reads a value of unknown length in pieces; `unit` is the size of the terminator the driver
// appends to character data (0 for binary).
bool readPieces(SQLHSTMT stmt, SQLUSMALLINT index, SQLSMALLINT cType, int unit, QByteArray &out)
{
    constexpr SQLLEN chunk = 8192;
    // One buffer per thread serves every cell; only values longer than it are copied piecewise.
    thread_local QByteArray buffer(chunk, Qt::Uninitialized);
    out.clear();
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, index, cType, buffer.data(), chunk, &indicator);
        // SQL_NO_DATA means every piece has already been read.
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, stmt, "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return false;
        // Success with info means the buffer filled: the indicator holds the remaining length or
        // SQL_NO_TOTAL. For character data the driver keeps room for its terminator, so only chunk
        // - unit bytes are data, 8190 of 8192 for wide characters. The next call continues where
        // this one stopped.
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO
            && (indicator == SQL_NO_TOTAL || indicator > chunk - unit);
        if (truncated) {
            out.append(buffer.constData(), chunk - unit);
            continue;
        }
        // The last piece: its indicator is its byte length without the terminator.
        out.append(buffer.constData(), indicator);
        break;
    }
    return true;
}

} // namespace

// True when every character exists in the code page, so the text can go as varchar without loss.
// 65001 (UTF-8) holds everything, 28591 adds U+0080 to U+00FF, and 1252 adds U+00A0 to U+00FF plus
// the listed characters. Any other code page keeps only ASCII.
bool fitsCodePage(const QString &text, int codePage)
{
    if (codePage == 65001)
        return true;
    // The characters that code page 1252 puts at 0x80-0x9F instead of Latin-1's controls.
    static const QString cp1252Extra = QStringLiteral(u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        if (codePage == 28591 && u < 0x100)
            continue;
        if (codePage == 1252 && ((u >= 0xA0 && u < 0x100) || cp1252Extra.contains(c)))
            continue;
        return false;
    }
    // An unknown code page (0) never fits, not even for plain ASCII, so such text always goes as
    // nvarchar.
    return codePage != 0;
}

SQLSMALLINT textSqlType(const QString &text, int codePage, bool nationalColumn)
{
    const bool national = nationalColumn || !fitsCodePage(text, codePage);
    // Length counts UTF-16 units, except for varchar in UTF-8, where it counts bytes. Example:
    // 5000 ASCII characters on 1252 give SQL_VARCHAR, but SQL_WLONGVARCHAR for a national column.
    const qsizetype length = national || codePage != 65001 ? text.size() : text.toUtf8().size();
    if (national)
        return length > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    return length > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
}

void ParameterBinding::bind(SQLHSTMT stmt, const QVector<QVariant> &params, const TextBinding &text)
{
    // Resetting every slot clears indicators left by an earlier bind. The driver reads the bound
    // addresses when the statement runs, so m_slots must stay untouched until then.
    m_slots.assign(size_t(params.size()), Slot{});
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        Slot &slot = m_slots[size_t(i)];
        // These defaults serve a NULL, which goes as a one-character nvarchar carrying
        // SQL_NULL_DATA; the text case keeps the C type but picks its own SQL type.
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN columnSize = 1;
        SQLSMALLINT digits = 0;
        const int typeId = v.isNull() ? QMetaType::UnknownType : v.typeId();
        switch (typeId) {
        case QMetaType::UnknownType:
            slot.indicator = SQL_NULL_DATA;
            break;
        case QMetaType::Bool:
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            slot.data = bytesOf<unsigned char>(v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong:
            // Every integer type goes as a 64-bit signed value; 19 is BIGINT's precision.
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            columnSize = 19;
            slot.data = bytesOf<SQLBIGINT>(v.toLongLong());
            break;
        case QMetaType::Double: case QMetaType::Float:
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            columnSize = 15;
            slot.data = bytesOf<double>(v.toDouble());
            break;
        case QMetaType::QDateTime: case QMetaType::QDate: {
            // A QDate goes as midnight of that day; size 23 with 3 digits carries milliseconds.
            const QDateTime dt = typeId == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            columnSize = 23;
            digits = 3;
            slot.data = bytesOf(timestampOf(dt));
            break;
        }
        case QMetaType::QByteArray:
            cType = SQL_C_BINARY;
            slot.data = v.toByteArray();
            sqlType = slot.data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            columnSize = SQLULEN(qMax<qsizetype>(1, slot.data.size()));
            break;
        default: {
            const QString s = v.toString();
            // The text is bound as raw UTF-16, so its byte length is twice the character count.
            slot.data = QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
            sqlType = textSqlType(s, text.codePage, text.national.value(i, false));
            // The driver converts the wide characters into the code page; a column size in
            // bytes of the converted text (UTF-8 may take several per character).
            const bool utf8 = text.codePage == 65001 && (sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR);
            columnSize = SQLULEN(qMax<qsizetype>(1, utf8 ? s.toUtf8().size() : s.size()));
            break;
        }
        }
        // The indicator is the byte length; a NULL keeps SQL_NULL_DATA.
        if (slot.indicator != SQL_NULL_DATA)
            slot.indicator = slot.data.size();
        // An empty QByteArray has no storage of its own; point at something valid anyway.
        if (slot.data.isEmpty())
            slot.data = QByteArray(2, '\0');
        // ODBC numbers parameters from 1.
        const SQLRETURN rc = SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize,
                                              digits, slot.data.data(), slot.data.size(), &slot.indicator);
        check(rc, SQL_HANDLE_STMT, stmt, "SQLBindParameter");
    }
}

QList<ColumnInfo> describeColumns(SQLHSTMT stmt, SQLSMALLINT count)
{
    QList<ColumnInfo> out;
    out.reserve(count);
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, nullable = 0;
        ColumnInfo c;
        const SQLRETURN rc = SQLDescribeColW(stmt, SQLUSMALLINT(i), name, SQLSMALLINT(std::size(name)), &nameLength,
                                             &c.sqlType, &c.size, &c.scale, &nullable);
        check(rc, SQL_HANDLE_STMT, stmt, "SQLDescribeCol");
        // nameLength is the full name's length even when it was cut to fit the buffer, hence the
        // qMin with 511.
        c.name = fromWide(name, qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        out << c;
    }
    return out;
}

bool isLongType(SQLSMALLINT sqlType, SQLULEN size)
{
    switch (sqlType) {
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: case SQL_LONGVARBINARY:
        return true;
    case SQL_VARCHAR: case SQL_WVARCHAR: case SQL_VARBINARY:
        // A size of 0 or of at least 0x3fffffff marks a variable-length column as long.
        return size == 0 || size >= 0x3fffffff;
    default:
        return false;
    }
}

// Text without a point that fits becomes a qlonglong. Otherwise it becomes a double, and text that
// does not parse comes back unchanged as a string.
QVariant exactNumber(const QString &text, int scale)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (!t.contains(QLatin1Char('.'))) {
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
    }
    const double d = t.toDouble(&ok);
    if (!ok)
        return t;
    // The text already carries the column's scale; the nearest double is the closest any
    // rounding could get, and what the server's own conversion to float compares equal with.
    if (scale == 0) {
        const double whole = std::round(d);
        // The bound keeps the conversion inside qlonglong's range. "12345678901234567890" fails
        // toLongLong, parses near 1.23e19 and stays a double.
        if (std::fabs(whole) < 9.2e18)
            return qlonglong(whole);
        return whole;
    }
    return d;
}

QVariant readColumn(SQLHSTMT stmt, SQLUSMALLINT index, const ColumnInfo &column)
{
    SQLLEN indicator = 0;
    switch (column.sqlType) {
    // Every integer type, bit included, is read into 64 bits.
    case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: {
        SQLBIGINT v = 0;
        check(SQLGetData(stmt, index, SQL_C_SBIGINT, &v, sizeof v, &indicator), SQL_HANDLE_STMT, stmt, "SQLGetData");
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(v));
    }
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: {
        double v = 0;
        check(SQLGetData(stmt, index, SQL_C_DOUBLE, &v, sizeof v, &indicator), SQL_HANDLE_STMT, stmt, "SQLGetData");
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(v);
    }
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts{};
        check(SQLGetData(stmt, index, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator), SQL_HANDLE_STMT, stmt,
              "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return QVariant();
        // Nanoseconds are cut down to milliseconds: 123456789 becomes 123.
        return QDateTime(QDate(ts.year, ts.month, ts.day),
                         QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000u)));
    }
    case SQL_TYPE_DATE: case SQL_DATE: {   // SQL_DATE is what an ODBC 2 driver reports
        SQL_DATE_STRUCT d{};
        check(SQLGetData(stmt, index, SQL_C_TYPE_DATE, &d, sizeof d, &indicator), SQL_HANDLE_STMT, stmt, "SQLGetData");
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(QDate(d.year, d.month, d.day));
    }
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: {
        QByteArray bytes;
        if (!readPieces(stmt, index, SQL_C_BINARY, 0, bytes))
            return QVariant();
        return bytes;
    }
    default:
        break;
    }
    // Every other type, decimal and character data included, is read as wide text; raw.size() / 2
    // is its count of UTF-16 units.
    QByteArray raw;
    if (!readPieces(stmt, index, SQL_C_WCHAR, int(sizeof(SQLWCHAR)), raw))
        return QVariant();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    if (column.sqlType == SQL_DECIMAL || column.sqlType == SQL_NUMERIC)
        return exactNumber(text, column.scale);
    return text;
}

} // namespace db::odbc

