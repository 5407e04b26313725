-- Radiology: the revenue list (which request and result tables belong to each revenue
-- code) and the request and result tables of each section. SWFIN 'Y': the examination
-- is finished. The maintenance jobs add their columns to these tables when missing.

CREATE TABLE Radiology.dbo.tbRadiologyRevenues (
    RevenueID varchar(5) NOT NULL PRIMARY KEY,
    Description varchar(50) NULL,
    ResultTable varchar(50) NULL,
    RequestTable varchar(50) NULL,
    Status varchar(1) NULL
)
GO
CREATE TABLE Radiology.dbo.tbXRRequest (
    RequestNum varchar(20) NULL,
    RefNum varchar(30) NULL,
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    TransDate datetime NULL,
    RevenueID varchar(5) NULL,
    ExamID varchar(10) NULL,
    DoctorID varchar(10) NULL,
    SWFIN varchar(1) NULL,
    UserID varchar(20) NULL
)
GO
SELECT * INTO Radiology.dbo.tbULRequest FROM Radiology.dbo.tbXRRequest WHERE 1=0
GO
SELECT * INTO Radiology.dbo.tbCTRequest FROM Radiology.dbo.tbXRRequest WHERE 1=0
GO
SELECT * INTO Radiology.dbo.tbNURequest FROM Radiology.dbo.tbXRRequest WHERE 1=0
GO
-- Obstetric ultrasound requests.
SELECT * INTO Radiology.dbo.tbOBULRequest FROM Radiology.dbo.tbXRRequest WHERE 1=0
GO
CREATE TABLE Radiology.dbo.tbXRResult (
    RequestNum varchar(20) NULL,
    IDNum varchar(20) NULL,
    ResultDate datetime NULL,
    Findings varchar(2000) NULL,
    Impression varchar(500) NULL,
    RadiologistID varchar(10) NULL
)
GO
SELECT * INTO Radiology.dbo.tbULResult FROM Radiology.dbo.tbXRResult WHERE 1=0
GO
SELECT * INTO Radiology.dbo.tbCTResult FROM Radiology.dbo.tbXRResult WHERE 1=0
GO
SELECT * INTO Radiology.dbo.tbNUResult FROM Radiology.dbo.tbXRResult WHERE 1=0
GO
