-- What the admin window reads besides the site record: the payroll database that the
-- site record's PayrollDB names (its two employee masters, one of which the HR link uses)
-- and the list views that the default-list-view action adds to.
CREATE DATABASE Payroll
GO
-- Personnel master: one row per employee.
CREATE TABLE Payroll.dbo.tbPMaster (
    EmpNum varchar(10) NOT NULL PRIMARY KEY,
    LastName varchar(50) NULL,
    FirstName varchar(50) NULL,
    MiddleName varchar(50) NULL,
    DepartmentCode varchar(5) NULL,
    DateEmployed datetime NULL,
    EmployeeStatusCode varchar(1) NULL
)
GO
-- Payroll master: the same employees with their leave credits (status 1: regular).
CREATE TABLE Payroll.dbo.tbCMaster (
    EmpNum varchar(10) NOT NULL PRIMARY KEY,
    LastName varchar(50) NULL,
    FirstName varchar(50) NULL,
    MiddleName varchar(50) NULL,
    DepartmentCode varchar(5) NULL,
    DateEmployed datetime NULL,
    EmployeeStatusCode varchar(1) NULL,
    VacLeave decimal(5,2) NULL,
    SickLeave decimal(5,2) NULL
)
GO
INSERT INTO Payroll.dbo.tbPMaster (EmpNum, LastName, FirstName, MiddleName, DepartmentCode, DateEmployed, EmployeeStatusCode) VALUES
('E0101', 'Villacorta', 'Ines', 'Ramos', 'NS', '2014-06-02 00:00:00', '1'),
('E0102', 'Dimaculangan', 'Pedro', 'Santos', 'BIL', '2019-01-14 00:00:00', '1'),
('E0103', 'Ocampo', 'Liza', 'Reyes', 'NS', '2023-03-01 00:00:00', '1'),
('E0104', 'Balagtas', 'Jomar', 'Cruz', 'LAB', '2025-08-18 00:00:00', '2'),
('E0105', 'Salas', 'Josefina', 'Dizon', 'IT', '2011-10-03 00:00:00', '1')
GO
INSERT INTO Payroll.dbo.tbCMaster (EmpNum, LastName, FirstName, MiddleName, DepartmentCode, DateEmployed, EmployeeStatusCode, VacLeave, SickLeave)
SELECT EmpNum, LastName, FirstName, MiddleName, DepartmentCode, DateEmployed, EmployeeStatusCode, 7, 7 FROM Payroll.dbo.tbPMaster
GO
UPDATE Payroll.dbo.tbCMaster SET VacLeave = 15, SickLeave = 15 WHERE EmpNum IN ('E0101', 'E0102', 'E0105')
GO
INSERT INTO NRVX.dbo.ListView (TableName, ModuleTPX, ViewName, FieldList, FieldSizes) VALUES
('Patient_DATA..tbMaster', 'Registration', 'PatientList', ' HospNum,LastName,FirstName,MiddleName,BirthDate', '1200,1500,1500,1500,1200'),
('Build_File..tbCoRoom', 'Billing', 'RoomList', ' RoomID,Description,StationID,RoomRate', '800,2000,800,1000')
GO
