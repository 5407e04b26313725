-- The separate image database, made as the image-database job makes it: empty copies of
-- the image tables of Patient_DATA (keeping their IDs), which the copy job then fills.
SELECT * INTO Patient_Files.dbo.tbPatientImage FROM Patient_DATA.dbo.tbPatientImage WHERE 1=2
GO
SELECT * INTO Patient_Files.dbo.tbPatientDocs FROM Patient_DATA.dbo.tbPatientDocs WHERE 1=2
GO
SELECT * INTO Patient_Files.dbo.tbDBImage FROM Patient_DATA.dbo.tbDBImage WHERE 1=2
GO
CREATE NONCLUSTERED INDEX [byPatientID] ON Patient_Files.dbo.tbPatientImage ([IDNum] ASC)
GO
CREATE NONCLUSTERED INDEX [byPatientHospNum] ON Patient_Files.dbo.tbPatientImage ([HospNum] ASC)
GO
CREATE NONCLUSTERED INDEX [by_ID] ON Patient_Files.dbo.tbPatientDocs ([ID] ASC)
GO
CREATE NONCLUSTERED INDEX [byIDKey] ON Patient_Files.dbo.tbDBImage ([IDKEY] ASC)
GO
CREATE NONCLUSTERED INDEX [byTableFieldID] ON Patient_Files.dbo.tbDBImage ([TableName] ASC, [FieldName] ASC, [IDKEY] ASC)
GO
