/*
 * Builds a throwaway site on the embedded engine for the billing tests. siteDdl lists the
 * statements that create five databases and the tables the passes use. createSite runs them in a
 * new folder and returns the connection string. Site ties one temporary folder to one open
 * connection and adds exec and value shortcuts. runOnFile goes around the engine and opens one of
 * the site's database files with the SQLite library directly.
 */
#pragma once

// A small site with only the tables the two billing passes read and write, on the embedded
// engine, so each test sees exactly the rows it put there.

#include "billing/BillColumns.h"
#include "db/Connection.h"
#include "db/SampleHospital.h"

#include <QTemporaryDir>
#include <sqlite3.h>


namespace billingtest {

// Turns each name from billing::okeyFlagColumns into a nullable bit column and joins them with ",
// ". For example, names A and B give "A bit NULL, B bit NULL", which is spliced into the
// tbPatient2 definition.
inline QString flagColumnsDdl()
{
    QStringList cols;
    for (const QString &c : billing::okeyFlagColumns())
        cols.append(c + QStringLiteral(" bit NULL"));
    return cols.join(QStringLiteral(", "));
}

inline QStringList siteDdl()
{
    // Both daily-bill tables share this layout. SequenceNumber is an identity starting at 1, so on
    // a fresh site the n-th inserted row has number n, which is what the watermark checks count.
    const QString bill = QStringLiteral(
        "(SequenceNumber bigint IDENTITY (1, 1) NOT NULL, IDNum varchar(20) NULL, TransDate datetime NULL, "
        "RevenueID varchar(5) NULL, RefNum varchar(30) NULL, DrCr varchar(1) NULL, Quantity decimal(18,2) NULL, "
        "Amount money NULL, RoomID varchar(10) NULL, HostName varchar(50) NULL, UserID varchar(20) NULL)");
    // Each database is created before any table named in it. tbHospitalInfo gets a single row,
    // hospital 1 with both watermarks at 0, which is the row the passes read and move.
    return {
        QStringLiteral("CREATE DATABASE Patient_DATA"), QStringLiteral("CREATE DATABASE Billing"),
        QStringLiteral("CREATE DATABASE Inventory"), QStringLiteral("CREATE DATABASE Station"),
        QStringLiteral("CREATE DATABASE Build_File"),
        QStringLiteral("CREATE TABLE Patient_DATA.dbo.tbHospitalInfo (HospitalID int NOT NULL PRIMARY KEY, "
                       "Last_tbBillDailyBill_SequenceNum bigint NULL, Last_tbInvStockCard_SequenceNum bigint NULL)"),
        QStringLiteral("INSERT INTO Patient_DATA.dbo.tbHospitalInfo VALUES (1, 0, 0)"),
        QStringLiteral("CREATE TABLE Patient_DATA.dbo.tbPatient (IDNum varchar(20) NULL, AdmDate datetime NULL, "
                       "DcrDate datetime NULL, BillingDate datetime NULL, RoomID varchar(10) NULL, "
                       "[Room-In] bit NULL, RoomChargeDate datetime NULL)"),
        QStringLiteral("CREATE TABLE Patient_DATA.dbo.tbPatient2 (IDNum varchar(20) NOT NULL PRIMARY KEY, "
                       "CreditLine money NULL, withpromisorynote int NULL, BILL_Hospital money NULL, BILL_Pharma money NULL, "
                       "BILL_Doctor money NULL, BILL_Credit money NULL, BILL_DoctorPHIC money NULL, "
                       "BILL_DoctorSeniorDisc money NULL, BILL_DoctorOther money NULL, BILL_DoctorPayment money NULL, "
                       "BILL_Discount money NULL, ") + flagColumnsDdl() + QStringLiteral(", CreditLimitReached int NULL)"),
        QStringLiteral("CREATE TABLE Billing.dbo.tbBillDailyBill ") + bill,
        QStringLiteral("CREATE NONCLUSTERED INDEX [by_IDNum_RefNum] ON Billing.dbo.tbBillDailyBill ([IDNum] ASC, [RefNum] ASC)"),
        QStringLiteral("CREATE TABLE Billing.dbo.tbBillDailyBill_RA ") + bill,
        QStringLiteral("CREATE TABLE Inventory.dbo.tbInvStockCard (SequenceNumber bigint IDENTITY (1, 1) NOT NULL, "
                       "TransDate datetime NULL, IDnum varchar(20) NULL, SummaryCode varchar(5) NULL, "
                       "RevenueID varchar(5) NULL, Quantity decimal(18,2) NULL, Amount money NULL)"),
        QStringLiteral("CREATE TABLE Station.dbo.tbNurseDischargeNotice (IDNum varchar(20) NULL, BilledDate datetime NULL)"),
        QStringLiteral("CREATE TABLE Build_File.dbo.tbCoRoom (RoomID varchar(10) NOT NULL PRIMARY KEY, "
                       "RoomRate money NULL, RoomInRate money NULL, RevenueID varchar(5) NULL)"),
    };
}

// Builds the site in folder and returns its connection string.
inline QString createSite(const QString &folder)
{
    // The engine opens only a folder that exists: a missing one is a mistyped server.
    QDir().mkpath(folder);
    // This connection is used only to build the site and is closed before returning. Callers open
    // their own connection on the returned string.
    db::Connection c;
    const QString cs = db::embeddedConnectionString(folder);
    c.open(cs);
    for (const QString &sql : siteDdl())
        c.execute(sql);
    c.close();
    return cs;
}

// One fresh site per test, open on conn.
struct Site {
    // dir is declared before conn, so conn is destroyed first and the temporary folder is removed
    // after it.
    QTemporaryDir dir;
    db::Connection conn;
    QString connectionString;
    Site()
    {
        // The site lives in the subfolder "db". runOnFile builds its file paths under the same
        // subfolder.
        connectionString = createSite(dir.filePath(QStringLiteral("db")));
        conn.open(connectionString);
    }
    // params fill the ? placeholders of sql in order, and both shortcuts run on conn.
    void exec(const QString &sql, const QVector<QVariant> &params = {}) { conn.execute(sql, params); }
    QVariant value(const QString &sql, const QVector<QVariant> &params = {}) { return conn.scalar(sql, params); }
};

// Plain SQLite on one database file of the site, for what T-SQL cannot make there (a trigger
// that holds a column still).
inline void runOnFile(Site &s, const QString &file, const QString &sql)
{
    // The file is opened read-write without SQLITE_OPEN_CREATE, so a mistyped file name fails here
    // instead of creating a new empty database.
    sqlite3 *db = nullptr;
    const QByteArray path = s.dir.filePath(QStringLiteral("db/") + file).toUtf8();
    // sqlite3_exec runs only if the open succeeded. Either failure aborts the whole test run with
    // qFatal, naming the path and SQLite's message, or "cannot open" when no handle came back.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", path.constData(), db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
}

} // namespace billingtest
