/*
 * Maps each bill total to its tbPatient2 column name and sorts a daily-bill row into a total by
 * its DRCR and RevenueID codes. It also supplies the fixed comma-separated column lists that the
 * billing statements splice into their SELECT text.
 */
#include "billing/BillColumns.h"

namespace billing {

QString totalColumn(Total t)
{
    // Every enumerator has a case, so the empty string after the switch is returned only for None.
    switch (t) {
    case Total::Hospital: return QStringLiteral("BILL_Hospital");
    case Total::Pharma: return QStringLiteral("BILL_Pharma");
    case Total::Doctor: return QStringLiteral("BILL_Doctor");
    case Total::Credit: return QStringLiteral("BILL_Credit");
    case Total::DoctorPHIC: return QStringLiteral("BILL_DoctorPHIC");
    case Total::DoctorSeniorDisc: return QStringLiteral("BILL_DoctorSeniorDisc");
    case Total::DoctorOther: return QStringLiteral("BILL_DoctorOther");
    case Total::DoctorPayment: return QStringLiteral("BILL_DoctorPayment");
    case Total::Discount: return QStringLiteral("BILL_Discount");
    case Total::None: break;
    }
    return QString();
}

Total classifyDailyBill(const QString &drcr, const QString &code)
{
    // DRCR decides first: D is hospital, C is credit, and any value other than P (including
    // lowercase "p" or a padded "P ") goes to no total. For P the RevenueID is checked: P with OB
    // gives Doctor, P with MF gives DoctorPHIC, and P with an unlisted code such as XR falls
    // through to DoctorOther.
    if (drcr == QLatin1String("D"))
        return Total::Hospital;
    if (drcr == QLatin1String("C"))
        return Total::Credit;
    if (drcr != QLatin1String("P"))
        return Total::None;
    // The order of these tests decides overlapping codes: "PD" is a doctor's fee first.
    if (code == QLatin1String("MD") || code == QLatin1String("SU") || code == QLatin1String("PD")
        || code == QLatin1String("OB"))
        return Total::Doctor;
    if (code == QLatin1String("MF"))
        return Total::DoctorPHIC;
    // Doctor's fee deductions and professional-fee offsets have a running sum of their own
    // that no column keeps.
    if (code == QLatin1String("FD"))
        return Total::None;
    if (code == QLatin1String("FP"))
        return Total::DoctorPayment;
    if (code == QLatin1String("PO"))
        return Total::None;
    if (code == QLatin1String("SC") || code == QLatin1String("BC"))
        return Total::Discount;
    if (code == QLatin1String("SM"))
        return Total::DoctorSeniorDisc;
    return Total::DoctorOther;
}

const QList<Total> &dailyBillTotals()
{
    // Pharma is left out because classifyDailyBill never returns it; the other eight follow the
    // enum order.
    static const QList<Total> list{Total::Hospital, Total::Doctor, Total::Credit, Total::DoctorPHIC,
                                   Total::DoctorSeniorDisc, Total::DoctorOther, Total::DoctorPayment, Total::Discount};
    return list;
}

QString billColumns()
{
    // The first nine names are the totals in enum order, the same names totalColumn returns;
    // inquireTotals reads those nine by position.
    return QStringLiteral("BILL_Hospital,BILL_Pharma,BILL_Doctor,BILL_Credit,BILL_DoctorPHIC,BILL_DoctorSeniorDisc,"
                          "BILL_DoctorOther,BILL_DoctorPayment,BILL_Discount,CreditLine,withpromisorynote");
}

QString stockColumns()
{
    return QStringLiteral("SequenceNumber,IDnum,SummaryCode,RevenueID,Quantity,Amount");
}

const QStringList &okeyFlagColumns()
{
    static const QStringList list{
        QStringLiteral("OkeyLab"), QStringLiteral("OkeyRTS"), QStringLiteral("OkeyXray"), QStringLiteral("OkeyUltra"),
        QStringLiteral("OkeyCT"), QStringLiteral("OkeyPT"), QStringLiteral("OkeyNU"), QStringLiteral("OkeyAU"),
        QStringLiteral("OkeyHS"), QStringLiteral("OkeyPH"), QStringLiteral("OkeyCS"), QStringLiteral("OkeyEndo"),
        QStringLiteral("OkeyNursery"), QStringLiteral("OkeyICU"), QStringLiteral("OkeyDiet"), QStringLiteral("OkeyER"),
        QStringLiteral("OkeyDR"), QStringLiteral("OkeyDI"), QStringLiteral("OkeyNICU"), QStringLiteral("OkeyOL"),
        QStringLiteral("OkeyMammo"), QStringLiteral("OkeyECG"), QStringLiteral("OkeyChemo"), QStringLiteral("OkeyLinac"),
        QStringLiteral("OkeyBrachy"), QStringLiteral("Okey3D"), QStringLiteral("OkeyCVU"), QStringLiteral("OkeyPICU"),
        QStringLiteral("OkeyMRI"), QStringLiteral("OkeyOR"), QStringLiteral("OkeyMinorOR"), QStringLiteral("OkeyRadiation"),
        QStringLiteral("OkeyLR"), QStringLiteral("OkeyNS"), QStringLiteral("OkeyOB")};
    return list;
}

QString okeyColumns()
{
    // The leading comma lets the result be appended straight after another column list, as in
    // "...,withpromisorynote" followed by ",OkeyLab,...".
    return QLatin1Char(',') + okeyFlagColumns().join(QLatin1Char(',')) + QStringLiteral(",CreditLimitReached");
}

} // namespace billing
