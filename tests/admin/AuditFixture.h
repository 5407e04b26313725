#pragma once

// Sites for the audit-report tests: a small one whose rows each test writes, and the sample
// hospital, built once per test program and only read.

#include "db/Connection.h"
#include "db/SampleHospital.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>

namespace audittest {

// The tables the reports read, with the columns they use, on empty embedded databases.
class SmallSite {
public:
    SmallSite()
    {
        for (const char *name : {"billing", "laboratory", "radiology", "password"})
            QFile(m_dir.filePath(QStringLiteral("%1.sqlite").arg(QLatin1String(name)))).open(QIODevice::WriteOnly);
        conn.open(db::embeddedConnectionString(m_dir.path(), QStringLiteral("billing")));
        for (const QString &sql : {
                 QStringLiteral("CREATE TABLE Billing.dbo.tbCashORMaster (ORNumber varchar(20), IDNum varchar(20), TransDate datetime, "
                                "RevenueID varchar(5), Amount money, PaymentFor varchar(250), Particulars varchar(250), Status varchar(1), "
                                "CancelDate datetime, CancelledBy varchar(20), EncoderID varchar(20), UserID varchar(20), Host_Name varchar(50))"),
                 QStringLiteral("CREATE TABLE Billing.dbo.tbCashAssessment (ORNumber varchar(20), RefNum varchar(30))"),
                 QStringLiteral("CREATE TABLE Laboratory.dbo.tbLabMaster (RequestNum varchar(20), RefNum varchar(30), RequestStatus varchar(1))"),
                 QStringLiteral("CREATE TABLE Radiology.dbo.tbXRRequest (RequestNum varchar(20), RefNum varchar(30), SWFIN varchar(1))"),
                 QStringLiteral("CREATE TABLE Radiology.dbo.tbULRequest (RequestNum varchar(20), RefNum varchar(30), SWFIN varchar(1))"),
                 QStringLiteral("CREATE TABLE Password.dbo.tbPasswordMaster (EmployeeID varchar(20), LastName varchar(50), FirstName varchar(50))"),
                 QStringLiteral("CREATE TABLE Password.dbo.tbUserLogin (EmployeeID varchar(20), DepartmentID varchar(5), LoginDate datetime)"),
                 QStringLiteral("INSERT INTO Password.dbo.tbPasswordMaster VALUES ('101', 'Villacorta', 'Ines'), ('8', 'ADMIN', 'ADMIN')")})
            conn.execute(sql);
    }

    // A cancelled payment of `paymentFor`, made at `transDate` and cancelled a minute later
    // (so cancellations follow the order of the calls).
    void cancelled(const QString &orNumber, const QString &transDate, const QString &paymentFor = QString(),
                   const QString &cancelledBy = QStringLiteral("8"))
    {
        conn.execute(QStringLiteral("INSERT INTO Billing.dbo.tbCashORMaster (ORNumber, IDNum, TransDate, RevenueID, Amount, "
                                    "PaymentFor, Particulars, Status, CancelDate, CancelledBy, EncoderID, UserID, Host_Name) "
                                    "VALUES (?, 'OP1', ?, 'LB', 100, ?, 'Items', 'C', ?, ?, '101', '101', 'CASHIER-01')"),
                     {orNumber, transDate, paymentFor, QDateTime(QDate(2030, 1, 1), QTime(0, 0)).addSecs(60 * ++m_cancels),
                      cancelledBy});
    }

    void execute(const QStringList &statements)
    {
        for (const QString &sql : statements)
            conn.execute(sql);
    }

    QString folder() const { return m_dir.path(); }
    db::Connection conn;

private:
    QTemporaryDir m_dir;
    int m_cancels = 0;
};

// The sample hospital's database folder, made on first use.
inline QString sampleSite()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        db::createSampleHospital(dir.filePath(QStringLiteral("db")));
        made = true;
    }
    return dir.filePath(QStringLiteral("db"));
}

// The sample month of cancellations.
inline const QString SampleStart = QStringLiteral("11/12/2026");
inline const QString SampleEnd = QStringLiteral("12/12/2026");

// The text of a PDF file, as pdftotext lays it out.
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace audittest
