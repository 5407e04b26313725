#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The credit-line test that follows every change of a patient's totals, and which of the
// department flags it may write.
namespace billing {

struct CreditRecord {
    qint64 hospitalE4 = 0;      // BILL_Hospital as it now stands (this row included)
    qint64 creditE4 = 0;        // BILL_Credit as it now stands
    QVariant creditLine;        // CreditLine as read
    QVariant promissoryNote;    // withpromisorynote as read
    QVariant okeyLab;           // OkeyLab as read
};

struct CreditDecision {
    bool exempt = false;        // a promissory note: nothing else in the record changes
    bool creditOK = true;       // within the credit line (also: no limit)
    bool limitReached = false;  // the "Credit Limit Reached." line is due
    bool writeFlags = false;    // OkeyLab is NULL or differs: the flags take creditOK
};

// CheckCreditLine. The limit is CreditLine rounded half to even; 0 means no limit. Otherwise
// the limit is reached when BILL_Hospital - BILL_Credit >= CreditLine (the stored value).
// Throws DbError("Overflow") when the rounded limit does not fit a 32-bit whole number.
CreditDecision CheckCreditLine(const CreditRecord &r);

// idNum TAB " BILL:" hospital TAB " Credit line:" creditLine TAB " Credit Limit Reached."
QString creditLimitLine(const QString &idNum, const CreditRecord &r);

// The flag columns a decision writes, in order: every department flag (OkeyICU only when
// allowed, OkeyDiet likewise), then CreditLimitReached, all with the value of creditOK.
QStringList flagColumnsToWrite(bool writeIcu, bool writeDiet);

} // namespace billing
