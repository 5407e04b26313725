// datetime + n and datetime - n: SQL Server adds n days (a fraction for part of one); SQLite
// would read the stored text '2026-12-13 10:00:00' as the number 2026 and answer a year.
#include "db/embedded/StoredTypes.h"
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"

namespace db::embedded {

namespace {

bool endsOperand(const Token &k)
{
    return k.isSymbol(")") || k.isWord("END") || k.isWord("NULL") || k.kind == TokKind::Number || k.kind == TokKind::String
        || k.kind == TokKind::Param || k.kind == TokKind::Variable || (k.isName() && !isReserved(k));
}

bool bindsTighter(const Token &k) { return k.isSymbol("*") || k.isSymbol("/") || k.isSymbol("%"); }

// The start of the operand that ends just before `end` (a name, a dotted name, a literal, a
// call, a parenthesis, a CASE), or -1.
int operandStart(const QVector<Token> &t, int end, const QVector<int> &match)
{
    int i = end - 1;
    if (i < 0)
        return -1;
    if (t.at(i).isSymbol(")")) {
        i = match.at(i);
        if (i < 0)
            return -1;
        if (i > 0 && t.at(i - 1).kind == TokKind::Word && !isReserved(t.at(i - 1)))
            --i;   // a call
        return i;
    }
    if (t.at(i).isWord("END")) {
        for (int depth = 0; i >= 0; --i) {
            if (t.at(i).isWord("END"))
                ++depth;
            else if (t.at(i).isWord("CASE") && --depth == 0)
                return i;
        }
        return -1;
    }
    while (i >= 2 && t.at(i - 1).isSymbol(".") && t.at(i - 2).isName())
        i -= 2;
    return i;
}

// Whether t[a, b) is a date-time: a column of that kind, CURRENT_TIMESTAMP, a call that gives
// one (GETDATE, DATEADD, a conversion to datetime or smalldatetime, a sum made here), or one of
// these in parentheses.
bool isDateTime(const QVector<Token> &t, int a, int b, const QVector<int> &match, const QHash<QString, ColumnKind> &kinds)
{
    const Token &head = t.at(a);
    if (b - a >= 3 && head.isSymbol("(") && match.at(a) == b - 1)
        return isDateTime(t, a + 1, b - 1, match, kinds);
    if (b - a >= 3 && head.kind == TokKind::Word && t.at(a + 1).isSymbol("(") && match.at(a + 1) == b - 1) {
        const QString name = head.text.toLower();
        if (name == QLatin1String("norvix_getdate") || name == QLatin1String("norvix_dateadd")
            || name == QLatin1String("norvix_datetime") || name == QLatin1String("norvix_dateplus"))
            return true;
        if (name != QLatin1String("norvix_store"))
            return false;
        const auto args = splitTopLevel(t, a + 2, b - 1, match);
        if (args.size() < 2 || args.at(1).second - args.at(1).first != 1)
            return false;
        const int kind = t.at(args.at(1).first).text.toInt();
        return kind == StoredType::DateTime || kind == StoredType::SmallDateTime;
    }
    if (b - a == 1 && head.isWord("CURRENT_TIMESTAMP"))
        return true;
    const Token &last = t.at(b - 1);
    QStringList parts;
    return parseMultipart(t, a, &parts) == b && last.isName() && !isReserved(last)
        && kinds.value(last.name().toLower(), ColumnKind::Other) == ColumnKind::DateTime;
}

QVector<Token> plusDays(const QVector<Token> &date, const QVector<Token> &days, bool minus, const QString &pre)
{
    QVector<Token> o = {makeWord(QStringLiteral("norvix_dateplus"), pre), makeSymbol(QStringLiteral("("), QString())};
    o += date;
    o[2].pre.clear();
    o.append(makeSymbol(QStringLiteral(","), QString()));
    if (minus)
        o += {makeSymbol(QStringLiteral("-")), makeSymbol(QStringLiteral("("), QString())};
    const int first = int(o.size());
    o += days;
    o[first].pre = minus ? QString() : QStringLiteral(" ");
    if (minus)
        o.append(makeSymbol(QStringLiteral(")"), QString()));
    o.append(makeSymbol(QStringLiteral(")"), QString()));
    return o;
}

// The first + or - between a date-time and a number, rewritten; false when there is none.
bool rewriteFirst(QVector<Token> &t, const QHash<QString, ColumnKind> &kinds)
{
    const QVector<int> match = matchParens(t);
    const int n = int(t.size());
    for (int p = 1; p + 1 < n; ++p) {
        const bool plus = t.at(p).isSymbol("+");
        if (!(plus || t.at(p).isSymbol("-")) || !endsOperand(t.at(p - 1)))
            continue;
        const int ls = operandStart(t, p, match);
        int re = operandEnd(t, p + 1, match);
        // The days are the whole term after the operator (GETDATE() - 2 * 7); a date that is
        // itself a factor of a product is no date to add to, and is left as written.
        while (re > 0 && re + 1 < n && bindsTighter(t.at(re)))
            re = operandEnd(t, re + 1, match);
        if (ls < 0 || re < 0 || (ls > 0 && bindsTighter(t.at(ls - 1))))
            continue;
        const bool leftDate = isDateTime(t, ls, p, match, kinds);
        const bool rightDate = isDateTime(t, p + 1, re, match, kinds);   // a term of several factors is none
        if (leftDate == rightDate || (!plus && rightDate))
            continue;
        const QVector<Token> left = t.mid(ls, p - ls), right = t.mid(p + 1, re - p - 1);
        const QVector<Token> sum = leftDate ? plusDays(left, right, !plus, t.at(ls).pre) : plusDays(right, left, false, t.at(ls).pre);
        t = t.mid(0, ls) + sum + t.mid(re);
        return true;
    }
    return false;
}

} // namespace

QVector<Token> addDaysToDates(const QVector<Token> &tokens, const QHash<QString, ColumnKind> &kinds)
{
    bool any = false;
    for (const Token &k : tokens)
        any = any || k.isSymbol("+") || k.isSymbol("-");
    if (!any)
        return tokens;
    QVector<Token> t = tokens;
    // One sum at a time, so that GETDATE() - 1 - 1 sees the first sum as the next one's date.
    while (rewriteFirst(t, kinds)) {
    }
    return t;
}

} // namespace db::embedded
