// Passes inside expressions: T-SQL functions, `+` joining text, and date literals.
#include "db/embedded/StoredTypes.h"
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"
#include "db/embedded/ValueConversion.h"
#include "db/DbError.h"

#include <QSet>

namespace db::embedded {

// Parses the text as a date-time and writes it back in the engine's format; text that does not
// parse gives an empty string.
QString normalizeDateTimeText(const QString &text)
{
    const QDateTime dt = parseDateTimeText(text);
    return dt.isValid() ? formatDateTime(dt) : QString();
}

namespace {

enum class TargetType { DateTime, Date, Text, Integer, Real, Unknown };

// Reads the type name at `from` and sets `*length` from the token after "(": varchar(20) gives
// Text with "20", nvarchar(MAX) gives Text with "-1", and a type without "(" gives "-1". The
// "char"/"text" test runs before "int", so each name is sorted by the first rule it meets. An
// empty range returns Unknown and leaves `*length` untouched.
TargetType classify(const QVector<Token> &t, int from, int to, QString *length)
{
    if (from >= to)
        return TargetType::Unknown;
    const QString name = t.at(from).name().toLower();
    if (from + 2 < to && t.at(from + 1).isSymbol("("))
        *length = t.at(from + 2).isWord("MAX") ? QStringLiteral("-1") : t.at(from + 2).text;
    else
        *length = QStringLiteral("-1");
    if (name == QLatin1String("datetime") || name == QLatin1String("smalldatetime") || name == QLatin1String("datetime2")
        || name == QLatin1String("datetimeoffset"))
        return TargetType::DateTime;
    if (name == QLatin1String("date"))
        return TargetType::Date;
    if (name.contains(QLatin1String("char")) || name.contains(QLatin1String("text")) || name == QLatin1String("sysname"))
        return TargetType::Text;
    if (name.contains(QLatin1String("int")) || name == QLatin1String("bit"))
        return TargetType::Integer;
    if (name == QLatin1String("float") || name == QLatin1String("real") || name.contains(QLatin1String("money"))
        || name == QLatin1String("decimal") || name == QLatin1String("numeric"))
        return TargetType::Real;
    return TargetType::Unknown;
}

// norvix_xxx( expr [, extra] ) around an already rewritten expression.
QVector<Token> wrap(const QString &function, const QVector<Token> &expr, const QStringList &extra, const QString &pre)
{
    // Clears the leading whitespace of the first expression token so the call reads f(x). Each
    // extra argument is appended as a raw word, so it must already be valid SQLite text, such as a
    // number or the joined style expression.
    QVector<Token> o = {makeWord(function, pre), makeSymbol(QStringLiteral("("), QString())};
    o += expr;
    if (!o.isEmpty() && o.size() > 2)
        o[2].pre.clear();
    for (const QString &e : extra) {
        o.append(makeSymbol(QStringLiteral(","), QString()));
        o.append(makeWord(e));
    }
    o.append(makeSymbol(QStringLiteral(")"), QString()));
    return o;
}

QVector<Token> convertTo(TargetType type, const QString &length, const QVector<Token> &expr, const QString &style,
                         const QString &pre, const QString &typeText)
{
    // The types whose range and form the server keeps convert as a value stored into such a
    // column would: overflow and text that is no number are errors, decimals round.
    const StoredType kept = storedTypeOf(typeText);
    // Whenever storedTypeOf gives a kind other than None, Char or Float, this path wins and `type`
    // is ignored; kind, size and scale travel as integer arguments.
    if (kept.kind != StoredType::None && kept.kind != StoredType::Char && kept.kind != StoredType::Float)
        return wrap(QStringLiteral("norvix_store"), expr,
                    {QString::number(int(kept.kind)), QString::number(kept.size), QString::number(kept.scale)}, pre);
    switch (type) {
    case TargetType::DateTime:
        return wrap(QStringLiteral("norvix_datetime"), expr, {}, pre);
    case TargetType::Date:
        return wrap(QStringLiteral("norvix_date"), expr, {}, pre);
    case TargetType::Text:
        return wrap(QStringLiteral("norvix_text"), expr, {length, style.isEmpty() ? QStringLiteral("-1") : style}, pre);
    case TargetType::Integer:
        return wrap(QStringLiteral("norvix_int"), expr, {}, pre);
    case TargetType::Real:
        return wrap(QStringLiteral("norvix_real"), expr, {}, pre);
    case TargetType::Unknown:
        break;
    }
    // Unknown types raise the server's error, showing the type as the statement wrote it.
    throw DbError(QStringLiteral("Type %1 is not a defined system type.").arg(typeText));
}

QString renamed(const Token &k)
{
    // Looked up upper-cased, so the match ignores case; a non-word token or an unlisted name gives
    // an empty string, which means keep the token.
    static const QHash<QString, QString> names = {
        {QStringLiteral("GETDATE"), QStringLiteral("norvix_getdate")},
        {QStringLiteral("SYSDATETIME"), QStringLiteral("norvix_getdate")},
        {QStringLiteral("ISNULL"), QStringLiteral("ifnull")},
        {QStringLiteral("LEN"), QStringLiteral("norvix_len")},
        {QStringLiteral("CHARINDEX"), QStringLiteral("norvix_charindex")},
        {QStringLiteral("REPLACE"), QStringLiteral("norvix_replace")},
        {QStringLiteral("SUBSTRING"), QStringLiteral("substr")},
        {QStringLiteral("LEFT"), QStringLiteral("norvix_left")},
        {QStringLiteral("RIGHT"), QStringLiteral("norvix_right")},
        {QStringLiteral("ISNUMERIC"), QStringLiteral("norvix_isnumeric")},
        {QStringLiteral("NEWID"), QStringLiteral("norvix_newid")},
        {QStringLiteral("DATALENGTH"), QStringLiteral("length")},
    };
    return k.kind == TokKind::Word ? names.value(k.text.toUpper()) : QString();
}

// SQLite's own functions that T-SQL does not have (or has with another meaning, as FORMAT),
// and this engine's helpers: called by name they would answer where the server refuses.
bool isForeignFunction(const QString &lower)
{
    // Expects a lowercase name. Beyond the listed names, any name with the sqlite_ or helper
    // prefix counts, and so does any json_ or jsonb_ name except json_value, json_query and
    // json_modify.
    static const QSet<QString> names = {
        QStringLiteral("printf"), QStringLiteral("format"), QStringLiteral("random"), QStringLiteral("randomblob"),
        QStringLiteral("zeroblob"), QStringLiteral("hex"), QStringLiteral("unhex"), QStringLiteral("instr"),
        QStringLiteral("glob"), QStringLiteral("likelihood"), QStringLiteral("likely"), QStringLiteral("unlikely"),
        QStringLiteral("load_extension"), QStringLiteral("changes"), QStringLiteral("total_changes"),
        QStringLiteral("last_insert_rowid"), QStringLiteral("quote"), QStringLiteral("typeof"), QStringLiteral("subtype"),
        QStringLiteral("substr"), QStringLiteral("ifnull"), QStringLiteral("length"), QStringLiteral("octet_length"),
        QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("datetime"), QStringLiteral("julianday"),
        QStringLiteral("strftime"), QStringLiteral("unixepoch"), QStringLiteral("timediff"), QStringLiteral("total"),
        QStringLiteral("group_concat"), QStringLiteral("ceil"), QStringLiteral("ln"), QStringLiteral("log2"),
        QStringLiteral("mod"), QStringLiteral("pow"), QStringLiteral("trunc"), QStringLiteral("json"),
        QStringLiteral("jsonb")};
    return names.contains(lower) || lower.startsWith(QLatin1String("sqlite_")) || lower.startsWith(QLatin1String("norvix_"))
        || ((lower.startsWith(QLatin1String("json_")) || lower.startsWith(QLatin1String("jsonb_")))
            && lower != QLatin1String("json_value") && lower != QLatin1String("json_query") && lower != QLatin1String("json_modify"));
}

// A word before "(" names a table, not a function, after these.
bool namesTable(const QVector<Token> &t, int i)
{
    // A word after ".", or after one of these keywords, is an object name: INSERT INTO date (...)
    // names a table called date and is not refused as a call.
    if (i == 0)
        return false;
    const Token &p = t.at(i - 1);
    return p.isSymbol(".") || p.isWord("INTO") || p.isWord("TABLE") || p.isWord("FROM") || p.isWord("JOIN")
        || p.isWord("UPDATE") || p.isWord("REFERENCES") || p.isWord("INDEX") || p.isWord("ON");
}

bool isDatePartFunction(const Token &k) { return k.isWord("DATEDIFF") || k.isWord("DATEADD") || k.isWord("DATEPART") || k.isWord("DATENAME"); }

QVector<Token> functions(const QVector<Token> &t)
{
    // `match` holds each "(" token's partner; a call is a word directly followed by a "(" whose
    // partner lies after it.
    const QVector<int> match = matchParens(t);
    const int n = int(t.size());
    QVector<Token> o;
    o.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Token &k = t.at(i);
        const bool call = k.kind == TokKind::Word && i + 1 < n && t.at(i + 1).isSymbol("(") && match.at(i + 1) > i;
        if (!call) {
            // CURRENT_TIMESTAMP, written without parentheses, becomes a call to the engine's date
            // helper and keeps its leading whitespace.
            if (k.isWord("CURRENT_TIMESTAMP"))
                o.append(makeWord(QStringLiteral("norvix_getdate()"), k.pre));
            else
                o.append(k);
            continue;
        }
        const int open = i + 1;
        const int close = match.at(open);
        // CONVERT(type, expr [, style]) with fewer than two arguments is a syntax error. Only the
        // expression is rewritten recursively; the style is joined as SQLite text, and `i` jumps
        // to the closing ")".
        if (k.isWord("CONVERT") || k.isWord("TRY_CONVERT")) {
            const auto args = splitTopLevel(t, open + 1, close, match);
            if (args.size() < 2)
                syntaxError(k.text);
            QString length;
            const TargetType type = classify(t, args.at(0).first, args.at(0).second, &length);
            const QVector<Token> expr = functions(t.mid(args.at(1).first, args.at(1).second - args.at(1).first));
            const QString style = args.size() > 2 ? joinForSqlite(t, args.at(2).first, args.at(2).second) : QString();
            o += convertTo(type, length, expr, style, k.pre, joinOriginal(t, args.at(0).first, args.at(0).second));
            i = close;
            continue;
        }
        if (k.isWord("CAST") || k.isWord("TRY_CAST")) {
            int as = -1;
            // Nested parentheses are skipped whole, so only an AS at the top level of the CAST
            // counts, and the last such AS wins.
            for (int j = open + 1; j < close; ++j) {
                if (t.at(j).isSymbol("(") && match.at(j) > j)
                    j = match.at(j);
                else if (t.at(j).isWord("AS"))
                    as = j;
            }
            if (as < 0)
                syntaxError(k.text);
            QString length;
            const TargetType type = classify(t, as + 1, close, &length);
            const QVector<Token> expr = functions(t.mid(open + 1, as - open - 1));
            o += convertTo(type, length, expr, QString(), k.pre, joinOriginal(t, as + 1, close));
            i = close;
            continue;
        }
        // DATEDIFF(day, a, b) becomes the helper with ('day', a, b): the name, the "(" and the
        // quoted part are emitted, and `i` stops at the part so the comma and remaining arguments
        // pass through this loop. At least one token must follow the part.
        if (isDatePartFunction(k) && open + 2 < close && t.at(open + 1).isName()) {
            // The date part is a bare word in T-SQL; it travels as text to the engine's function.
            o.append(makeWord(QStringLiteral("norvix_") + k.text.toLower(), k.pre));
            o.append(t.at(open));
            o.append(makeString(t.at(open + 1).name().toLower(), QString()));
            i = open + 1;
            continue;
        }
        // YEAR(x) becomes the date-part helper with ('year', x): the "(", the part and a comma are
        // emitted, and `i` stops at "(" so x is rewritten by the following iterations.
        if (k.isWord("YEAR") || k.isWord("MONTH") || k.isWord("DAY")) {
            o.append(makeWord(QStringLiteral("norvix_datepart"), k.pre));
            o.append(t.at(open));
            o.append(makeString(k.text.toLower(), QString()));
            o.append(makeSymbol(QStringLiteral(","), QString()));
            i = open;
            continue;
        }
        // The check uses the name as written, before renaming, so a query that spells ifnull or
        // substr itself fails as on the server, while ISNULL and SUBSTRING, renamed to those names
        // below, go through.
        if (!isReserved(k) && isForeignFunction(k.text.toLower()) && !namesTable(t, i))
            throw DbError(QStringLiteral("'%1' is not a recognized built-in function name.").arg(k.text));
        const QString to = renamed(k);
        // The arguments are not skipped here, so calls nested inside them are rewritten by later
        // iterations.
        o.append(to.isEmpty() ? k : makeWord(to, k.pre));
    }
    return o;
}

// Functions whose result is text: a parenthesised call to one of them counts as text for the +
// decision in rewriteOperators.
bool isTextFunction(const QString &f)
{
    static const QSet<QString> names = {
        QStringLiteral("norvix_text"), QStringLiteral("upper"), QStringLiteral("lower"), QStringLiteral("ltrim"),
        QStringLiteral("rtrim"), QStringLiteral("trim"), QStringLiteral("substr"), QStringLiteral("norvix_replace"),
        QStringLiteral("norvix_left"), QStringLiteral("norvix_right"), QStringLiteral("char"),
        QStringLiteral("nchar"), QStringLiteral("space"), QStringLiteral("replicate"), QStringLiteral("str"),
        QStringLiteral("norvix_datename"), QStringLiteral("quotename"), QStringLiteral("norvix_newid")};
    return names.contains(f);
}

// These return one of their arguments, so their result counts as text only when some argument
// inside was text.
bool passesTextThrough(const QString &f)
{
    return f == QLatin1String("ifnull") || f == QLatin1String("coalesce") || f == QLatin1String("max")
        || f == QLatin1String("min") || f == QLatin1String("nullif") || f == QLatin1String("iif");
}

bool isComparison(const Token &k)
{
    return k.isSymbol("=") || k.isSymbol("<") || k.isSymbol(">") || k.isSymbol("<=") || k.isSymbol(">=")
        || k.isSymbol("<>") || k.isSymbol("!=");
}

// Ends a + segment: comparisons, commas and reserved words separate operands that are decided
// apart.
bool isBoundary(const Token &k)
{
    return isComparison(k) || k.isSymbol(",") || isReserved(k);
}

// The kinds of the columns an INSERT names before VALUES, and the index of the list's "(";
// -1 for any other statement.
int insertedKinds(const QVector<Token> &t, const QHash<QString, ColumnKind> &kinds, const QVector<int> &match,
                  QVector<ColumnKind> *kindAt)
{
    // Requires INSERT first and at least four tokens. The first "(" is taken as the column list
    // only when it comes before VALUES or SELECT; otherwise there is no list and the result is -1.
    // A column item of one token is looked up by lowercase name, and any longer item counts as
    // Other.
    const int n = int(t.size());
    if (n < 4 || !t.first().isWord("INSERT"))
        return -1;
    int open = -1;
    for (int i = 1; i < n && open < 0; ++i) {
        if (t.at(i).isSymbol("("))
            open = i;
        else if (t.at(i).isWord("VALUES") || t.at(i).isWord("SELECT"))
            return -1;
    }
    if (open < 0 || match.at(open) < 0)
        return -1;
    for (const auto &c : splitTopLevel(t, open + 1, match.at(open), match))
        kindAt->append(c.second == c.first + 1 ? kinds.value(t.at(c.first).name().toLower(), ColumnKind::Other) : ColumnKind::Other);
    return open;
}

// A run of rows after VALUES whose string literals go into date-time or number columns: such
// literals are converted a literal at a time below, so the run is read a token a value.
bool insertsFoldedLiterals(const QVector<Token> &t, const QHash<QString, ColumnKind> &kinds)
{
    // Only tokens with `texts` > 0 can hold literals folded together, so without one there is
    // nothing to find. The scan reads the single token after VALUES character by character: "("
    // starts a row at column 0, a comma at depth 1 moves to the next column. For columns (name,
    // created) with created a date-time, VALUES ('a', '12/01/2026') returns true at the second
    // quote.
    bool folded = false;
    for (const Token &k : t)
        folded = folded || k.texts > 0;
    if (!folded)
        return false;
    const QVector<int> match = matchParens(t);
    QVector<ColumnKind> kindAt;
    const int open = insertedKinds(t, kinds, match, &kindAt);
    const int values = open < 0 ? -1 : match.at(open) + 1;
    if (values < 0 || values + 1 >= t.size() || !t.at(values).isWord("VALUES") || t.at(values + 1).texts == 0)
        return false;
    int col = 0, depth = 0;
    bool quoted = false;   // a doubled quote closes and opens again in the same value
    for (const QChar c : t.at(values + 1).text) {
        if (quoted) {
            quoted = c != u'\'';
        } else if (c == u'\'') {
            quoted = true;
            if (col < kindAt.size() && (kindAt.at(col) == ColumnKind::DateTime || kindAt.at(col) == ColumnKind::Number))
                return true;
        } else if (c == u'(') {
            ++depth;
            col = 0;
        } else if (c == u',' && depth == 1) {
            ++col;
        } else if (c == u')') {
            --depth;
        }
    }
    return false;
}

// INSERT INTO t (a, b) VALUES ('12/01/2026', ...): a literal going into a date-time column
// is stored in the engine's form, one going into a number column as a number.
void markInsertedLiterals(const QVector<Token> &t, const QHash<QString, ColumnKind> &kinds, QVector<bool> &dateLiteral,
                          QVector<bool> &numberLiteral)
{
    // Handles the unfolded form: VALUES must follow the column list directly, and within each row
    // only a value made of one string token is marked, by the kind of its column. Values beyond
    // the listed columns are left alone, and `i` jumps past each row.
    const int n = int(t.size());
    if (n < 4 || !t.first().isWord("INSERT"))
        return;
    const QVector<int> match = matchParens(t);
    QVector<ColumnKind> kindAt;
    const int open = insertedKinds(t, kinds, match, &kindAt);
    if (open < 0)
        return;
    int i = match.at(open) + 1;
    if (i >= n || !t.at(i).isWord("VALUES"))
        return;
    for (++i; i < n; ++i) {
        if (!t.at(i).isSymbol("(") || match.at(i) < 0)
            continue;
        int col = 0;
        for (const auto &v : splitTopLevel(t, i + 1, match.at(i), match)) {
            if (col < kindAt.size() && v.second == v.first + 1 && t.at(v.first).kind == TokKind::String) {
                if (kindAt.at(col) == ColumnKind::DateTime)
                    dateLiteral[v.first] = true;
                else if (kindAt.at(col) == ColumnKind::Number)
                    numberLiteral[v.first] = true;
            }
            ++col;
        }
        i = match.at(i);
    }
}

} // namespace

QVector<Token> rewriteFunctions(const QVector<Token> &t) { return functions(t); }

QVector<Token> rewriteOperators(const QVector<Token> &t, const QHash<QString, ColumnKind> &kinds)
{
    // Folded literals that need converting one by one are expanded first, and the pass starts
    // again on the expanded tokens.
    if (insertsFoldedLiterals(t, kinds))
        return rewriteOperators(expandConstants(t), kinds);
    const int n = int(t.size());
    // One level per open parenthesis, plus the outermost one. A segment runs between boundaries;
    // `anyText` records whether any segment at the level was text, and `function` is the word
    // before "(", empty for a plain grouping.
    struct Level {
        QVector<int> plus;
        QVector<int> strings;   // the segment's string literals
        bool segText = false;
        bool segNumber = false;
        bool anyText = false;
        QString function;
    };
    QVector<Level> levels(1);
    QVector<bool> concat(n, false);
    QVector<bool> dateLiteral(n, false);
    QVector<bool> numberLiteral(n, false);
    // For qty + '1' with qty a number column, the segment has a number and a +, so '1' is marked
    // to convert and + stays an addition. For name + 'x' with name a text column, + becomes ||.
    auto endSegment = [&](Level &l) {
        // A number beside text makes + an addition, as on the server: the text is converted to
        // a number (or fails to be one); only text with text is joined.
        const bool adds = l.segNumber && !l.plus.isEmpty();
        if (adds) {
            for (int p : l.strings)
                numberLiteral[p] = true;
        } else if (l.segText) {
            for (int p : l.plus)
                concat[p] = true;
        }
        l.anyText = l.anyText || (l.segText && !adds);
        l.plus.clear();
        l.strings.clear();
        l.segText = false;
        l.segNumber = false;
    };
    auto kindOf = [&](int i) {
        // the last part of a dotted name, never its qualifier
        if (!t.at(i).isName() || isReserved(t.at(i)) || (i + 1 < n && t.at(i + 1).isSymbol(".")))
            return ColumnKind::Other;
        return kinds.value(t.at(i).name().toLower(), ColumnKind::Other);
    };
    for (int i = 0; i < n; ++i) {
        const Token &k = t.at(i);
        // Only a non-reserved word before "(" counts as a function name, so a "(" after IN or
        // VALUES opens a plain group.
        if (k.isSymbol("(")) {
            Level l;
            if (i > 0 && t.at(i - 1).kind == TokKind::Word && !isReserved(t.at(i - 1)))
                l.function = t.at(i - 1).text.toLower();
            levels.append(l);
        } else if (k.isSymbol(")")) {
            // A ")" with no open level is ignored. On close, the group's text-ness passes to the
            // enclosing segment: LTRIM(a) + 'b' joins because ltrim is a text function, and (a +
            // 'b') + c joins because the group was text.
            if (levels.size() > 1) {
                Level l = levels.takeLast();
                endSegment(l);
                const bool text = l.function.isEmpty() ? l.anyText
                                                       : isTextFunction(l.function) || (passesTextThrough(l.function) && l.anyText);
                if (text)
                    levels.last().segText = true;
            }
        } else if (k.isSymbol("+")) {
            levels.last().plus.append(i);
        } else if (k.kind == TokKind::String || k.texts > 0) {
            levels.last().segText = true;
            if (k.kind == TokKind::String)
                levels.last().strings.append(i);
        } else if (kindOf(i) == ColumnKind::Text) {
            levels.last().segText = true;
        } else if (k.kind == TokKind::Number || kindOf(i) == ColumnKind::Number) {
            levels.last().segNumber = true;
        } else if (isBoundary(k)) {
            endSegment(levels.last());
        }
        // A date literal compared with, or assigned to, a date-time column is read the way
        // the column stores it ('12/01/2026' -> '2026-12-01 00:00:00'). The literal may be a
        // parameter of a cached statement, so the conversion happens in SQLite.
        // Likewise a text literal against a number column is read as SQL Server converts it:
        // blank text is 0 (a watermark set to '' replays from the start instead of comparing
        // as text and matching nothing), and text that is no number is a conversion error.
        if (isComparison(k) && i > 0 && i + 1 < n) {
            // A string right of a comparison is read by the column on its left, unless a + follows
            // it: created = '12/01/2026' marks the date, and price > '' marks a number.
            if (t.at(i + 1).kind == TokKind::String && !(i + 2 < n && t.at(i + 2).isSymbol("+"))) {
                if (kindOf(i - 1) == ColumnKind::DateTime)
                    dateLiteral[i + 1] = true;
                else if (kindOf(i - 1) == ColumnKind::Number)
                    numberLiteral[i + 1] = true;
            } else if (t.at(i - 1).kind == TokKind::String && !(i > 1 && t.at(i - 2).isSymbol("+"))) {
                if (kindOf(i + 1) == ColumnKind::DateTime)
                    dateLiteral[i - 1] = true;
                else if (kindOf(i + 1) == ColumnKind::Number)
                    numberLiteral[i - 1] = true;
            }
        }
        // Both bounds must be single strings joined by AND right after a date-time column; any
        // other BETWEEN is left as written.
        if (k.isWord("BETWEEN") && i > 0 && kindOf(i - 1) == ColumnKind::DateTime && i + 3 < n
            && t.at(i + 1).kind == TokKind::String && t.at(i + 2).isWord("AND") && t.at(i + 3).kind == TokKind::String) {
            dateLiteral[i + 1] = true;
            dateLiteral[i + 3] = true;
        }
    }
    markInsertedLiterals(t, kinds, dateLiteral, numberLiteral);
    // Levels still open at the end, the outermost and any left by an unclosed "(", close their
    // last segment here so their + signs get decided.
    while (!levels.isEmpty()) {
        Level l = levels.takeLast();
        endSegment(l);
    }
    QVector<Token> o;
    o.reserve(n + 4);
    for (int i = 0; i < n; ++i) {
        Token k = t.at(i);
        // Only the operator text changes; the token keeps its leading whitespace.
        if (concat.at(i))
            k.text = QStringLiteral("||");
        // The call takes over the literal's leading whitespace. A literal marked both ways is read
        // as a date.
        if (dateLiteral.at(i) || numberLiteral.at(i)) {
            o.append(makeWord(QLatin1String(dateLiteral.at(i) ? "norvix_dateliteral" : "norvix_numberliteral"), k.pre));
            o.append(makeSymbol(QStringLiteral("("), QString()));
            k.pre.clear();
            o.append(k);
            o.append(makeSymbol(QStringLiteral(")"), QString()));
        } else {
            o.append(k);
        }
    }
    return o;
}

} // namespace db::embedded
