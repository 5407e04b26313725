#include "db/embedded/BatchKey.h"

namespace db::embedded {

bool batchKey(const QString &text, QString *key, QStringList *literals)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    bool blank = false;   // blanks or a comment since the last token
    auto separate = [&] {
        if (blank)
            *key += u' ';
        blank = false;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = p[i];
        const QChar next = i + 1 < n ? p[i + 1] : QChar();
        if (c.isSpace()) {
            blank = true;
            ++i;
        } else if (c == u'-' && next == u'-') {
            while (i < n && p[i] != u'\n')
                ++i;
            blank = true;
        } else if (c == u'/' && next == u'*') {
            i = blockCommentEnd(text, int(i));
            if (i < 0)
                return false;
            blank = true;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && next == u'\'')) {
            // After a letter or digit an N may end a word (xN'a' is xN then 'a') or stand
            // alone after a number (1N'a'): the tokenizer tells those apart.
            if (c != u'\'' && i > 0 && !blank && isIdentPart(p[i - 1]))
                return false;
            const qsizetype open = c == u'\'' ? i : i + 1;
            const qsizetype end = scanDelimited(text, int(open), u'\'');
            if (end < 0)
                return false;
            separate();
            *key += QLatin1String("'?'");
            literals->append(literalValue(QStringView(text).mid(open + 1, end - open - 2)));
            i = end;
        } else if (c == u'[' || c == u'"') {
            const qsizetype end = scanDelimited(text, int(i), c == u'[' ? u']' : u'"');
            if (end < 0)
                return false;
            separate();
            key->append(p + i, end - i);
            i = end;
        } else {
            // Words, numbers, variables and symbols: copied as they stand. None of them holds
            // a blank, a quote or the start of a comment.
            separate();
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = p[j];
                const QChar e = j + 1 < n ? p[j + 1] : QChar();
                if (d.isSpace() || d == u'\'' || d == u'[' || d == u'"' || ((d == u'N' || d == u'n') && e == u'\'')
                    || ((d == u'-' || d == u'/') && (e == u'-' || e == u'*')))
                    break;
                ++j;
            }
            key->append(p + i, j - i);
            i = j;
        }
    }
    return true;
}

void appendTokenKey(QVector<Token> &tokens, QString *key, QStringList *literals)
{
    for (Token &t : tokens) {
        if (key && !t.pre.isEmpty())
            *key += u' ';
        if (t.kind == TokKind::String) {
            t.literal = int(literals->size());
            literals->append(t.stringValue());
            if (key)
                *key += QLatin1String("'?'");
        } else if (key) {
            *key += t.text;
        }
    }
}

} // namespace db::embedded
