// The passes that keep SQL Server's declared types: every value an INSERT or UPDATE writes
// into a typed column goes through norvix_store, and every divisor through norvix_divisor.
#include "db/embedded/StoredTypes.h"
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"

namespace db::embedded {

namespace {

Token word(const char *text, const QString &pre = QString()) { return makeWord(QLatin1String(text), pre); }

// The engine's own conversion of a literal written into a column: the type's conversion
// takes its place, with the type's own error.
QVector<Token> withoutLiteralConversion(const QVector<Token> &expr)
{
    if (expr.size() == 4 && (expr.at(0).isWord("norvix_numberliteral") || expr.at(0).isWord("norvix_dateliteral"))
        && expr.at(1).isSymbol("(") && expr.at(3).isSymbol(")")) {
        QVector<Token> inner = {expr.at(2)};
        inner[0].pre = expr.at(0).pre;
        return inner;
    }
    return expr;
}

void appendStore(QVector<Token> &o, const QVector<Token> &exprIn, const StoredType &type, const QString &table,
                 const QString &column)
{
    const QVector<Token> expr = withoutLiteralConversion(exprIn);
    if (type.kind == StoredType::None || expr.isEmpty() || (expr.size() == 1 && (expr.first().isWord("NULL") || expr.first().isWord("DEFAULT")))) {
        o += expr;
        return;
    }
    o.append(word("norvix_store", expr.first().pre));
    o.append(makeSymbol(QStringLiteral("("), QString()));
    QVector<Token> inner = expr;
    inner[0].pre.clear();
    o += inner;
    for (const int n : {int(type.kind), type.size, type.scale}) {
        o.append(makeSymbol(QStringLiteral(","), QString()));
        o.append(makeWord(QString::number(n)));
    }
    o.append(makeSymbol(QStringLiteral(","), QString()));
    o.append(makeString(table));
    o.append(makeSymbol(QStringLiteral(","), QString()));
    o.append(makeString(column));
    o.append(makeSymbol(QStringLiteral(")"), QString()));
}

int findTop(const QVector<Token> &t, int from, const QVector<int> &match, std::initializer_list<const char *> words)
{
    for (int i = from; i < t.size(); ++i) {
        if (t.at(i).isSymbol("(") && match.at(i) > i) {
            i = match.at(i);
            continue;
        }
        for (const char *w : words)
            if (t.at(i).isWord(w))
                return i;
    }
    return int(t.size());
}

bool hasConstants(const QVector<Token> &t)
{
    for (const Token &k : t)
        if (k.kind == TokKind::Constants)
            return true;
    return false;
}

// The number of values in each row of a run of constant rows, or -1 when the rows differ.
int uniformRowWidth(const QString &run)
{
    int width = -1, count = 0, depth = 0;
    bool quoted = false;   // inside a string literal ('' inside one toggles twice)
    for (const QChar c : run) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == u'(') {
            ++depth;
            count = 1;
        } else if (c == u',' && depth == 1) {
            ++count;
        } else if (c == u')') {
            --depth;
            if (width >= 0 && count != width)
                return -1;
            width = count;
        }
    }
    return width;
}

} // namespace

QVector<Token> keepStoredTypes(const QVector<Token> &t, const QVector<ColumnInfo> &columns, const QString &table)
{
    const int n = int(t.size());
    if (n < 3 || columns.isEmpty())
        return t;
    QHash<QString, StoredType> typeOf;
    bool anyTyped = false;
    for (const ColumnInfo &c : columns) {
        const StoredType st = storedTypeOf(c.type);
        typeOf.insert(c.name.toLower(), st);
        anyTyped = anyTyped || st.kind != StoredType::None;
    }
    if (!anyTyped)
        return t;
    const QVector<int> match = matchParens(t);
    QVector<Token> o;
    o.reserve(n + 16);

    if (t.first().isWord("UPDATE")) {
        const int set = findTop(t, 1, match, {"SET"});
        if (set >= n)
            return t;
        const int end = findTop(t, set + 1, match, {"FROM", "WHERE", "ORDER", "LIMIT", "RETURNING"});
        o += t.mid(0, set + 1);
        bool first = true;
        for (const auto &a : splitTopLevel(t, set + 1, end, match)) {
            if (!first)
                o.append(t.at(a.first - 1));   // the comma
            first = false;
            int eq = a.first;
            while (eq < a.second && !t.at(eq).isSymbol("="))
                ++eq;
            if (eq >= a.second || eq == a.first || !t.at(eq - 1).isName()) {
                o += t.mid(a.first, a.second - a.first);
                continue;
            }
            const QString column = t.at(eq - 1).name();
            o += t.mid(a.first, eq + 1 - a.first);
            appendStore(o, t.mid(eq + 1, a.second - eq - 1), typeOf.value(column.toLower()), table, column);
        }
        o += t.mid(end);
        return o;
    }

    // INSERT [INTO] name [(columns)] VALUES (...), (...) | SELECT ... | DEFAULT VALUES
    int i = 1;
    if (i < n && t.at(i).isWord("INTO"))
        ++i;
    QStringList parts;
    i = parseMultipart(t, i, &parts);
    if (i >= n)
        return t;
    QStringList names;
    int afterList = i;
    if (t.at(i).isSymbol("(") && match.at(i) > i) {
        for (const auto &c : splitTopLevel(t, i + 1, match.at(i), match)) {
            if (c.second - c.first < 1 || !t.at(c.second - 1).isName())
                return t;
            names.append(t.at(c.second - 1).name());
        }
        afterList = match.at(i) + 1;
    }
    if (afterList >= n)
        return t;
    const bool values = t.at(afterList).isWord("VALUES");
    const bool select = t.at(afterList).isWord("SELECT") || t.at(afterList).isWord("WITH");
    if (!values && !select)
        return t;
    // Rows of numbers that make the whole of VALUES (one token) are converted a column at a time,
    // read from the VALUES in a subquery: a value at a time, the text SQLite compiles would be
    // many times the statement. Any other VALUES is converted value by value.
    int runWidth = -1;
    if (values && afterList + 2 == n && t.at(afterList + 1).kind == TokKind::Constants)
        runWidth = uniformRowWidth(t.at(afterList + 1).text);
    if (values && runWidth < 0 && hasConstants(t))
        return keepStoredTypes(expandConstants(t), columns, table);
    if (names.isEmpty()) {
        // Without a column list the values fill the columns in order (a table with an identity
        // has had its list written in by listColumnsBesideIdentity).
        for (const ColumnInfo &c : columns)
            names.append(c.name);
    }
    QVector<StoredType> types;
    bool any = false;
    for (const QString &name : std::as_const(names)) {
        types.append(typeOf.value(name.toLower()));
        any = any || types.last().kind != StoredType::None;
    }
    if (!any)
        return t;
    // A row of another width fails as it does value by value.
    if (runWidth >= 0 && runWidth != names.size())
        return keepStoredTypes(expandConstants(t), columns, table);
    o += t.mid(0, afterList);
    if (values && runWidth < 0) {
        o.append(t.at(afterList));
        for (int k = afterList + 1; k < n; ++k) {
            if (!t.at(k).isSymbol("(") || match.at(k) < k) {
                o.append(t.at(k));
                continue;
            }
            o.append(t.at(k));
            int col = 0;
            for (const auto &v : splitTopLevel(t, k + 1, match.at(k), match)) {
                if (col > 0)
                    o.append(t.at(v.first - 1));
                const QVector<Token> expr = t.mid(v.first, v.second - v.first);
                if (col < types.size())
                    appendStore(o, expr, types.at(col), table, names.at(col));
                else
                    o += expr;
                ++col;
            }
            o.append(t.at(match.at(k)));
            k = match.at(k);
        }
        return o;
    }
    if (runWidth >= 0) {
        // SQLite names the columns of a VALUES column1, column2 ...; a named source (WITH) as
        // below would do too, but SQLite copies a named source whole where it is read.
        o.append(word("SELECT", t.at(afterList).pre));
        for (int c = 0; c < names.size(); ++c) {
            if (c > 0)
                o.append(makeSymbol(QStringLiteral(","), QString()));
            appendStore(o, {makeQuotedName(QStringLiteral("column%1").arg(c + 1))}, types.at(c), table, names.at(c));
        }
        Token valuesWord = t.at(afterList);
        valuesWord.pre.clear();
        o += {word("FROM", QStringLiteral(" ")), makeSymbol(QStringLiteral("(")), valuesWord, t.at(afterList + 1),
              makeSymbol(QStringLiteral(")"), QString())};
        return o;
    }
    // INSERT ... SELECT: the rows come through a named source whose columns are converted.
    QVector<Token> head = {word("WITH", t.at(afterList).pre), makeQuotedName(QStringLiteral("norvix_source")),
                           makeSymbol(QStringLiteral("("), QString())};
    for (int c = 0; c < names.size(); ++c) {
        if (c > 0)
            head.append(makeSymbol(QStringLiteral(","), QString()));
        head.append(makeQuotedName(QString::number(c + 1), QString()));
    }
    head += {makeSymbol(QStringLiteral(")"), QString()), word("AS", QStringLiteral(" ")), makeSymbol(QStringLiteral("("))};
    o += head;
    QVector<Token> body = t.mid(afterList);
    body[0].pre = QStringLiteral(" ");
    o += body;
    o += {makeSymbol(QStringLiteral(")"), QString()), word("SELECT", QStringLiteral(" "))};
    for (int c = 0; c < names.size(); ++c) {
        if (c > 0)
            o.append(makeSymbol(QStringLiteral(","), QString()));
        appendStore(o, {makeQuotedName(QString::number(c + 1))}, types.at(c), table, names.at(c));
    }
    o += {word("FROM", QStringLiteral(" ")), makeQuotedName(QStringLiteral("norvix_source"))};
    return o;
}

QVector<Token> guardDivisors(const QVector<Token> &t)
{
    bool any = false;
    for (const Token &k : t)
        any = any || k.isSymbol("/") || k.isSymbol("%");
    if (!any)
        return t;
    const QVector<int> match = matchParens(t);
    const int n = int(t.size());
    QVector<Token> o;
    o.reserve(n + 8);
    QVector<int> closeAfter(n, 0);   // how many ")" to write after token i
    for (int i = 0; i < n; ++i) {
        const Token &k = t.at(i);
        o.append(k);
        if ((k.isSymbol("/") || k.isSymbol("%")) && i + 1 < n) {
            const int end = operandEnd(t, i + 1, match);
            if (end > i + 1) {
                o.append(word("norvix_divisor", t.at(i + 1).pre));
                o.append(makeSymbol(QStringLiteral("("), QString()));
                Token first = t.at(i + 1);
                first.pre.clear();
                o.append(first);
                ++closeAfter[end - 1];
                ++i;
                if (i == end - 1) {
                    for (; closeAfter[i] > 0; --closeAfter[i])
                        o.append(makeSymbol(QStringLiteral(")"), QString()));
                }
                continue;
            }
        }
        for (; closeAfter[i] > 0; --closeAfter[i])
            o.append(makeSymbol(QStringLiteral(")"), QString()));
    }
    return o;
}

} // namespace db::embedded
