#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Text and number conversions shared by the two billing passes and their tools.
namespace billing {

// A value read from a row taken as a number: NULL, empty or non-numeric text count as 0.
double asNumber(const QVariant &v);

// Money in ten-thousandths (the precision of a MONEY column). Sums are made on these whole
// numbers so a running total never drifts from the sum of its rows.
qint64 toE4(double amount);
inline qint64 toE4(const QVariant &v) { return toE4(asNumber(v)); }
inline double fromE4(qint64 e4) { return double(e4) / 10000.0; }

// The general number-to-text form of log lines: plain decimal, no trailing zeros.
QString numberText(double v);

// An amount of money as the billing windows show it: two decimals, no grouping ("1200.50").
QString amountText(double v);
// An amount read from a row: NULL gives nothing, anything else amountText of its number.
QString amountFieldText(const QVariant &v);
// An amount standing in a column of a log box: right-aligned in a fixed width, so that in the
// box's fixed-pitch face the amounts of successive lines line up on their decimals.
inline constexpr int AmountColumnWidth = 12;
inline QString amountColumn(const QString &amount) { return amount.rightJustified(AmountColumnWidth); }

// A field as text the way the log lines show it: NULL gives nothing, numbers as numberText,
// date-times as dateText.
QString fieldText(const QVariant &v);

// The general date form: "M/d/yyyy h:mm:ss AM", or the date alone at midnight.
QString dateText(const QDateTime &dt);
// The short date form "M/d/yyyy" that the room window's replay writes into its date box.
QString shortDateText(const QDate &d);
// mm/dd/yyyy, the form of dates in SQL text and of a room charge's RefNum.
QString sqlDateText(const QDate &d);

// Reads a date typed into a box or read from a row: "M/d/yyyy[ h:mm[:ss][ AM|PM]]" or
// "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]"; date-time values pass through. Invalid on anything else.
QDateTime toDateTime(const QVariant &v);

// The truth value of a field (the Room-In flag): numbers are true when not 0, the texts
// "True"/"False" in any letter case. ok is false for NULL, empty or other text.
bool toTruth(const QVariant &v, bool *ok);

// The error of a value that cannot be converted, worded like the server's.
inline const QString InvalidUseOfNull = QStringLiteral("Invalid use of Null");
inline const QString TypeMismatch = QStringLiteral("Type mismatch");

// toDateTime of a value the caller cannot do without: throws db::DbError with
// InvalidUseOfNull for NULL and TypeMismatch for text that is no date.
QDateTime requiredDate(const QVariant &v);

} // namespace billing
