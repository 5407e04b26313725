-- Billing: the daily bill (every charge, credit and doctor entry of an admission), the
-- outpatient daily bill, cashier receipts and assessments.

-- DrCr: D debit (hospital charge), C credit (payment, deposit), P doctor-related entry.
-- Room charges are D rows whose RefNum is the charged day as mm/dd/yyyy.
CREATE TABLE Billing.dbo.tbBillDailyBill (
    SequenceNumber bigint IDENTITY (1, 1) NOT NULL,
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    TransDate datetime NULL,
    RevenueID varchar(5) NULL,
    ItemID varchar(20) NULL,
    Description varchar(100) NULL,
    RefNum varchar(30) NULL,
    DrCr varchar(1) NULL,
    Quantity decimal(18,2) NULL,
    Amount money NULL,
    RoomID varchar(10) NULL,
    DoctorID varchar(10) NULL,
    HostName varchar(50) NULL,
    UserID varchar(20) NULL
)
GO
-- The listing of one patient names this index in a table hint; the feed reads by sequence.
CREATE NONCLUSTERED INDEX [by_IdNum_RevenueID_TransDate] ON Billing.dbo.tbBillDailyBill ([IDNum] ASC, [RevenueID] ASC, [TransDate] ASC)
GO
CREATE NONCLUSTERED INDEX [by_SequenceNumber] ON Billing.dbo.tbBillDailyBill ([SequenceNumber] ASC)
GO
CREATE NONCLUSTERED INDEX [by_IDNum_RefNum] ON Billing.dbo.tbBillDailyBill ([IDNum] ASC, [RefNum] ASC)
GO
-- Target of the room charger's test mode: an empty copy of the daily bill.
SELECT * INTO Billing.dbo.tbBillDailyBill_RA FROM Billing.dbo.tbBillDailyBill WHERE 1=0
GO
CREATE TABLE Billing.dbo.tbBillOPDailyOut (
    SequenceNumber bigint IDENTITY (1, 1) NOT NULL,
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    TransDate datetime NULL,
    RevenueID varchar(5) NULL,
    ItemID varchar(20) NULL,
    RefNum varchar(30) NULL,
    DrCr varchar(1) NULL,
    Quantity decimal(18,2) NULL,
    Amount money NULL,
    UserID varchar(20) NULL
)
GO
-- Cashier receipts. PaymentFor lists the paid items separated by ";", each item being
-- the department's reference (LB..., XR..., US..., PH...). Status C: cancelled.
CREATE TABLE Billing.dbo.tbCashORMaster (
    ORNumber varchar(20) NOT NULL PRIMARY KEY,
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    PatientName varchar(100) NULL,
    TransDate datetime NULL,
    RevenueID varchar(5) NULL,
    Amount money NULL,
    PaymentFor varchar(250) NULL,
    Particulars varchar(250) NULL,
    Status varchar(1) NULL,
    CancelDate datetime NULL,
    CancelledBy varchar(20) NULL,
    EncoderID varchar(20) NULL,
    UserID varchar(20) NULL,
    Host_Name varchar(50) NULL
)
GO
CREATE TABLE Billing.dbo.tbCashAssessment (
    AssessNum varchar(20) NULL,
    ORNumber varchar(20) NULL,
    RefNum varchar(30) NULL,
    IDNum varchar(20) NULL,
    RevenueID varchar(5) NULL,
    Amount money NULL,
    TransDate datetime NULL
)
GO
