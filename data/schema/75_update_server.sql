-- The update server's stores: the master copy of every update script (its ID is the
-- script's master number) and the list views that the console can publish.
create table Updates.dbo.DBUpdates (ID bigint IDENTITY (1, 1) NOT NULL,  Version  varchar(88),DateTime DateTime,TYPE     varchar(50),Module   varchar(88),Description  varchar(250),Script text,[BY] varchar(50),[RunStatus] varchar(1),[Success] varchar(1))
GO
create table Updates.dbo.DBUpdates_History (ID bigint IDENTITY (1, 1) NOT NULL,  Version  varchar(88),DateTime DateTime,TYPE     varchar(50),Module   varchar(88),Description  varchar(250),Script text,[BY] varchar(50),[RunStatus] varchar(1),[Success] varchar(1))
GO
CREATE TABLE NRVX.dbo.ListView (
    ID bigint IDENTITY (1, 1) NOT NULL,
    TableName varchar(100) NULL,
    ModuleTPX varchar(50) NULL,
    ViewName varchar(50) NULL,
    FieldList varchar(500) NULL,
    FieldSizes varchar(200) NULL
)
GO
