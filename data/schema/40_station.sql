-- Nursing stations: the log book of items used and requests sent, the communication file
-- between stations and departments, and discharge notices. ReferenceNum is the request's
-- reference; RefNum carries the same number as the billing tables write it.

CREATE TABLE Station.dbo.tbNurseLogBook (
    IDnum varchar(20) NULL,
    Hospnum varchar(20) NULL,
    StationID varchar(5) NULL,
    TransDate datetime NULL,
    RevenueID varchar(5) NULL,
    ItemID varchar(20) NULL,
    Description varchar(100) NULL,
    ReferenceNum varchar(30) NULL,
    RefNum varchar(30) NULL,
    Quantity decimal(18,2) NULL,
    PatientType varchar(1) NULL,
    RecordStatus varchar(1) NULL,
    UserID varchar(20) NULL
)
GO
CREATE CLUSTERED INDEX [tbNurseLogBook_byIDNum] ON Station.dbo.tbNurseLogBook ([IDnum] ASC)
GO
CREATE NONCLUSTERED INDEX [tbNurseLogBook_byHospNum] ON Station.dbo.tbNurseLogBook ([Hospnum] ASC, [IDnum] ASC, [RevenueID] ASC, [RecordStatus] ASC)
GO
CREATE NONCLUSTERED INDEX [tbNurseLogBook_byPatientType] ON Station.dbo.tbNurseLogBook ([PatientType] ASC)
GO
CREATE NONCLUSTERED INDEX [tbNurseLogBook_byRefNumItemID] ON Station.dbo.tbNurseLogBook ([ReferenceNum] ASC, [ItemID] ASC)
GO
CREATE TABLE Station.dbo.tbNurseCommunicationFile (
    RequestNum varchar(20) NULL,
    RequestDate datetime NULL,
    HospNum varchar(20) NULL,
    IDNum varchar(20) NULL,
    StationID varchar(5) NULL,
    RevenueID varchar(5) NULL,
    ItemID varchar(20) NULL,
    ReferenceNum varchar(30) NULL,
    RefNum varchar(30) NULL,
    TransDate datetime NULL,
    Message varchar(250) NULL,
    RecordStatus varchar(1) NULL,
    UserID varchar(20) NULL
)
GO
-- A notice without BilledDate: the patient is being discharged and not yet billed.
CREATE TABLE Station.dbo.tbNurseDischargeNotice (
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    StationID varchar(5) NULL,
    NoticeDate datetime NULL,
    BilledDate datetime NULL,
    UserID varchar(20) NULL
)
GO
