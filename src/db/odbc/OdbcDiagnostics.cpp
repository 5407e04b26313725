/*
 * Reads an ODBC handle's diagnostic records and turns them into the text and native number of a
 * DbError. diagnostics collects the records, stripPrefixes cleans each message, errorText joins
 * the messages, and check ties these together for a call that returned an error code.
 */
#include "db/odbc/OdbcDiagnostics.h"
#include "db/DbError.h"

namespace db::odbc {

QList<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QList<DiagRecord> out;
    if (!handle)
        return out;
    // Records are numbered from 1, and the loop ends at the first number with no record or a
    // failed call. Each record takes two calls: the first learns only the message length, the
    // second fills a buffer one larger for the terminator.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, nullptr, 0, &length);
        if (rc == SQL_NO_DATA || !succeeded(rc))
            break;
        QList<SQLWCHAR> buffer(length + 1);
        rc = SQLGetDiagRecW(handleType, handle, i, state, &native, buffer.data(), SQLSMALLINT(buffer.size()), &length);
        if (!succeeded(rc))
            break;
        DiagRecord r;
        r.state = fromWide(state, 5);
        r.nativeError = native;
        // The reported length is bounded by the buffer less its terminator, so a longer message is
        // cut short rather than read past the buffer.
        r.message = stripPrefixes(fromWide(buffer.data(), qMin<qsizetype>(length, buffer.size() - 1)));
        out << r;
    }
    return out;
}

QString stripPrefixes(const QString &message)
{
    int pos = 0;
    while (pos < message.size() && message.at(pos) == QLatin1Char('[')) {
        const int close = message.indexOf(QLatin1Char(']'), pos);
        if (close < 0)
            break;
        pos = close + 1;
    }
    return message.mid(pos).trimmed();
}

QString errorText(const QList<DiagRecord> &records)
{
    // When every record is a class-01 warning, the warnings are the text; a repeated message
    // appears only once.
    bool anyError = false;
    for (const DiagRecord &r : records)
        if (!r.state.startsWith(QLatin1String("01")))
            anyError = true;
    QStringList lines;
    for (const DiagRecord &r : records) {
        if (anyError && r.state.startsWith(QLatin1String("01")))
            continue;
        if (!r.message.isEmpty() && !lines.contains(r.message))
            lines << r.message;
    }
    return lines.join(QLatin1Char('\n'));
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char *what)
{
    if (succeeded(rc) || rc == SQL_NO_DATA)
        return;
    const QList<DiagRecord> records = diagnostics(handleType, handle);
    QString text = errorText(records);
    if (text.isEmpty())
        text = QStringLiteral("%1 failed (ODBC return code %2).").arg(QLatin1String(what)).arg(rc);
    // The native number is that of the first record that is not a warning, 0 when there is none.
    int number = 0;
    for (const DiagRecord &r : records)
        if (number == 0 && !r.state.startsWith(QLatin1String("01")))
            number = r.nativeError;
    throw DbError(text, number);
}

} // namespace db::odbc
