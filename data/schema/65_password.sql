-- Users, their departments and rights, and the log-in record. The department of a log-in
-- is kept with the log-in only, so the recent-log-ins listing joins the two tables
-- without an ambiguous column.

CREATE TABLE Password.dbo.tbPasswordMaster (
    EmployeeID varchar(20) NULL,
    LastName varchar(50) NULL,
    FirstName varchar(50) NULL,
    MiddleName varchar(50) NULL,
    Password varchar(50) NULL,
    Status varchar(1) NULL
)
GO
CREATE TABLE Password.dbo.tbPasswordMain (
    EmployeeID varchar(20) NULL,
    DepartmentID varchar(5) NULL,
    OriginalDepartment varchar(5) NULL,
    Position varchar(50) NULL,
    Right_Code1 varchar(1) NULL,
    Right_Code2 varchar(1) NULL
)
GO
CREATE TABLE Password.dbo.tbUserLogin (
    EmployeeID varchar(20) NULL,
    DepartmentID varchar(5) NULL,
    LoginDate datetime NULL,
    ComputerName varchar(50) NULL
)
GO
