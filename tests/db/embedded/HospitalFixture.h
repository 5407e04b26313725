/*
 * Builds a throwaway hospital for the embedded-engine tests and turns query results into strings
 * the tests can compare. Hospital makes a scratch folder and puts the program clock at a fixed
 * time. It then opens a connection to master there, runs every kSchema statement in array order,
 * and makes Patient_DATA the default database. cs gives connection strings to the same folder, and
 * the render overloads write a single value or a whole recordset as text.
 */
#pragma once

// A small hospital on the embedded engine, built through the T-SQL adapter itself:
// four databases, the tables the billing and update windows use, and a few rows.

#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace fixture {

// Databases must come before their tables, and tables before their rows. Names appear three-part,
// with "..", in brackets and in lower case. In the rows, P1 and p3 are admitted (no DcrDate) while
// P2 is discharged. The bill watermark starts at 0 and the stock watermark is NULL.
inline const char *const kSchema[] = {
    "CREATE DATABASE Patient_DATA ON (NAME = Patient_DATA, FILENAME = 'D:\\Data\\Patient_DATA.mdf', SIZE = 4) "
    "LOG ON (NAME = Patient_DATA_log, FILENAME = 'D:\\Data\\Patient_DATA.ldf')",
    "CREATE DATABASE Billing",
    "CREATE DATABASE Build_File",
    "CREATE DATABASE INVENTORY",
    "CREATE TABLE Patient_DATA.dbo.tbHospitalInfo (HospitalID varchar(10) NULL, Company varchar(100) NULL, "
    "OPDPassword varchar(20) NULL, PayrollDB varchar(50) NULL, dbversion varchar(10) NULL, "
    "Last_tbBillDailyBill_SequenceNum bigint NULL, Last_tbInvStockCard_SequenceNum bigint NULL)",
    "CREATE TABLE [Patient_DATA].[dbo].[tbPatient] ([IDNum] [varchar](20) NOT NULL, [AdmDate] [datetime] NULL, "
    "[DcrDate] [datetime] NULL, [RoomID] [varchar](10) NULL, [Room-In] [bit] NULL, RoomChargeDate datetime NULL, "
    "BillingDate datetime NULL, HospNum varchar(20) NULL, "
    "CONSTRAINT [PK_tbPatient] PRIMARY KEY CLUSTERED ([IDNum] ASC) WITH (PAD_INDEX = OFF) ON [PRIMARY]) ON [PRIMARY]",
    "CREATE TABLE Patient_DATA..tbPatient2 (IDNum varchar(20) NOT NULL PRIMARY KEY, BILL_Hospital money NULL, "
    "BILL_Pharma money NULL, CreditLine money NULL, withpromisorynote bit NULL)",
    "CREATE TABLE Billing.dbo.tbBillDailyBill (SequenceNumber bigint IDENTITY (1, 1) NOT NULL, IDNum varchar(20), "
    "RefNum varchar(20), TransDate datetime, DRCR varchar(1), Amount money, RevenueID varchar(10))",
    "CREATE TABLE Build_File.dbo.DBUpdates (ID bigint IDENTITY (1, 1) NOT NULL, Version varchar(20) NULL, "
    "[DateTime] datetime NULL, TYPE varchar(10), Module varchar(50), Description varchar(500), Script text, [BY] varchar(30))",
    "CREATE TABLE Build_File..tbCoRoom (RoomID varchar(10), RoomRate money, RoomInRate money, RevenueID varchar(10))",
    "CREATE TABLE build_file.dbo.tbcocivilstatus (civilstatusID int, CivilStatus varchar(30))",
    "CREATE TABLE INVENTORY..tbInvStockCard (SequenceNumber bigint IDENTITY(1,1) PRIMARY KEY, IDNum varchar(20), "
    "TransDate datetime, Amount money)",
    "INSERT INTO Patient_DATA..tbHospitalInfo (HospitalID, Company, Last_tbBillDailyBill_SequenceNum) "
    "VALUES ('1', 'Norvix General', 0)",
    "INSERT INTO Patient_DATA..tbPatient (IDNum, AdmDate, DcrDate, RoomID, [Room-In], HospNum) VALUES "
    "('P1', '2026-12-01 22:00:00', NULL, 'R1', 0, 'H1'), ('P2', '2026-11-20 08:00:00', '2026-11-25 10:00:00', 'R2', 1, 'H2'), "
    "('p3', '2026-12-05 09:30:00', NULL, 'R1', 0, 'H3')",
    "INSERT INTO Patient_DATA..tbPatient2 (IDNum, BILL_Hospital, BILL_Pharma) VALUES ('P1', 100.5, 20), ('P2', 5, 0), "
    "('p3', 1.23456, 0)",
    "INSERT INTO Billing..tbBillDailyBill (IDNum, RefNum, TransDate, DRCR, Amount, RevenueID) VALUES "
    "('P1','12/01/2026','2026-12-02 10:00:00','D',1500,'RA'), ('P2','11/20/2026','2026-11-21 10:00:00','D',250.25,'LB'), "
    "('P1','12/02/2026','2026-12-03 10:00:00','C',100,'PH')",
    "INSERT INTO Build_File..tbCoRoom VALUES ('R1', 1500, 750, 'RA'), ('R2', 2000, 1000, NULL)",
    "INSERT INTO build_file.dbo.tbcocivilstatus VALUES (1, 'Single')",
    "INSERT INTO Build_File.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, Script, [BY]) VALUES "
    "('1', '2026-12-01 00:00:00', 'SCRIPT', 'DB', 'first', 'select 1', 'admin'), "
    "('2', getdate(), 'SCRIPT', 'DB', 'second', 'select [x] from t', 'admin')",
};

// Tests keep their databases in memory-backed storage where there is one: every commit of
// the engine syncs its files, which on a disk costs far more than the statements themselves.
inline QString scratchTemplate()
{
    // The memory-backed /dev/shm is used only when it is a writable folder; otherwise the system
    // temp folder is used. QTemporaryDir replaces XXXXXX with a unique suffix.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/norvix-test-XXXXXX")
                                         : QDir::tempPath() + QStringLiteral("/norvix-test-XXXXXX");
}

inline QString connectionString(const QString &folder, const QString &database)
{
    // %1 is the folder placed after "embedded:" and %2 the database name. For example, folder
    // /tmp/x and Billing give "...Server=embedded:/tmp/x;...;database=Billing".
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=%2").arg(folder, database);
}

// The hospital in a fresh folder, with the program clock standing at 2026-12-12 08:00:00.
class Hospital {
public:
    // The clock is installed before the schema runs, so the getdate() in the seeded DBUpdates row
    // already reads the fixed time.
    Hospital() : dir(scratchTemplate()), clock(QDateTime(QDate(2026, 12, 12), QTime(8, 0)))
    {
        platform::setClock(&clock);
        conn.open(connectionString(dir.path(), QStringLiteral("master")));
        for (const char *sql : kSchema)
            conn.execute(QString::fromUtf8(sql));
        conn.setDefaultDatabase(QStringLiteral("Patient_DATA"));
    }
    // Clears the global clock pointer, because the clock it points at is destroyed with this
    // object.
    ~Hospital() { platform::setClock(nullptr); }

    QString cs(const QString &database = QStringLiteral("Patient_DATA")) const
    {
        return connectionString(dir.path(), database);
    }

    // Members are built in this order and destroyed in reverse. So the folder exists before conn
    // opens inside it, and conn is gone before the folder is removed.
    QTemporaryDir dir;
    platform::SettableClock clock;
    db::Connection conn;
};

inline QString render(const QVariant &v)
{
    // NULL renders as the word NULL, which keeps it distinct from empty text.
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Doubles use up to 15 significant digits with trailing zeros dropped: 1500.0 gives 1500 and
    // 250.25 gives 250.25.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// "col1,col2|row1v1,row1v2|..." of a whole result.
inline QString render(db::Recordset &rs)
{
    // The header is emitted even when there are no rows, giving for example
    // "SequenceNumber,IDNum". The loop moves the recordset to its end, so a recordset can be
    // rendered only once.
    QStringList parts;
    QStringList head;
    for (int i = 0; i < rs.fieldCount(); ++i)
        head.append(rs.fieldName(i));
    parts.append(head.join(QLatin1Char(',')));
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int i = 0; i < rs.fieldCount(); ++i)
            row.append(render(rs.field(i)));
        parts.append(row.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace fixture
