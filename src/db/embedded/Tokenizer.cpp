#include "db/embedded/Tokenizer.h"
#include "db/DbError.h"

namespace db::embedded {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#'); }

[[noreturn]] void unclosedQuote(const QString &sql, int from)
{
    throw DbError(QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                      .arg(sql.mid(from + 1, 60)));
}

// Fewer values than this keep a token each: a run pays off only in a long statement.
constexpr int kMinConstants = 64;
// String literals are folded into runs only in a batch longer than this (the engine's limit for
// caching a text): a shorter one keeps each literal a parameter, so that statements differing
// only in their values share one prepared statement.
constexpr qsizetype kFoldTextsFrom = 64 * 1024;

bool asciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads the constants of a run starting at `from`: a list of plain numbers up to its ")", or
// (`rows`) rows of them in parentheses separated by commas, as many complete rows as there are.
// Returns the index just past the run, or -1 when there is no long run there; `text` receives
// the run with its blanks folded to one space, as joinForSqlite would write its tokens. With
// `texts` (else null) string literals count as constants too and `*texts` receives how many
// there are. A comment, a sign, a string literal holding a control character or a surrogate,
// or anything else ends the run (or leaves it out).
int constantsEnd(const QString &sql, int from, bool rows, QString *text, int *texts)
{
    const int n = int(sql.size());
    const QChar *p = sql.constData();
    int i = from;
    text->clear();
    // Blanks before the next token inside the run; false where a comment starts.
    auto blanks = [&] {
        const int start = i;
        while (i < n && p[i].isSpace())
            ++i;
        if (i + 1 < n && ((p[i] == u'-' && p[i + 1] == u'-') || (p[i] == u'/' && p[i + 1] == u'*')))
            return false;
        if (i > start)
            *text += u' ';
        return true;
    };
    // One plain number, ended by a blank, a comma or ")" (anything else is read otherwise).
    auto number = [&] {
        if (i >= n || !asciiDigit(p[i]))
            return false;
        int j = i + 1;
        while (j < n && (asciiDigit(p[j]) || p[j] == u'.'))
            ++j;
        if (j < n && !p[j].isSpace() && p[j] != u',' && p[j] != u')')
            return false;
        text->append(p + i, j - i);
        i = j;
        return true;
    };
    // One string literal, N'x' written 'x' as joinForSqlite writes it; a character SQLite's
    // reading of the text could take otherwise than the bound value leaves the run.
    auto literal = [&] {
        if (!texts || i >= n)
            return false;
        const int open = (p[i] == u'N' || p[i] == u'n') ? i + 1 : i;
        if (open >= n || p[open] != u'\'')
            return false;
        int j = open + 1;
        for (;; ++j) {
            if (j >= n || p[j].unicode() < 0x20 || p[j].isSurrogate())
                return false;
            if (p[j] == u'\'') {
                if (j + 1 < n && p[j + 1] == u'\'') {
                    ++j;
                    continue;
                }
                break;
            }
        }
        ++j;
        if (j < n && !p[j].isSpace() && p[j] != u',' && p[j] != u')')
            return false;
        text->append(p + open, j - open);
        ++*texts;
        i = j;
        return true;
    };
    // Values separated by commas up to ")", which is left unread.
    auto list = [&](int *count) {
        for (;;) {
            if (!number() && !literal())
                return false;
            ++*count;
            if (!blanks() || i >= n)
                return false;
            if (p[i] == u')')
                return true;
            if (p[i] != u',')
                return false;
            *text += u',';
            ++i;
            if (!blanks())
                return false;
        }
    };
    int values = 0;
    if (texts)
        *texts = 0;
    if (!rows) {
        if (!list(&values) || values < kMinConstants)
            return -1;
        // The blanks before ")" belong to it.
        int end = i;
        while (end > from && p[end - 1].isSpace())
            --end;
        if (text->endsWith(u' '))
            text->chop(1);
        text->squeeze();
        return end;
    }
    int end = -1;
    qsizetype textAtEnd = 0;
    int textsAtEnd = 0;
    while (i < n && p[i] == u'(') {
        *text += u'(';
        ++i;
        int rowValues = 0;
        if (!blanks() || !list(&rowValues))
            break;
        *text += u')';
        ++i;
        values += rowValues;
        end = i;
        textAtEnd = text->size();
        textsAtEnd = texts ? *texts : 0;
        if (!blanks() || i >= n || p[i] != u',')
            break;
        *text += u',';
        ++i;
        if (!blanks())
            break;
    }
    if (end < 0 || values < kMinConstants)
        return -1;
    text->truncate(textAtEnd);
    text->squeeze();
    if (texts)
        *texts = textsAtEnd;
    return end;
}

} // namespace

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('$')
        || c == QLatin1Char('@');
}

int blockCommentEnd(const QString &sql, int start)
{
    const int n = sql.size();
    int depth = 1;
    int i = start + 2;
    while (depth > 0) {
        if (i + 1 >= n)
            return -1;
        const QChar a = sql.at(i), b = sql.at(i + 1);
        if (a == QLatin1Char('/') && b == QLatin1Char('*')) {
            ++depth;
            i += 2;
        } else if (a == QLatin1Char('*') && b == QLatin1Char('/')) {
            --depth;
            i += 2;
        } else {
            ++i;
        }
    }
    return i;
}

QString literalValue(QStringView inner)
{
    return inner.toString().replace(QStringLiteral("''"), QStringLiteral("'"));
}

int scanDelimited(const QString &sql, int start, QChar close)
{
    const int n = sql.size();
    int i = start + 1;
    while (i < n) {
        if (sql.at(i) == close) {
            if (i + 1 < n && sql.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return -1;
}

bool Token::isWord(const char *kw) const
{
    // ASCII keywords compared without regard to case, without building any string: this runs
    // for most tokens in every pass.
    if (kind != TokKind::Word)
        return false;
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char k = kw[i];
        if (!k)
            return false;
        char16_t c = p[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        const char ku = (k >= 'a' && k <= 'z') ? char(k - 32) : k;
        if (c != char16_t(ku))
            return false;
    }
    return kw[i] == 0;
}

QString Token::name() const
{
    if (kind == TokKind::Bracketed)
        return text.mid(1, text.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
    if (kind == TokKind::Quoted)
        return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

QString Token::stringValue() const
{
    const int start = text.startsWith(QLatin1Char('\'')) ? 1 : 2;
    return literalValue(QStringView(text).mid(start, text.size() - start - 1));
}

QVector<Token> tokenize(const QString &sql, QString *trailing)
{
    QVector<Token> out;
    // Room for the tokens of an ordinary statement at once; a long one grows as it is read,
    // rather than reserving many times its text for tokens that runs of constants never make.
    out.reserve(qMin<qsizetype>(sql.size() / 4 + 4, 4096));
    const int n = sql.size();
    int i = 0;
    int preStart = 0;
    auto push = [&](TokKind k, int start, int end) {
        Token t;
        t.kind = k;
        t.pre = sql.mid(preStart, start - preStart);
        t.text = sql.mid(start, end - start);
        out.append(std::move(t));
        preStart = end;
        i = end;
    };
    // The values of IN (...) and the rows after VALUES: one token for a long run of numbers.
    QString run;
    const bool foldTexts = sql.size() > kFoldTextsFrom;
    auto pushConstants = [&](bool rows) {
        int texts = 0;
        const int end = constantsEnd(sql, i, rows, &run, foldTexts ? &texts : nullptr);
        if (end < 0)
            return false;
        Token t;
        t.kind = TokKind::Constants;
        t.texts = texts;
        t.pre = sql.mid(preStart, i - preStart);
        t.text = std::move(run);
        out.append(std::move(t));
        preStart = end;
        i = end;
        return true;
    };
    auto follows = [&out](const char *word, const char *symbol) {
        const qsizetype k = out.size();
        return symbol ? k >= 2 && out.at(k - 1).isSymbol(symbol) && out.at(k - 2).isWord(word)
                      : k >= 1 && out.at(k - 1).isWord(word);
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = blockCommentEnd(sql, i);
            if (i < 0)
                throw DbError(QStringLiteral("Missing end comment mark '*/'."));
        } else if (foldTexts && (c == u'\'' || ((c == u'N' || c == u'n') && next == u'\'')) && follows("IN", "(")
                   && pushConstants(false)) {
        } else if (c == QLatin1Char('\'')) {
            const int end = scanDelimited(sql, i, QLatin1Char('\''));
            if (end < 0)
                unclosedQuote(sql, i);
            push(TokKind::String, i, end);
        } else if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && next == QLatin1Char('\'')) {
            const int end = scanDelimited(sql, i + 1, QLatin1Char('\''));
            if (end < 0)
                unclosedQuote(sql, i + 1);
            push(TokKind::String, i, end);
        } else if (c == QLatin1Char('[')) {
            const int end = scanDelimited(sql, i, QLatin1Char(']'));
            if (end < 0)
                throw DbError(QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                                  .arg(sql.mid(i + 1, 60)));
            push(TokKind::Bracketed, i, end);
        } else if (c == QLatin1Char('"')) {
            const int end = scanDelimited(sql, i, QLatin1Char('"'));
            if (end < 0)
                unclosedQuote(sql, i);
            push(TokKind::Quoted, i, end);
        } else if (asciiDigit(c) && follows("IN", "(") && pushConstants(false)) {
        } else if (c == QLatin1Char('(') && follows("VALUES", nullptr) && pushConstants(true)) {
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            int j = i;
            while (j < n && (sql.at(j).isDigit() || sql.at(j) == QLatin1Char('.')))
                ++j;
            if (j < n && (sql.at(j) == QLatin1Char('e') || sql.at(j) == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (sql.at(k) == QLatin1Char('+') || sql.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && sql.at(k).isDigit()) {
                    j = k;
                    while (j < n && sql.at(j).isDigit())
                        ++j;
                }
            }
            push(TokKind::Number, i, j);
        } else if (c == QLatin1Char('@')) {
            int j = i + 1;
            while (j < n && isIdentPart(sql.at(j)))
                ++j;
            push(TokKind::Variable, i, j);
        } else if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(sql.at(j)))
                ++j;
            push(TokKind::Word, i, j);
        } else if (c == QLatin1Char('?')) {
            push(TokKind::Param, i, i + 1);
        } else {
            static const char *twoChar[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "==", "+=", "-=", "*=", "/="};
            int len = 1;
            for (const char *op : twoChar)
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1]))
                    len = 2;
            push(TokKind::Symbol, i, i + len);
        }
    }
    if (trailing)
        *trailing = sql.mid(preStart);
    return out;
}

QVector<Token> expandConstants(const QVector<Token> &tokens)
{
    bool any = false;
    for (const Token &t : tokens)
        any = any || t.kind == TokKind::Constants;
    if (!any)
        return tokens;
    QVector<Token> out;
    out.reserve(tokens.size());
    for (const Token &t : tokens) {
        if (t.kind != TokKind::Constants) {
            out.append(t);
            continue;
        }
        // Read alone, the run's text follows no IN or VALUES: it comes back a token a value.
        QVector<Token> values = tokenize(t.text);
        values.first().pre = t.pre;
        out += values;
    }
    return out;
}

Token makeWord(const QString &text, const QString &pre) { return Token{.kind = TokKind::Word, .text = text, .pre = pre}; }
Token makeSymbol(const QString &text, const QString &pre) { return Token{.kind = TokKind::Symbol, .text = text, .pre = pre}; }
Token makeString(const QString &value, const QString &pre)
{
    return Token{.kind = TokKind::String, .text = quoteString(value), .pre = pre};
}
Token makeQuotedName(const QString &name, const QString &pre)
{
    return Token{.kind = TokKind::Quoted, .text = quoteName(name), .pre = pre};
}

QString quoteName(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString quoteString(const QString &value)
{
    QString s = value;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

namespace {

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('"') || c == QLatin1Char('\''); }

// Appends one token; a blank goes in where the source had one, and wherever dropping a token
// would glue two words together or make "--" or "/*" out of two operators.
void appendToken(QString &out, const QString &text, bool blank)
{
    if (!out.isEmpty() && !text.isEmpty()) {
        const QChar last = out.back();
        const QChar first = text.front();
        if (blank || (wordChar(last) && wordChar(first)) || (last == QLatin1Char('-') && first == QLatin1Char('-'))
            || (last == QLatin1Char('/') && first == QLatin1Char('*')))
            out += QLatin1Char(' ');
    }
    out += text;
}

} // namespace

namespace {

QString join(const QVector<Token> &tokens, int from, int to, bool plainParams)
{
    if (to < 0)
        to = int(tokens.size());
    QString out;
    qsizetype length = 0;
    for (int i = from; i < to; ++i)
        length += tokens.at(i).text.size() + 1;
    out.reserve(length + 16);
    // Comments are left out of the SQLite text (a line comment must never swallow code that a
    // rewrite moved next to it), so the statement cache keys on the code alone.
    for (int i = from; i < to; ++i) {
        const Token &t = tokens.at(i);
        const bool blank = !t.pre.isEmpty();
        if (t.param > 0) {
            appendToken(out, plainParams ? QStringLiteral("?") : QLatin1Char('?') + QString::number(t.param), blank);
            continue;
        }
        switch (t.kind) {
        case TokKind::Bracketed:
            appendToken(out, quoteName(t.name()), blank);
            break;
        case TokKind::String:
            appendToken(out, t.text.startsWith(QLatin1Char('\'')) ? t.text : t.text.mid(1), blank);
            break;
        case TokKind::Word:
            // A T-SQL temp table name (#t) is a plain name to SQLite once quoted.
            appendToken(out, t.text.startsWith(QLatin1Char('#')) ? quoteName(t.text) : t.text, blank);
            break;
        default:
            appendToken(out, t.text, blank);
        }
    }
    return out;
}

} // namespace

QString joinForSqlite(const QVector<Token> &tokens, int from, int to)
{
    return join(tokens, from, to, false);
}

QString joinStatementForSqlite(const QVector<Token> &tokens)
{
    // SQLite looks up the name of every numbered parameter in a list while it compiles the
    // statement, once per parameter: a statement of many values took minutes. Where the
    // parameters come in their own order, a plain ? takes the same number.
    int expected = 1;
    for (const Token &t : tokens)
        if (t.param > 0 && t.param != expected++)
            return join(tokens, 0, -1, false);
    return join(tokens, 0, -1, true);
}

bool assignParameters(QVector<Token> &s, int *userParams, QVector<int> *literals)
{
    int users = 0;
    for (Token &t : s)
        if (t.kind == TokKind::Param)
            t.param = ++users;
    *userParams = users;
    if (s.isEmpty())
        return true;
    const Token &first = s.first();
    const bool dml = first.isWord("SELECT") || first.isWord("INSERT") || first.isWord("UPDATE") || first.isWord("DELETE")
        || first.isWord("IF");
    bool allMasked = true;
    int objectIdDepth = -1;
    int depth = 0;
    for (int i = 0; i < s.size(); ++i) {
        Token &t = s[i];
        if (t.isSymbol("(")) {
            ++depth;
            if (objectIdDepth < 0 && i > 0 && s.at(i - 1).isWord("OBJECT_ID"))
                objectIdDepth = depth;
        } else if (t.isSymbol(")")) {
            if (depth == objectIdDepth)
                objectIdDepth = -1;
            --depth;
        }
        // String literals folded into a run stay in the text: the batch is read again for
        // another text rather than found by its key.
        if (t.texts > 0)
            allMasked = false;
        if (t.kind != TokKind::String || t.literal < 0)
            continue;
        const bool alias = i > 0 && s.at(i - 1).isWord("AS");
        if (dml && !alias && objectIdDepth < 0) {
            literals->append(t.literal);
            t.param = users + int(literals->size());
        }
        else
            allMasked = false;
    }
    return allMasked;
}

QString joinOriginal(const QVector<Token> &tokens, int from, int to)
{
    if (to < 0)
        to = int(tokens.size());
    QString out;
    for (int i = from; i < to; ++i)
        out += (i == from ? QString() : tokens.at(i).pre) + tokens.at(i).text;
    return out.trimmed();
}

} // namespace db::embedded
