#include "config/Val.h"

#include <cmath>
#include <limits>

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
} // namespace

double Val(const QString &text)
{
    // Collect the characters that form the number, skipping blanks, and stop at the first
    // character that cannot continue it.
    QString number;
    bool digits = false, point = false, exponent = false, expDigits = false;
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            (exponent ? expDigits : digits) = true;
        } else if ((c == u'+' || c == u'-') && (number.isEmpty() || (exponent && number.back().toUpper() == u'E'))) {
            number += c;
        } else if (c == u'.' && !point && !exponent) {
            number += c;
            point = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && !exponent) {
            number += u'E';
            exponent = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    if (exponent && !expDigits) {
        // "1e" or "1e+" : the exponent part is not a number, keep the mantissa.
        number.truncate(number.indexOf(u'E'));
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0;
}

int ValInt(const QString &text)
{
    const double v = Val(text);
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(v));
}

int toIntOr(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}
