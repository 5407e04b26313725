/*
 * Builds the T-SQL text and parameters that write an edited result row back to its single base
 * table. A small lexer finds the first top-level FROM of a SELECT and the multi-part name after
 * it. Results where a comma, join or set operator brings in another source are rejected.
 * splitTableName breaks that name into catalog, schema and table, and locatorColumns picks from a
 * TableInfo the columns that identify a row. buildUpdate, buildInsert and buildReadBack fill
 * SqlText with params and paramColumns kept in step, so nationalParams can type each parameter by
 * its column.
 */
#include "db/odbc/OdbcUpdateSql.h"

namespace db::odbc {

namespace {

// Word covers keywords, identifiers, variables and numbers; Name is a bracketed or double-quoted
// name; Other is a string literal. End is also what a default Token holds, so `return {}` yields
// End with empty text.
enum class Tok { Word, Name, Punct, Other, End };

struct Token {
    Tok kind = Tok::End;
    QStringView text;
};

// Just enough of a T-SQL lexer to find the FROM clause: string literals, bracketed and quoted
// names and comments are single tokens, so nothing inside them is taken for a keyword.
class Lexer {
public:
    explicit Lexer(QStringView s) : m_s(s) {}

    // Each call skips blanks and comments, then returns one token whose text is a view into the
    // lexed string, so callers can turn its data pointer back into an offset. An unterminated
    // literal or name runs to the end of the input.
    Token next()
    {
        skipBlanks();
        if (m_p >= m_s.size())
            return {};
        const qsizetype start = m_p;
        const QChar c = m_s.at(m_p);
        // The N prefix stays in the token, so "N'x'" lexes as the single Other token "N'x'".
        if (c == QLatin1Char('\'') || ((c == QLatin1Char('N') || c == QLatin1Char('n')) && peek(1) == QLatin1Char('\''))) {
            if (c != QLatin1Char('\''))
                ++m_p;
            closeAt(QLatin1Char('\''));
            return {Tok::Other, m_s.mid(start, m_p - start)};
        }
        if (c == QLatin1Char('[')) {
            closeAt(QLatin1Char(']'));
            return {Tok::Name, m_s.mid(start, m_p - start)};
        }
        if (c == QLatin1Char('"')) {
            closeAt(QLatin1Char('"'));
            return {Tok::Name, m_s.mid(start, m_p - start)};
        }
        // A digit starts a Word too, so 12.5 lexes as Word "12", Punct ".", Word "5"; '$' may
        // continue a word but not start one.
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#')) {
            while (m_p < m_s.size()) {
                const QChar d = m_s.at(m_p);
                if (!(d.isLetterOrNumber() || d == QLatin1Char('_') || d == QLatin1Char('@') || d == QLatin1Char('#')
                      || d == QLatin1Char('$')))
                    break;
                ++m_p;
            }
            return {Tok::Word, m_s.mid(start, m_p - start)};
        }
        // Every other character is a one-character Punct, which covers the '.', ',', '(' and ')'
        // the callers look for.
        ++m_p;
        return {Tok::Punct, m_s.mid(start, 1)};
    }

private:
    // Past the end this gives a null QChar, which matches no quote or delimiter.
    QChar peek(qsizetype ahead) const { return m_p + ahead < m_s.size() ? m_s.at(m_p + ahead) : QChar(); }

    // From an opening quote to its close; a doubled close is part of the text.
    void closeAt(QChar close)
    {
        // Steps over the opening character. For "[a]]b]" the doubled "]]" is skipped as text, and
        // the token ends after the last "]".
        ++m_p;
        while (m_p < m_s.size()) {
            if (m_s.at(m_p) == close) {
                if (peek(1) == close) {
                    m_p += 2;
                    continue;
                }
                ++m_p;
                return;
            }
            ++m_p;
        }
    }

    void skipBlanks()
    {
        while (m_p < m_s.size()) {
            const QChar c = m_s.at(m_p);
            if (c.isSpace()) {
                ++m_p;
            } else if (c == QLatin1Char('-') && peek(1) == QLatin1Char('-')) {
                // The newline itself is left for the next turn, which skips it as space.
                while (m_p < m_s.size() && m_s.at(m_p) != QLatin1Char('\n'))
                    ++m_p;
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('*')) {
                const qsizetype end = m_s.indexOf(QLatin1String("*/"), m_p + 2);
                m_p = end < 0 ? m_s.size() : end + 2;
            } else {
                return;
            }
        }
    }

    QStringView m_s;
    qsizetype m_p = 0;
};

// Matches Word tokens only, so a bracketed [FROM] or a quoted 'from' never counts as the keyword.
bool is(const Token &t, const char *word)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isAny(const Token &t, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (is(t, w))
            return true;
    return false;
}

bool isPunct(const Token &t, char c) { return t.kind == Tok::Punct && t.text.at(0) == QLatin1Char(c); }

// Removes one pair of [] or "" and undoes the doubled closer: "[a]]b]" gives "a]b". Unquoted parts
// are only trimmed and keep their case.
QString unbracket(QStringView part)
{
    if (part.size() >= 2 && ((part.front() == QLatin1Char('[') && part.back() == QLatin1Char(']'))
                             || (part.front() == QLatin1Char('"') && part.back() == QLatin1Char('"')))) {
        QString inner = part.mid(1, part.size() - 2).toString();
        inner.replace(part.front() == QLatin1Char('[') ? QLatin1String("]]") : QLatin1String("\"\""),
                      part.front() == QLatin1Char('[') ? QLatin1String("]") : QLatin1String("\""));
        return inner;
    }
    return part.trimmed().toString();
}

// Case-insensitive; the first match wins when a name repeats, and -1 means absent.
int indexOfName(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Appends its parameters after any already in st, so the order of ? marks matches st.params. A
// NULL value becomes IS NULL and adds no parameter. Names are looked up lower-case in
// datetimeColumns.
QString whereClause(const QStringList &names, const QVector<QVariant> &values, const QSet<QString> &datetimeColumns,
                    SqlText &st)
{
    QStringList terms;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (values.at(i).isNull()) {
            terms << quoteName(names.at(i)) + QLatin1String(" IS NULL");
        } else {
            const bool datetime = datetimeColumns.contains(names.at(i).toLower());
            terms << quoteName(names.at(i)) + QLatin1String(datetime ? " = CAST(? AS datetime)" : " = ?");
            st.params << values.at(i);
            st.paramColumns << names.at(i);
        }
    }
    // An empty name list yields an empty string, so the statement gets no WHERE clause.
    return terms.isEmpty() ? QString() : QLatin1String(" WHERE ") + terms.join(QLatin1String(" AND "));
}

} // namespace

QString baseTableOf(const QString &select)
{
    Lexer lex(select);
    int depth = 0;
    // Depth counting skips a FROM inside a parenthesised subquery of the select list.
    Token t = lex.next();
    // The first top-level FROM.
    for (; t.kind != Tok::End; t = lex.next()) {
        if (isPunct(t, '('))
            ++depth;
        else if (isPunct(t, ')'))
            --depth;
        else if (depth == 0 && is(t, "FROM"))
            break;
    }
    // A SELECT with no top-level FROM, such as SELECT 1, has no base table.
    if (t.kind == Tok::End)
        return QString();

    // The name: parts joined by dots, empty parts allowed (db..t).
    const QStringView whole(select);
    t = lex.next();
    // A derived table starts with '(' and is rejected here.
    if (t.kind != Tok::Word && t.kind != Tok::Name)
        return QString();
    // Lexer and whole view the same characters as select, so pointer differences are offsets into
    // select.
    const qsizetype nameStart = t.text.data() - whole.data();
    qsizetype nameEnd = nameStart + t.text.size();
    t = lex.next();
    while (isPunct(t, '.')) {
        // A dot extends the name even with no part after it. "Billing..tbBill" ends after
        // "Billing", then after each dot, then after "tbBill".
        nameEnd = t.text.data() - whole.data() + 1;
        t = lex.next();
        if (t.kind == Tok::Word || t.kind == Tok::Name) {
            nameEnd = t.text.data() - whole.data() + t.text.size();
            t = lex.next();
        }
    }
    const QString name = select.mid(nameStart, nameEnd - nameStart);

    // Nothing after it may bring in a second table.
    for (; t.kind != Tok::End; t = lex.next()) {
        // The scan goes on to the end of the text, so a subquery in WHERE is skipped. Aliases,
        // WHERE and ORDER BY pass, but a top-level comma, JOIN, APPLY or set operator means a
        // second source.
        if (isPunct(t, '('))
            ++depth;
        else if (isPunct(t, ')'))
            --depth;
        else if (depth == 0 && (isPunct(t, ',') || isAny(t, {"JOIN", "APPLY", "UNION", "EXCEPT", "INTERSECT"})))
            return QString();
    }
    return name;
}

// Each dot closes a part, and within a part only its last token counts. The last part is the
// table, then schema, then catalog; parts beyond three are dropped.
TableName splitTableName(const QString &name)
{
    QStringList parts;
    Lexer lex(name);
    QString current;
    for (Token t = lex.next(); t.kind != Tok::End; t = lex.next()) {
        if (isPunct(t, '.')) {
            parts << current;
            current.clear();
        } else {
            current = unbracket(t.text);
        }
    }
    parts << current;
    TableName out;
    out.table = parts.takeLast();
    if (!parts.isEmpty())
        out.schema = parts.takeLast();
    if (!parts.isEmpty())
        out.catalog = parts.takeLast();
    return out;
}

// "a]b" becomes "[a]]b]", which unbracket turns back into "a]b".
QString quoteName(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1String("]"), QLatin1String("]]"));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

bool TableInfo::hasColumn(const QString &name) const { return !columnName(name).isEmpty(); }

// Gives the table's own spelling, so generated SQL uses it even when the result spelled the column
// differently.
QString TableInfo::columnName(const QString &name) const
{
    for (const QString &c : columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

QStringList locatorColumns(const TableInfo &table, const QStringList &resultColumns, bool *isKey)
{
    auto inResult = [&](const QString &name) {
        for (const QString &c : resultColumns)
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // A table without a primary key never has a complete key.
    bool keyComplete = !table.keyColumns.isEmpty();
    for (const QString &k : table.keyColumns)
        keyComplete = keyComplete && inResult(k);
    *isKey = keyComplete;
    if (keyComplete)
        return table.keyColumns;
    // Unique in practice and an exact integer: no value of another column can miss the row.
    if (!table.identityColumn.isEmpty() && inResult(table.identityColumn))
        return {table.identityColumn};
    // The fallback drops long columns, which cannot be compared with =, and names that repeat in
    // the result. The list can end up empty.
    QStringList out;
    for (const QString &c : resultColumns)
        if (table.hasColumn(c) && !table.longColumns.contains(c.toLower()) && !out.contains(c, Qt::CaseInsensitive))
            out << table.columnName(c);
    return out;
}

SqlText buildUpdate(const UpdateTarget &target, bool locatorIsKey, const QStringList &columns, const Row &original,
                      const QVector<int> &changed, const Row &current, const QSet<QString> &datetimeColumns)
{
    SqlText st;
    QStringList sets;
    // SET parameters come first, before whereClause appends the locator's, matching the order of
    // the ? marks.
    for (int i : changed) {
        sets << quoteName(columns.at(i)) + QLatin1String(" = ?");
        st.params << current.at(i);
        st.paramColumns << columns.at(i);
    }
    QVector<QVariant> keyValues;
    for (const QString &k : target.locatorColumns) {
        const int at = indexOfName(columns, k);
        // A locator column absent from the result is taken as NULL and so compared with IS NULL.
        keyValues << (at >= 0 ? original.at(at) : QVariant());
    }
    // target.table goes in as written, brackets and all, without quoteName.
    st.sql = QLatin1String(locatorIsKey ? "UPDATE " : "UPDATE TOP (1) ") + target.table + QLatin1String(" SET ")
           + sets.join(QLatin1String(", ")) + whereClause(target.locatorColumns, keyValues, datetimeColumns, st);
    return st;
}

// Example: set {0, 2} over columns a, b, c gives "INSERT INTO t ([a], [c]) VALUES (?, ?)" with
// values 0 and 2 as parameters.
SqlText buildInsert(const QString &table, const QStringList &columns, const QVector<int> &set, const Row &values)
{
    SqlText st;
    if (set.isEmpty()) {
        st.sql = QLatin1String("INSERT INTO ") + table + QLatin1String(" DEFAULT VALUES");
        return st;
    }
    QStringList names, marks;
    for (int i : set) {
        names << quoteName(columns.at(i));
        marks << QStringLiteral("?");
        st.params << values.at(i);
        st.paramColumns << columns.at(i);
    }
    st.sql = QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + names.join(QLatin1String(", "))
           + QLatin1String(") VALUES (") + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    return st;
}

SqlText buildReadBack(const QString &table, const QStringList &selectColumns, const QStringList &whereColumns,
                        const QVector<QVariant> &whereValues, bool top1, const QSet<QString> &datetimeColumns)
{
    SqlText st;
    QStringList names;
    for (const QString &c : selectColumns)
        names << quoteName(c);
    st.sql = QLatin1String(top1 ? "SELECT TOP (1) " : "SELECT ") + names.join(QLatin1String(", "))
           + QLatin1String(" FROM ") + table + whereClause(whereColumns, whereValues, datetimeColumns, st);
    return st;
}

QVector<bool> nationalParams(const SqlText &st, const TableInfo &table)
{
    QVector<bool> out;
    // Compared lower-case; a column absent from the set gives false.
    for (const QString &c : st.paramColumns)
        out << table.nationalColumns.contains(c.toLower());
    return out;
}

SqlText buildPrimaryKeyQuery(const QString &catalog, const QString &schema, const QString &table)
{
    // Example: catalog "Billing", no schema, table "tbBill" prefixes every view with "[Billing]."
    // and passes "[Billing]..[tbBill]" to OBJECT_ID. The extra dot stands for the default schema.
    const QString db = catalog.isEmpty() ? QString() : quoteName(catalog) + QLatin1Char('.');
    QString object = db;
    if (!schema.isEmpty())
        object += quoteName(schema) + QLatin1Char('.');
    else if (!db.isEmpty())
        object += QLatin1Char('.');
    object += quoteName(table);
    SqlText st;
    st.sql = QLatin1String("SELECT c.name FROM ") + db + QLatin1String("sys.indexes AS i JOIN ") + db
           + QLatin1String("sys.index_columns AS ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id JOIN ")
           + db + QLatin1String("sys.columns AS c ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
                                "WHERE i.is_primary_key = 1 AND i.object_id = OBJECT_ID(?) ORDER BY ic.key_ordinal");
    // The object name travels as a parameter, not inside the SQL text.
    st.params << object;
    return st;
}

} // namespace db::odbc
