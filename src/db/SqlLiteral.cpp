#include "db/SqlLiteral.h"

namespace db {

namespace {

// An escape lead that the value does not hold, so that every occurrence in the written
// literal is one of ours: a punctuation character the value lacks, or else a run of tildes
// longer than any run in the value (REPLACE finds the run's last characters, which are ours).
QString escapeLead(const QString &value)
{
    for (QChar c : QStringLiteral("~^|{}#!$"))
        if (!value.contains(c))
            return QString(c);
    qsizetype longest = 0, run = 0;
    for (QChar c : value) {
        run = c == u'~' ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    return QString(longest + 1, u'~');
}

} // namespace

QString sqlLiteral(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString batchSafeLiteral(const QString &value)
{
    const bool cr = value.contains(u'\r');
    const bool lf = value.contains(u'\n');
    if (!cr && !lf)
        return sqlLiteral(value);
    const QString lead = escapeLead(value);
    const QString crEscape = lead + u'r';
    const QString lfEscape = lead + u'n';
    QString body;
    body.reserve(value.size() + value.size() / 8);
    for (QChar c : value) {
        if (c == u'\r')
            body += crEscape;
        else if (c == u'\n')
            body += lfEscape;
        else
            body += c;
    }
    QString expression = sqlLiteral(body);
    if (cr)
        expression = QStringLiteral("REPLACE(%1, %2, CHAR(13))").arg(expression, sqlLiteral(crEscape));
    if (lf)
        expression = QStringLiteral("REPLACE(%1, %2, CHAR(10))").arg(expression, sqlLiteral(lfEscape));
    return expression;
}

} // namespace db
