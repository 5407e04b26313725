// Passes that drop, move or add whole clauses: table hints, TOP, an INSERT's column list.
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"
#include "db/DbError.h"

#include <algorithm>

namespace db::embedded {

namespace {

// Only these words mark a hint group; a parenthesized list starting with any other word stays in
// the text.
bool isHintWord(const Token &t)
{
    static const KeywordSet hints = {"NOLOCK", "INDEX", "READUNCOMMITTED", "ROWLOCK", "UPDLOCK", "HOLDLOCK",
                                     "NOWAIT", "READPAST", "TABLOCK", "TABLOCKX", "XLOCK", "PAGLOCK",
                                     "READCOMMITTED", "REPEATABLEREAD", "SERIALIZABLE", "FORCESEEK",
                                     "FORCESCAN", "NOEXPAND", "READCOMMITTEDLOCK"};
    return hints.contains(t);
}

// A star, or a folded run of constants: items this pass leaves as written.
bool keptAsWritten(const QVector<Token> &t, int a, int b)
{
    // Matches *, or a.* where * follows a dot; a product such as a*b does not end in *.
    if (t.at(b - 1).isSymbol("*") && (b - a == 1 || t.at(b - 2).isSymbol(".")))
        return true;
    for (int i = a; i < b; ++i)
        if (t.at(i).kind == TokKind::Constants)
            return true;
    return false;
}

// Whether the select-list item t[a, b) ends with its alias: a name or, in T-SQL, a string
// ('Total'), written after AS or straight after the end of an operand (a word that is no
// keyword, a literal, a variable, a closing parenthesis, CASE's END, NULL).
bool endsWithAlias(const QVector<Token> &t, int a, int b)
{
    const Token &last = t.at(b - 1);
    // A lone token is never an alias, and neither is a reserved word; in a + b the b follows a
    // symbol, so it is no alias.
    if (b - a < 2 || !((last.isName() && !isReserved(last)) || last.kind == TokKind::String))
        return false;
    const Token &before = t.at(b - 2);
    return before.isWord("AS") || before.isWord("END") || before.isWord("NULL") || before.isSymbol(")")
        || before.kind == TokKind::Number || before.kind == TokKind::String || before.kind == TokKind::Variable
        || before.kind == TokKind::Param || (before.isName() && !isReserved(before));
}

// The name an alias token gives: a string alias's text, a name's.
QString aliasName(const Token &k) { return k.kind == TokKind::String ? k.stringValue() : k.name(); }

} // namespace

QVector<Token> removeTableHints(const QVector<Token> &t)
{
    // Each hint group is skipped whole by jumping to its closing paren, which the loop's ++i then
    // steps past: FROM t WITH (NOLOCK) WHERE ... becomes FROM t WHERE ...
    const QVector<int> match = matchParens(t);
    const int n = int(t.size());
    QVector<Token> o;
    o.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Hints follow a table name or alias, so a WITH after a reserved word, a symbol or at the
        // start is kept.
        const bool afterName = i > 0 && (t.at(i - 1).isName() && !isReserved(t.at(i - 1)));
        // FROM t WITH (NOLOCK), FROM t WITH(INDEX(by_x)), and the old form FROM t (NOLOCK)
        if (afterName && t.at(i).isWord("WITH") && i + 2 < n && t.at(i + 1).isSymbol("(") && match.at(i + 1) > i
            && isHintWord(t.at(i + 2))) {
            i = match.at(i + 1);
            continue;
        }
        // The old form is taken only with NOLOCK alone inside, match.at(i) == i + 2.
        if (afterName && t.at(i).isSymbol("(") && i + 2 < n && match.at(i) == i + 2 && t.at(i + 1).isWord("NOLOCK")) {
            i = match.at(i);
            continue;
        }
        o.append(t.at(i));
    }
    return o;
}

QVector<Token> topToLimit(const QVector<Token> &t)
{
    const int n = int(t.size());
    bool any = false;
    for (const Token &k : t)
        if (k.isWord("TOP")) {
            any = true;
            break;
        }
    if (!any)
        return t;
    const QVector<int> match = matchParens(t);
    // The close paren around every token (n at the outer level), found with one stack pass.
    QVector<int> scopeEnd(n, n);
    {
        QVector<int> stack;
        for (int i = 0; i < n; ++i) {
            if (t.at(i).isSymbol("(")) {
                // An opening paren belongs to the scope around it, so it takes the enclosing
                // group's close, read before it is pushed; a group without a close counts as
                // reaching the end.
                scopeEnd[i] = stack.isEmpty() ? n : match.at(stack.last()) < 0 ? n : match.at(stack.last());
                stack.append(i);
                continue;
            }
            // A closing paren pops first, so it also gets the outer scope.
            if (t.at(i).isSymbol(")") && !stack.isEmpty())
                stack.removeLast();
            scopeEnd[i] = stack.isEmpty() ? n : (match.at(stack.last()) < 0 ? n : match.at(stack.last()));
        }
    }
    QVector<bool> drop(n, false);
    // One slot per token, plus slot n after the last token for an outer-level SELECT's limit.
    QVector<QString> limitBefore(n + 1);
    for (int i = 0; i < n; ++i) {
        if (!t.at(i).isWord("SELECT"))
            continue;
        int j = i + 1;
        if (j < n && (t.at(j).isWord("DISTINCT") || t.at(j).isWord("ALL")))
            ++j;
        if (j >= n || !t.at(j).isWord("TOP"))
            continue;
        const int topAt = j;
        QString count;
        // TOP (expr) takes the expression joined for SQLite, TOP 5 or a parameter takes that
        // token, and any other form leaves the SELECT as written.
        if (j + 1 < n && t.at(j + 1).isSymbol("(") && match.at(j + 1) > j) {
            count = joinForSqlite(t, j + 2, match.at(j + 1));
            j = match.at(j + 1) + 1;
        } else if (j + 1 < n && (t.at(j + 1).kind == TokKind::Number || t.at(j + 1).kind == TokKind::Param)) {
            count = t.at(j + 1).text;
            j += 2;
        } else {
            continue;
        }
        // A following PERCENT or WITH TIES is dropped along with TOP and its count.
        if (j < n && t.at(j).isWord("PERCENT"))
            ++j;
        if (j + 1 < n && t.at(j).isWord("WITH") && t.at(j + 1).isWord("TIES"))
            j += 2;
        for (int k = topAt; k < j; ++k)
            drop[k] = true;
        // The limit goes before the close paren of the SELECT's scope: SELECT x FROM (SELECT TOP
        // (3) y FROM u) s becomes SELECT x FROM (SELECT y FROM u LIMIT 3) s.
        limitBefore[scopeEnd.at(i)] += QStringLiteral(" LIMIT ") + count;
    }
    QVector<Token> o;
    o.reserve(n + 2);
    // Runs to n inclusive so a limit at the outer level lands after the last token.
    for (int i = 0; i <= n; ++i) {
        if (!limitBefore.at(i).isEmpty())
            o.append(makeWord(limitBefore.at(i).trimmed()));
        if (i < n && !drop.at(i))
            o.append(t.at(i));
    }
    return o;
}

QVector<Token> aliasPlainColumns(const QVector<Token> &t)
{
    // SQL Server names a result column as the select list wrote it ("admdate"); SQLite
    // would use the table's spelling. A plain column gets its written name as alias, an
    // expression without one no name at all (SQLite would show its rewritten text), and
    // "name = expression" is T-SQL's other way to write an alias.
    const int n = int(t.size());
    if (n < 2 || !t.first().isWord("SELECT"))
        return t;
    const QVector<int> match = matchParens(t);
    int from = 1;
    if (t.at(from).isWord("DISTINCT") || t.at(from).isWord("ALL"))
        ++from;
    int end = from;
    // The list ends at the first of these words outside parentheses; a parenthesized subquery is
    // stepped over whole.
    while (end < n && !t.at(end).isWord("FROM") && !t.at(end).isWord("INTO") && !t.at(end).isWord("WHERE")
           && !t.at(end).isWord("UNION") && !t.at(end).isWord("ORDER") && !t.at(end).isWord("GROUP")
           && !t.at(end).isWord("LIMIT")) {
        if (t.at(end).isSymbol("(") && match.at(end) > end)
            end = match.at(end);
        ++end;
    }
    QVector<Token> o = t.mid(0, from);
    o.reserve(n + 8);
    bool firstItem = true;
    const auto named = [&o](const QString &name) {
        o.append(makeWord(QStringLiteral("AS")));
        o.append(makeQuotedName(name));
    };
    for (const auto &item : splitTopLevel(t, from, end, match)) {
        // Each item after the first is preceded again by the comma that split it off.
        if (!firstItem)
            o.append(t.at(item.first - 1));
        firstItem = false;
        const int a = item.first, b = item.second;
        if (b <= a || keptAsWritten(t, a, b)) {
            o += t.mid(a, b - a);
            continue;
        }
        const Token &head = t.at(a);
        // The expression keeps the spacing that stood before the name: total = a + b becomes a + b
        // AS "total".
        if (b - a >= 3 && ((head.isName() && !isReserved(head)) || head.kind == TokKind::String) && t.at(a + 1).isSymbol("=")) {
            QVector<Token> expr = t.mid(a + 2, b - a - 2);
            expr[0].pre = head.pre;
            o += expr;
            named(aliasName(head));
            continue;
        }
        QStringList parts;
        // The whole item is a dotted name: x or t.x gets AS "x"; a longer name such as s.t.x gets
        // no alias.
        if (parseMultipart(t, a, &parts) == b) {
            o += t.mid(a, b - a);
            if (t.at(b - 1).kind == TokKind::Variable)   // @@ROWCOUNT: no name, as on the server
                named(QString());
            else if (parts.size() <= 2)
                named(parts.last());
        } else if (endsWithAlias(t, a, b)) {
            // A written AS is dropped because named() adds its own: a + b AS sum becomes a + b AS
            // "sum".
            const int asWord = t.at(b - 2).isWord("AS") ? b - 2 : b - 1;
            o += t.mid(a, asWord - a);
            named(aliasName(t.at(b - 1)));
        } else {
            o += t.mid(a, b - a);
            named(QString());
        }
    }
    o += t.mid(end);
    return o;
}

QVector<Token> listColumnsBesideIdentity(const QVector<Token> &t, const QVector<ColumnInfo> &columns)
{
    const int n = int(t.size());
    if (n < 4 || !t.first().isWord("INSERT") || !t.at(1).isWord("INTO"))
        return t;
    const auto identity = std::find_if(columns.cbegin(), columns.cend(), isIdentityColumn);
    if (identity == columns.cend())
        return t;
    QStringList parts;
    const int rows = parseMultipart(t, 2, &parts);
    // The table name must be followed straight by VALUES, SELECT or WITH, so an INSERT with its
    // own column list is left as written.
    if (parts.isEmpty() || rows >= n || !(t.at(rows).isWord("VALUES") || t.at(rows).isWord("SELECT") || t.at(rows).isWord("WITH")))
        return t;
    if (t.at(rows).isWord("VALUES") && rows + 1 < n && t.at(rows + 1).isSymbol("(")) {
        const QVector<int> match = matchParens(t);
        // Only the first row is counted: as many values as the table has columns means one is
        // meant for the identity column.
        if (match.at(rows + 1) > rows + 1 && splitTopLevel(t, rows + 2, match.at(rows + 1), match).size() == columns.size())
            throw DbError(QStringLiteral("An explicit value for the identity column in table '%1' can only be specified "
                                         "when a column list is used and IDENTITY_INSERT is ON.")
                              .arg(parts.last()));
    }
    QVector<Token> o = t.mid(0, rows);
    o.reserve(n + 2 * int(columns.size()) + 2);
    o.append(makeSymbol(QStringLiteral("(")));
    // A null pre marks the first column: no comma before it; later ones get a comma and one space.
    // With columns id (identity), name, qty, INSERT INTO t VALUES ('a', 1) becomes INSERT INTO t
    // ("name", "qty") VALUES ('a', 1).
    QString pre;
    for (auto c = columns.cbegin(); c != columns.cend(); ++c) {
        if (c == identity)
            continue;
        if (!pre.isNull())
            o.append(makeSymbol(QStringLiteral(","), QString()));
        o.append(makeQuotedName(c->name, pre));
        pre = QStringLiteral(" ");
    }
    o.append(makeSymbol(QStringLiteral(")"), QString()));
    o += t.mid(rows);
    return o;
}

QVector<Token> limitedWrite(const QVector<Token> &t)
{
    const int n = int(t.size());
    const bool del = !t.isEmpty() && t.first().isWord("DELETE");
    // DELETE TOP ( 1 ) t, six tokens, is the shortest form taken.
    if (n < 6 || !(del || t.first().isWord("UPDATE")) || !t.at(1).isWord("TOP"))
        return t;
    const QVector<int> match = matchParens(t);
    // Only a parenthesized count is read; TOP 5 without parentheses is reported as a syntax error.
    if (!t.at(2).isSymbol("(") || match.at(2) < 3)
        syntaxError(t.at(2).text);
    const QVector<Token> count = t.mid(3, match.at(2) - 3);
    int at = match.at(2) + 1;
    if (at < n && t.at(at).isWord("PERCENT"))
        throw DbError(needsServerMessage(QStringLiteral("TOP ... PERCENT in %1").arg(t.first().text.toUpper())));
    // DELETE TOP (n) FROM t and DELETE TOP (n) t both name the table next.
    if (del && at < n && t.at(at).isWord("FROM"))
        ++at;
    QStringList parts;
    const int nameEnd = parseMultipart(t, at, &parts);
    if (nameEnd == at)
        syntaxError(at < n ? t.at(at).text : t.last().text);
    const QVector<Token> name = t.mid(at, nameEnd - at);
    int where = n;
    // Parenthesized groups are stepped over, so a WHERE, FROM or OUTPUT inside a subquery is not
    // taken as the statement's own.
    for (int i = nameEnd; i < n; ++i) {
        if (t.at(i).isSymbol("(") && match.at(i) > i)
            i = match.at(i);
        else if (t.at(i).isWord("FROM") || t.at(i).isWord("OUTPUT"))
            throw DbError(needsServerMessage(QStringLiteral("%1 TOP with %2").arg(t.first().text.toUpper(), t.at(i).text.toUpper())));
        else if (t.at(i).isWord("WHERE") && where == n)
            where = i;
    }
    // The rows are picked by rowid among those the condition finds, then written.
    QVector<Token> o = {t.first()};
    if (del)
        o.append(makeWord(QStringLiteral("FROM")));
    o += name;
    // The token after the verb, FROM or the name's first, gets one space before it.
    o[1].pre = QStringLiteral(" ");
    o += t.mid(nameEnd, where - nameEnd);
    // DELETE TOP (5) FROM t WHERE a = 1 becomes DELETE FROM t WHERE rowid IN (SELECT rowid FROM t
    // WHERE a = 1 LIMIT 5); without a WHERE the subquery is SELECT rowid FROM t LIMIT 5.
    o += {makeWord(QStringLiteral("WHERE")), makeWord(QStringLiteral("rowid")), makeWord(QStringLiteral("IN")),
          makeSymbol(QStringLiteral("(")), makeWord(QStringLiteral("SELECT"), QString()), makeWord(QStringLiteral("rowid")),
          makeWord(QStringLiteral("FROM"))};
    o += name;
    o += t.mid(where);
    o.append(makeWord(QStringLiteral("LIMIT")));
    o += count;
    o.append(makeSymbol(QStringLiteral(")"), QString()));
    return o;
}

} // namespace db::embedded
