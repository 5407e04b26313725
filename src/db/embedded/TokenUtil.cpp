/*
 * Provides helpers that the rewriting passes use to read token vectors: parenthesis matching,
 * keyword and reserved-word tests, dotted-name parsing, top-level comma splitting, operand bounds
 * and server-style error texts. matchParens builds the index table that splitTopLevel and
 * operandEnd take as match. That table holds token positions, so it must be rebuilt after tokens
 * are inserted or removed.
 */
#include "db/embedded/TokenUtil.h"

#include "db/DbError.h"

namespace db::embedded {

QVector<int> matchParens(const QVector<Token> &t)
{
    // A ")" met with an empty stack is ignored, and a "(" still on the stack at the end keeps -1.
    // For ( ( ), the first ( stays -1, match[1] is 2 and match[2] is 1.
    QVector<int> match(t.size(), -1);
    QVector<int> stack;
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i).isSymbol("(")) {
            stack.append(i);
        } else if (t.at(i).isSymbol(")") && !stack.isEmpty()) {
            const int open = stack.takeLast();
            match[open] = i;
            match[i] = open;
        }
    }
    return match;
}

KeywordSet::KeywordSet(std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        // Keywords are bucketed by their upper-cased first ASCII letter, and anything else goes to
        // bucket 26. contains folds the same way, so a lookup only scans words that share that
        // letter.
        const char c = (w[0] >= 'a' && w[0] <= 'z') ? char(w[0] - 32) : w[0];
        m_byLetter[(c >= 'A' && c <= 'Z') ? c - 'A' : 26].append(w);
    }
}

bool KeywordSet::contains(const Token &t) const
{
    if (t.kind != TokKind::Word || t.text.isEmpty())
        return false;
    // A non-ASCII first character falls into bucket 26; isWord then does the full case-insensitive
    // compare.
    char16_t c = t.text.at(0).unicode();
    if (c >= u'a' && c <= u'z')
        c = char16_t(c - 32);
    for (const char *w : m_byLetter[(c >= u'A' && c <= u'Z') ? c - u'A' : 26])
        if (t.isWord(w))
            return true;
    return false;
}

bool isReserved(const Token &t)
{
    static const KeywordSet words = {
        "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BEGIN", "BETWEEN", "BY", "CASE", "CHECK", "COLUMN", "COMMIT",
        "CONSTRAINT", "CREATE", "CROSS", "DATABASE", "DECLARE", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE",
        "END", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "FOR", "FOREIGN", "FROM", "FULL", "GROUP", "HAVING",
        "IDENTITY", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "LEFT", "LIKE",
        "NOT", "NULL", "OF", "ON", "OR", "ORDER", "OUTER", "PRIMARY", "PRINT", "REFERENCES", "RIGHT", "ROLLBACK",
        "SELECT", "SET", "TABLE", "THEN", "TOP", "TRAN", "TRANSACTION", "TRUNCATE", "UNION", "UNIQUE", "UPDATE", "USE",
        "VALUES", "VIEW", "WHEN", "WHERE", "WITH", "LIMIT", "OFFSET"};
    return words.contains(t);
}

int parseMultipart(const QVector<Token> &t, int i, QStringList *parts)
{
    parts->clear();
    const int n = int(t.size());
    // A reserved word never starts a name, so FROM is not read as a table.
    if (i >= n || !t.at(i).isName() || isReserved(t.at(i)))
        return i;
    parts->append(t.at(i).name());
    int j = i + 1;
    // A dot with anything in its pre, whether a blank or a comment, ends the name. For example,
    // [db].[dbo].[t] gives db, dbo, t and returns i + 5.
    while (j < n && t.at(j).isSymbol(".") && t.at(j).pre.isEmpty()) {
        // This is only allowed after the first part: db..t gives db, an empty part, then t.
        if (j + 1 < n && t.at(j + 1).isSymbol(".") && parts->size() == 1) {
            // db..t: the schema is left out
            parts->append(QString());
            ++j;
            continue;
        }
        if (j + 1 < n && t.at(j + 1).isName()) {
            parts->append(t.at(j + 1).name());
            j += 2;
            continue;
        }
        // A dot not followed by a name is left unread: for "t." the returned index is the dot's.
        break;
    }
    return j;
}

QVector<QPair<int, int>> splitTopLevel(const QVector<Token> &t, int from, int to, const QVector<int> &match)
{
    QVector<QPair<int, int>> out;
    int start = from;
    for (int i = from; i < to; ++i) {
        // Only a "(" whose ")" lies inside the range is skipped; otherwise the commas inside it
        // split too.
        if (t.at(i).isSymbol("(") && match.at(i) > i && match.at(i) < to) {
            i = match.at(i);
        } else if (t.at(i).isSymbol(",")) {
            out.append({start, i});
            start = i + 1;
        }
    }
    // An empty range gives no pieces. A trailing comma, as in "a,", adds a last empty piece (to,
    // to).
    if (start < to || !out.isEmpty())
        out.append({start, to});
    return out;
}

void syntaxError(const QString &near)
{
    throw DbError(QStringLiteral("Incorrect syntax near '%1'.").arg(near));
}

QString needsServerMessage(const QString &what)
{
    return QStringLiteral("%1 needs Microsoft SQL Server; the embedded engine does not run it.").arg(what);
}

int operandEnd(const QVector<Token> &t, int i, const QVector<int> &match)
{
    const int n = int(t.size());
    // Leading signs are skipped, so -x ends where x ends; signs with nothing after them give -1.
    while (i < n && (t.at(i).isSymbol("-") || t.at(i).isSymbol("+")))
        ++i;
    if (i >= n)
        return -1;
    const Token &k = t.at(i);
    if (k.isSymbol("("))
        return match.at(i) > i ? match.at(i) + 1 : -1;
    // Nested CASE and END pairs are counted, so the operand ends after the END that closes the
    // first CASE.
    if (k.isWord("CASE")) {
        int depth = 0;
        for (int j = i; j < n; ++j) {
            if (t.at(j).isWord("CASE"))
                ++depth;
            else if (t.at(j).isWord("END") && --depth == 0)
                return j + 1;
        }
        return -1;
    }
    if (k.kind == TokKind::Number || k.kind == TokKind::String || k.kind == TokKind::Param || k.kind == TokKind::Variable)
        return i + 1;
    if (!k.isName())
        return -1;
    // A name followed by a matched "(" is a call: f(a, b) ends just after its ")".
    if (i + 1 < n && t.at(i + 1).isSymbol("(") && match.at(i + 1) > i)
        return match.at(i + 1) + 1;
    // Otherwise dotted parts are consumed: t.c ends after c.
    int j = i + 1;
    while (j + 1 < n && t.at(j).isSymbol(".") && t.at(j + 1).isName())
        j += 2;
    return j;
}


} // namespace db::embedded
