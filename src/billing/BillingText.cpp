/*
 * Converts values read from rows or typed into boxes into numbers, money, dates and truth values,
 * and back into the text forms the logs show. Money travels as whole ten-thousandths (toE4,
 * fromE4) and is rounded to cents only when amountText shows it. The readers take NULL and
 * unreadable input as 0, an invalid date or a false ok flag; requiredDate turns those into
 * DbError.
 */
#include "billing/BillingText.h"

#include "db/DbError.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace billing {

double asNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return v.toDouble();
    case QMetaType::Bool:
        // A Boolean column read as a number: true is 1, as the other modules store it.
        return v.toBool() ? 1 : 0;
    default: {
        // Any other type, text included, is parsed after trimming; empty, non-numeric, infinite or
        // NaN text gives 0.
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0;
    }
    }
}

qint64 toE4(double amount)
{
    // Rounds half away from zero: 1.23456 gives 12345.6, so 12346.
    return std::llround(amount * 10000.0);
}

QString numberText(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    // 12.5 gives 12.5000, then 12.5; 3 gives 3.0000, then 3. and finally 3.
    QString s = QString::number(v, 'f', 4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    // Values beyond money precision keep their significant digits.
    if (std::fabs(v) < 0.0001 || std::fabs(v) >= 1e15)
        return QString::number(v, 'g', 15);
    return s;
}

QString amountText(double v)
{
    // Rounded on the ten-thousandths a MONEY column holds, so 0.005 shows as 0.01 and a
    // negative amount that rounds to nothing shows as 0.00, not -0.00.
    const qint64 cents = (toE4(v) + (toE4(v) < 0 ? -50 : 50)) / 100;
    const QString digits = QString::number(std::llabs(cents) / 100) + u'.'
        + QString::number(std::llabs(cents) % 100).rightJustified(2, u'0');
    return cents < 0 ? u'-' + digits : digits;
}

QString amountFieldText(const QVariant &v)
{
    // NULL stays empty rather than becoming 0.00.
    return v.isNull() ? QString() : amountText(asNumber(v));
}

QString dateText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    // A date-time at exactly midnight shows the date alone; any other time adds a 12-hour clock
    // with AM or PM.
    if (dt.time() == QTime(0, 0))
        return shortDateText(dt.date());
    return dt.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QString shortDateText(const QDate &d) { return d.toString(QStringLiteral("M/d/yyyy")); }

QString sqlDateText(const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

QString fieldText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble());
    case QMetaType::QDateTime:
        return dateText(v.toDateTime());
    case QMetaType::QDate:
        return shortDateText(v.toDate());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

QDateTime toDateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    static const QRegularExpression us(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?$"));
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?)?$"));
    const QString text = v.toString().trimmed();
    QRegularExpressionMatch m;
    int y, mo, d, ms = 0;
    QString ampm;
    if ((m = us.match(text)).hasMatch()) {
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
        ampm = m.captured(7).toUpper();
    } else if ((m = iso.match(text)).hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
        if (!m.captured(7).isEmpty())
            ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    } else {
        return {};
    }
    // An absent time leaves the captures empty, and toInt of empty text is 0, so a date alone
    // means midnight.
    int h = m.captured(4).toInt();
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return {};
        // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
        h = (h % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
    }
    const QDate date(y, mo, d);
    const QTime time(h, m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // A day or hour out of range, such as day 30 of month 2 or hour 25 without AM/PM, gives an
    // invalid result rather than rolling over.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

bool toTruth(const QVariant &v, bool *ok)
{
    *ok = false;
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool) {
        *ok = true;
        return v.toBool();
    }
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *ok = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *ok = true;
        return false;
    }
    bool isNumber = false;
    // Numeric text is true unless it is 0: "0" is false, while "2" and "-1" are true.
    const double d = t.toDouble(&isNumber);
    if (!isNumber)
        return false;
    *ok = true;
    return d != 0;
}

QDateTime requiredDate(const QVariant &v)
{
    // NULL is checked before parsing, so it reports InvalidUseOfNull and not TypeMismatch.
    if (v.isNull() || !v.isValid())
        throw db::DbError(InvalidUseOfNull);
    const QDateTime dt = toDateTime(v);
    if (!dt.isValid())
        throw db::DbError(TypeMismatch);
    return dt;
}

} // namespace billing
