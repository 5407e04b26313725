#pragma once

#include <QString>
#include <QStringList>

// The columns of the running bill totals and how a daily-bill row is classified among them.
namespace billing {

// The nine money totals of PATIENT_DATA..tbPatient2.
enum class Total { None, Hospital, Pharma, Doctor, Credit, DoctorPHIC, DoctorSeniorDisc, DoctorOther, DoctorPayment, Discount };

QString totalColumn(Total t);

// The total that a daily-bill row's amount goes to, from its DRCR and RevenueID compared
// exactly (case-sensitive, untrimmed).
Total classifyDailyBill(const QString &drcr, const QString &revenueId);

// The eight totals that a daily-bill row rewrites, in the order they are written.
const QList<Total> &dailyBillTotals();

// BILL_Hospital,...,CreditLine,withpromisorynote (BillColumns).
QString billColumns();
// SequenceNumber,IDnum,SummaryCode,RevenueID,Quantity,Amount (StockColumns).
QString stockColumns();
// The department flags in the order they are written; CreditLimitReached follows them.
const QStringList &okeyFlagColumns();
// ",OkeyLab,...,OkeyOB,CreditLimitReached" (OkeyColumns).
QString okeyColumns();

} // namespace billing
