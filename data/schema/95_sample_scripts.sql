-- Sample rows: database update scripts in both stores.
-- As in every store, a script's single quotes are kept as grave accents and its batches
-- end with GO and a carriage return and line feed (hence CHAR(13) + CHAR(10)).
-- The update server holds scripts 1 to 9; this site has copied 1 to 6 and run 1 to 4
-- (its dbversion is 4), so 5 and 6 are pending and 7 to 9 are new on the server.

INSERT INTO Updates.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, Script, [BY]) VALUES
('8.0.61', '2026-10-05 09:12:00', 'SCRIPT', '', 'Room-in rate of the wards',
 'UPDATE Build_File.dbo.tbCoRoom SET RoomInRate = 950 WHERE RoomID IN (`W101`, `W102`)' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'R. Quinto'),
('8.0.62', '2026-10-19 14:30:00', 'SCRIPT', '', 'Civil status codes 6 and 7',
 'INSERT INTO Build_File.dbo.tbCoCivilStatus VALUES (6, `Common Law`)' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10)
 + 'INSERT INTO Build_File.dbo.tbCoCivilStatus VALUES (7, `Annulled`)' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'R. Quinto'),
('8.0.63', '2026-11-02 10:05:00', 'SCRIPT', '', 'Nationality of the patient',
 'ALTER TABLE Patient_DATA.dbo.tbMaster ADD Nationality varchar(30) NULL' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'J. Salas'),
('8.0.64', '2026-11-09 16:45:00', 'SCRIPT', '', 'Default payroll database',
 'UPDATE Patient_DATA.dbo.tbHospitalInfo SET PayrollDB = `Payroll` WHERE PayrollDB IS NULL' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'J. Salas'),
('8.0.65', '2026-11-20 08:20:00', 'SCRIPT', '', 'Room transfer log',
 'CREATE TABLE Billing.dbo.tbBillRoomTransfer (ID bigint IDENTITY (1, 1) NOT NULL, IDNum varchar(20) NULL, FromRoomID varchar(10) NULL, ToRoomID varchar(10) NULL, TransferDate datetime NULL, UserID varchar(20) NULL)' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10)
 + 'CREATE NONCLUSTERED INDEX [tbBillRoomTransfer_byIDNum] ON Billing.dbo.tbBillRoomTransfer ([IDNum] ASC)' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'R. Quinto'),
('8.0.66', '2026-11-28 11:10:00', 'SCRIPT', '', 'Occupation code for midwives',
 'INSERT INTO Build_File.dbo.tbCoOccupation (Code, Description, Status) VALUES (`00901`, `Midwife`, `A`)' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'J. Salas')
GO
-- The newest scripts carry the time the site was made, so that the update window, which
-- lists the server scripts of the last 30 days, offers them.
INSERT INTO Updates.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, Script, [BY]) VALUES
('8.0.67', GETDATE(), 'SCRIPT', '', 'Remarks on discharge notices',
 'ALTER TABLE Station.dbo.tbNurseDischargeNotice ADD Remarks varchar(250) NULL' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'R. Quinto'),
('8.0.68', GETDATE(), 'SCRIPT', '', 'Name of the observation bed',
 'UPDATE Build_File.dbo.tbCoRoom SET Description = `Observation Bed 1 (ER)` WHERE RoomID = `OBS1`' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'J. Salas'),
('8.0.69', GETDATE(), 'SCRIPT', '', 'Laboratory requests by reference',
 'USE [Laboratory]' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10)
 + 'CREATE NONCLUSTERED INDEX [tbLabMaster_byRefNum] ON tbLabMaster ([RefNum] ASC)' + CHAR(13) + CHAR(10) + 'GO' + CHAR(13) + CHAR(10), 'J. Salas')
GO
-- The local copies: Version is the server's ID.
INSERT INTO Build_File.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, Script, [BY], RunStatus, Success)
SELECT CAST(ID AS varchar(88)), DateTime, TYPE, Module, Description, Script, [BY], '1', '1'
FROM Updates.dbo.DBUpdates WHERE ID <= 4 ORDER BY ID
GO
INSERT INTO Build_File.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, Script, [BY], RunStatus, Success)
SELECT CAST(ID AS varchar(88)), DateTime, TYPE, Module, Description, Script, [BY], NULL, NULL
FROM Updates.dbo.DBUpdates WHERE ID IN (5, 6) ORDER BY ID
GO
