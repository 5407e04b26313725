/*
 * Turns a SQLite error message into the wording SQL Server would use, by testing it against a
 * fixed series of regular expressions where the first match decides and an unmatched message is
 * returned as it came. Names captured from SQLite's text, which may be quoted or qualified, are
 * cut down to their last part and mapped back through `r->written` to the spelling the statement
 * used. `r->targetWritten` and `r->targetTable` supply the table names that SQLite's messages
 * leave out. `serverError` tries `splitNumberedMessage` first, so a message that already carries a
 * server number skips the translation.
 */
#include "db/embedded/ErrorText.h"

#include "db/embedded/StoredTypes.h"

#include <QRegularExpression>

namespace db::embedded {

namespace {

// Keeps the text after the last dot, so "main.orders" gives "orders"; a name without a dot comes
// back whole.
QString lastPart(const QString &name)
{
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot >= 0 ? name.mid(dot + 1) : name;
}

// Drops the first and last characters when the text has at least two and opens with a double or
// single quote, so "\"orders\"" gives orders; a lone quote is left alone.
QString unquote(QString s)
{
    if (s.size() >= 2 && (s.startsWith(QLatin1Char('"')) || s.startsWith(QLatin1Char('\''))))
        s = s.mid(1, s.size() - 2);
    return s;
}

// For example, SQLite reporting main."orders" with `written` mapping "orders" to "Orders" gives
// "Orders". The lookup key is lowercased, and an unknown name or a null `r` falls back to the bare
// name.
QString writtenName(const Rewritten *r, const QString &table)
{
    const QString t = lastPart(unquote(table));
    return r ? r->written.value(t.toLower(), t) : t;
}

} // namespace

QString serverErrorText(const QString &msg, const QString &sql, const Rewritten *r)
{
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression hasNoColumn(QStringLiteral("^table (.+) has no column named (.+)$"));
    static const QRegularExpression dupColumn(QStringLiteral("^duplicate column name: (.+)$"));
    static const QRegularExpression tableExists(QStringLiteral("^(?:table|view) (.+) already exists$"));
    static const QRegularExpression indexExists(QStringLiteral("^index (.+) already exists$"));
    static const QRegularExpression noIndex(QStringLiteral("^no such index: (.+)$"));
    static const QRegularExpression syntax(QStringLiteral("^near \"(.*)\": syntax error$"));
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: ([^.,]+)\\."));
    static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: ([^.]+)\\.(.+)$"));
    static const QRegularExpression ambiguous(QStringLiteral("^ambiguous column name: (.+)$"));
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (.+)$"));
    static const QRegularExpression valueCount(
        QStringLiteral("^(?:table .+ has \\d+ columns but \\d+ values were supplied|\\d+ values for \\d+ columns)$"));
    QRegularExpressionMatch m;
    // Empty without `r`, so the messages below that use it then show an empty name.
    const QString target = r ? r->targetWritten : QString();
    if ((m = noTable.match(msg)).hasMatch()) {
        const QString name = writtenName(r, m.captured(1));
        // Tested on the SQLite text itself, so only a statement that begins exactly with DROP
        // TABLE gets the drop wording.
        if (sql.startsWith(QLatin1String("DROP TABLE"), Qt::CaseInsensitive))
            return QStringLiteral("Cannot drop the table '%1', because it does not exist or you do not have permission.").arg(name);
        return QStringLiteral("Invalid object name '%1'.").arg(name);
    }
    if ((m = noColumn.match(msg)).hasMatch()) {
        // A missing column in CREATE [UNIQUE] INDEX gets the server's index wording; lastPart
        // turns "t.col" into "col".
        static const QRegularExpression createIndex(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        if (createIndex.match(sql).hasMatch())
            return QStringLiteral("Column name '%1' does not exist in the target table or view.").arg(lastPart(m.captured(1)));
        return QStringLiteral("Invalid column name '%1'.").arg(lastPart(m.captured(1)));
    }
    // Only the column (capture 2) is reported; the table SQLite names is dropped.
    if ((m = hasNoColumn.match(msg)).hasMatch())
        return QStringLiteral("Invalid column name '%1'.").arg(m.captured(2));
    if ((m = dupColumn.match(msg)).hasMatch())
        return QStringLiteral("Column names in each table must be unique. Column name '%1' in table '%2' is specified more than once.")
            .arg(m.captured(1), target);
    if ((m = tableExists.match(msg)).hasMatch())
        return QStringLiteral("There is already an object named '%1' in the database.")
            .arg(target.isEmpty() ? lastPart(unquote(m.captured(1))) : target);
    if ((m = indexExists.match(msg)).hasMatch()) {
        // When the name has the form "table|index" it is split at the bar, so "dbo.orders|ix_date"
        // reports index "ix_date" on table "orders"; without a bar the whole name is the index and
        // the table comes from `r`.
        const QString full = unquote(m.captured(1));
        const int bar = int(full.indexOf(QLatin1Char('|')));
        const QString table = bar >= 0 ? lastPart(full.left(bar)) : (r ? r->targetTable : QString());
        return QStringLiteral("The operation failed because an index or statistics with name '%1' already exists on table '%2'.")
            .arg(bar >= 0 ? full.mid(bar + 1) : full, table);
    }
    if ((m = noIndex.match(msg)).hasMatch())
        return QStringLiteral("Cannot drop the index '%1', because it does not exist or you do not have permission.")
            .arg(target.isEmpty() ? m.captured(1) : target);
    if ((m = syntax.match(msg)).hasMatch())
        return QStringLiteral("Incorrect syntax near '%1'.").arg(m.captured(1));
    if (msg == QLatin1String("incomplete input"))
        return QStringLiteral("Incorrect syntax near the end of the statement.");
    // Capture 1 runs up to the first dot or comma, which is the table, so "UNIQUE constraint
    // failed: orders.id" gives 'dbo.orders' whatever schema the table has.
    if ((m = unique.match(msg)).hasMatch())
        return QStringLiteral("Cannot insert duplicate key row in object 'dbo.%1' with unique index.").arg(m.captured(1));
    // SQLite gives table then column; the server's text wants column first, hence the swapped
    // arguments.
    if ((m = notNull.match(msg)).hasMatch())
        return QStringLiteral("Cannot insert the value NULL into column '%1', table '%2'; column does not allow nulls. INSERT fails.")
            .arg(m.captured(2), m.captured(1));
    if ((m = ambiguous.match(msg)).hasMatch())
        return QStringLiteral("Ambiguous column name '%1'.").arg(lastPart(m.captured(1)));
    if ((m = noFunction.match(msg)).hasMatch())
        return QStringLiteral("'%1' is not a recognized built-in function name.").arg(m.captured(1));
    // Covers both wordings SQLite uses for a count mismatch between columns and values.
    if (valueCount.match(msg).hasMatch())
        return QStringLiteral("Column name or number of supplied values does not match table definition.");
    if (msg == QLatin1String("interrupted"))
        return QStringLiteral("Query timeout expired");
    // Locks held past the busy wait are reported as the server's lock time-out.
    if (msg.startsWith(QLatin1String("database is locked")) || msg.startsWith(QLatin1String("database table is locked")))
        return QStringLiteral("Lock request time out period exceeded.");
    if (msg == QLatin1String("Cannot add a NOT NULL column with default value NULL"))
        return QStringLiteral("ALTER TABLE only allows columns to be added that can contain nulls, or have a DEFAULT definition specified. "
                              "Table '%1' cannot take a NOT NULL column without a default.").arg(target);
    return msg;
}

DbError serverError(const QString &msg, const QString &sql, const Rewritten *r)
{
    // A numbered message keeps its number and text as they are; any other message becomes a
    // translated error with no number.
    int number = 0;
    QString text;
    if (splitNumberedMessage(msg, &number, &text))
        return DbError(text, number);
    return DbError(serverErrorText(msg, sql, r));
}

} // namespace db::embedded
