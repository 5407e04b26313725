/*
 * Decides, after a patient's totals change, whether the patient is within the credit line and
 * whether the department flags must be rewritten, and lists the flag columns such a write covers.
 */
#include "billing/CreditLine.h"

#include "billing/BillColumns.h"
#include "billing/BillingText.h"
#include "db/DbError.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace billing {

namespace {

// A value that is not a truth value counts as false.
bool flagValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    return toTruth(v, &ok) && ok;
}

} // namespace

CreditDecision CheckCreditLine(const CreditRecord &r)
{
    CreditDecision d;
    if (asNumber(r.promissoryNote) != 0) {
        d.exempt = true;
        return d;
    }
    const double line = asNumber(r.creditLine);
    // Halves go to the even neighbour (the rounding of a whole-number conversion).
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double limit = std::nearbyint(line);
    std::fesetround(saved);
    if (std::fabs(limit) > double(std::numeric_limits<qint32>::max()))
        throw db::DbError(QStringLiteral("Overflow"));
    if (limit == 0) {
        d.creditOK = true;
    } else {
        const qint64 balanceE4 = r.hospitalE4 - r.creditE4;
        // Compared with the stored line, not the rounded limit: a line of 1000, a hospital total
        // of 1500 and a credit of 500 give a balance of 1000, so the limit is reached.
        d.creditOK = !(balanceE4 >= toE4(line));
        d.limitReached = !d.creditOK;
    }
    // Written when OkeyLab is NULL or disagrees with the decision, so an unchanged state causes no
    // flag write.
    d.writeFlags = r.okeyLab.isNull() || !r.okeyLab.isValid() || flagValue(r.okeyLab) != d.creditOK;
    return d;
}

QString creditLimitLine(const QString &idNum, const CreditRecord &r)
{
    return idNum + QStringLiteral("\t BILL:") + amountText(fromE4(r.hospitalE4)) + QStringLiteral("\t Credit line:")
        + amountFieldText(r.creditLine) + QStringLiteral("\t Credit Limit Reached.");
}

QStringList flagColumnsToWrite(bool writeIcu, bool writeDiet)
{
    QStringList cols;
    for (const QString &c : okeyFlagColumns()) {
        if (!writeIcu && c == QLatin1String("OkeyICU"))
            continue;
        if (!writeDiet && c == QLatin1String("OkeyDiet"))
            continue;
        cols.append(c);
    }
    cols.append(QStringLiteral("CreditLimitReached"));
    return cols;
}

} // namespace billing
