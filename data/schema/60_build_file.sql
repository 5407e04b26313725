-- Build_File: the site's code tables (rooms, occupations, civil status, examinations and
-- other revenues) and the local store of database update scripts.

-- Rooms with their two daily rates; RevenueID of the room charge ('RA' when empty).
CREATE TABLE Build_File.dbo.tbCoRoom (
    RoomID varchar(10) NOT NULL PRIMARY KEY,
    Description varchar(50) NULL,
    StationID varchar(5) NULL,
    RoomRate money NULL,
    RoomInRate money NULL,
    RevenueID varchar(5) NULL,
    Beds int NULL,
    Status varchar(1) NULL
)
GO
CREATE TABLE Build_File.dbo.tbCoOccupation (ID bigint IDENTITY (1, 1) NOT NULL, [Code] [varchar](10) NULL, [Description] [varchar](500) NULL, [Status] [varchar](1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoCivilStatus (
    CivilStatusID int NOT NULL,
    CivilStatus varchar(30) NULL
)
GO
-- Examination and revenue code tables. The rate, discount and turnaround columns are
-- added by the maintenance job that upgrades them.
CREATE TABLE Build_File.dbo.tbCoXrayExam (XrayExamID varchar(10) NOT NULL PRIMARY KEY, XrayExam varchar(100) NULL, XRaySectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoUltraExam (UltraExamID varchar(10) NOT NULL PRIMARY KEY, UltraExam varchar(100) NULL, UltraSectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoCTExam (CTExamID varchar(10) NOT NULL PRIMARY KEY, CTExam varchar(100) NULL, CTSectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoNucExam (NucExamID varchar(10) NOT NULL PRIMARY KEY, NucExam varchar(100) NULL, NucSectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoOtherRevenue (OtherRevenueID varchar(10) NOT NULL PRIMARY KEY, OtherRevenue varchar(100) NULL, SectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoAudExam (AudExamID varchar(10) NOT NULL PRIMARY KEY, AudExam varchar(100) NULL, AudSectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoHSExam (HSExamID varchar(10) NOT NULL PRIMARY KEY, HSExam varchar(100) NULL, HSSectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoLabExam (LabExamID varchar(10) NOT NULL PRIMARY KEY, LabExam varchar(100) NULL, LabSectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoPTExam (PTExamID varchar(10) NOT NULL PRIMARY KEY, PTExam varchar(100) NULL, PTSectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
CREATE TABLE Build_File.dbo.tbCoRTSExam (RTSExamID varchar(10) NOT NULL PRIMARY KEY, RTSExam varchar(100) NULL, RTSSectionID varchar(5) NULL, RevenueID varchar(5) NULL, Rate money NULL, Status varchar(1) NULL)
GO
-- The local store of update scripts and its history twin. Version is the master number
-- (ID of the update server's store) of the script a row was copied from; RunStatus and
-- Success record the run on this site.
create table Build_File.dbo.DBUpdates (ID bigint IDENTITY (1, 1) NOT NULL,  Version  varchar(88),DateTime DateTime,TYPE     varchar(50),Module   varchar(88),Description  varchar(250),Script text,[BY] varchar(50),[RunStatus] varchar(1),[Success] varchar(1))
create index DBUpdates_byVersion on Build_File.dbo.DBUpdates (Version)
GO
create table Build_File.dbo.DBUpdates_History (ID bigint IDENTITY (1, 1) NOT NULL,  Version  varchar(88),DateTime DateTime,TYPE     varchar(50),Module   varchar(88),Description  varchar(250),Script text,[BY] varchar(50),[RunStatus] varchar(1),[Success] varchar(1))
GO
