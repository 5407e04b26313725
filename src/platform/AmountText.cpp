#include "platform/AmountText.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Rounds a plain decimal ("1234.5678") to cents on its digits, half away from zero, so that
// no binary fraction shifts a cent; empty when the text is not one or too long for that.
QString roundedDecimal(const QString &value)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*([+-]?)(\d{1,15})(?:\.(\d*))?\s*$)"));
    const QRegularExpressionMatch m = decimal.match(value);
    if (!m.hasMatch())
        return {};
    const QString fraction = (m.captured(3) + QStringLiteral("000")).left(3);
    qint64 cents = m.captured(2).toLongLong() * 100 + fraction.left(2).toInt();
    if (fraction.at(2) >= u'5')
        ++cents;
    const QString sign = cents != 0 && m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    return sign + QString::number(cents / 100) + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString amountText(const QString &value)
{
    const QString rounded = roundedDecimal(value);
    if (!rounded.isEmpty())
        return rounded;
    // What the database driver wrote as a floating-point number ("1e+06").
    bool ok = false;
    const double amount = value.trimmed().toDouble(&ok);
    if (!ok)
        return value;
    const QString text = QString::number(amount, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

} // namespace platform
