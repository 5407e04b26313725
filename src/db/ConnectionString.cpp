/*
 * Parses a connection string into ordered key/value pairs in one left-to-right scan and answers
 * lookups by trying a list of key names in turn. A key that appears twice is kept twice, and
 * lookups return its first value. connectionFailure builds its message only from the parsed server
 * and database.
 */
#include "db/ConnectionString.h"

namespace db {

ConnectionString ConnectionString::parse(const QString &text, bool *wellFormed)
{
    ConnectionString cs;
    bool pairsOnly = true;
    int pos = 0;
    const int n = text.size();
    // Each pass reads one key up to the next '=', then one value, then moves past the ';' that
    // ends it.
    while (pos < n) {
        int eq = text.indexOf(QLatin1Char('='), pos);
        if (eq < 0) {
            // Text after the last pair that has no '=' is dropped. It spoils wellFormed only when
            // it is not blank, so a trailing ";" or trailing spaces are fine.
            pairsOnly = pairsOnly && QStringView(text).mid(pos).trimmed().isEmpty();
            break;
        }
        const QString key = text.mid(pos, eq - pos).trimmed();
        // A stray word before a pair ends up inside the next key, as in "abc;Server=x", which
        // gives the key "abc;Server". The ';' test marks this as not well formed, but the pair is
        // still stored.
        pairsOnly = pairsOnly && !key.isEmpty() && !key.contains(QLatin1Char(';'));
        int valueStart = eq + 1;
        QString value;
        int next;
        // A value may be quoted to carry a semicolon ({...} as ODBC writes it, or "...").
        int firstNonBlank = valueStart;
        while (firstNonBlank < n && text.at(firstNonBlank) == QLatin1Char(' '))
            ++firstNonBlank;
        const QChar open = firstNonBlank < n ? text.at(firstNonBlank) : QChar();
        const QChar close = open == QLatin1Char('{') ? QLatin1Char('}')
                          : open == QLatin1Char('"') ? QLatin1Char('"') : QChar();
        int closeAt = close.isNull() ? -1 : text.indexOf(close, firstNonBlank + 1);
        // closeAt is -1 when the value is not quoted or its closing mark is missing, and both
        // cases fall back to the plain form.
        if (closeAt > 0) {
            // Example: "pwd={a;b} ;x=1" gives pwd = "a;b". Anything between the closing mark and
            // the next ';' is dropped.
            value = text.mid(firstNonBlank + 1, closeAt - firstNonBlank - 1);
            next = text.indexOf(QLatin1Char(';'), closeAt);
        } else {
            next = text.indexOf(QLatin1Char(';'), valueStart);
            // A plain value runs to the next ';' or the end with its blanks kept, so "pwd= x ;"
            // gives " x ".
            value = text.mid(valueStart, (next < 0 ? n : next) - valueStart);
        }
        // A pair with an empty key, such as "=v", is consumed but not stored.
        if (!key.isEmpty())
            cs.m_pairs.append({key, value});
        if (next < 0)
            break;
        pos = next + 1;
    }
    if (wellFormed)
        *wellFormed = pairsOnly;
    return cs;
}

QString ConnectionString::value(std::initializer_list<const char *> keys) const
{
    // The keys are tried in the order given, so Server wins over Data Source when both are
    // present.
    for (const char *k : keys) {
        const QString key = QString::fromLatin1(k);
        for (const auto &p : m_pairs)
            if (p.first.compare(key, Qt::CaseInsensitive) == 0)
                return p.second;
    }
    return QString();
}

bool ConnectionString::contains(const QString &key) const
{
    for (const auto &p : m_pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Server and database are trimmed, but user and password are not, so blanks in credentials reach
// the driver as written.
QString ConnectionString::server() const { return value({"Server", "Data Source", "Address", "Addr"}).trimmed(); }
QString ConnectionString::user() const { return value({"uid", "User ID", "User"}); }
QString ConnectionString::password() const { return value({"pwd", "Password"}); }
QString ConnectionString::database() const { return value({"database", "Initial Catalog"}).trimmed(); }

QString ConnectionString::embeddedFolder() const
{
    const QString s = server();
    static const QString prefix = QStringLiteral("embedded:");
    // The match ignores case and uses the trimmed server, so " EMBEDDED:data" gives "data".
    if (s.startsWith(prefix, Qt::CaseInsensitive))
        return s.mid(prefix.size());
    return QString();
}

QString connectionFailure(const QString &connectionString, const QString &reason)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    // A string without a server gives "Cannot connect to (no server): <reason>". The database part
    // is added only when a database is named.
    const QString server = cs.server().isEmpty() ? QStringLiteral("(no server)") : cs.server();
    QString where = QStringLiteral("Cannot connect to ") + server;
    if (!cs.database().isEmpty())
        where += QStringLiteral(", database ") + cs.database();
    return where + QStringLiteral(": ") + reason;
}

} // namespace db
