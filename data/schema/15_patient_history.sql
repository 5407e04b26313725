-- History copies of the patient tables, made the way the history-table maintenance makes
-- them: empty copies of the live tables' columns. The maintenance drops and re-creates
-- them and then adds its own columns (EditNum, ActionBy, ActionDate, IdNum).
SELECT * INTO Patient_DATA.dbo.tbhisMaster FROM Patient_DATA.dbo.tbMaster WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisMaster2 FROM Patient_DATA.dbo.tbMaster2 WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisPatient FROM Patient_DATA.dbo.tbPatient WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisPatient2 FROM Patient_DATA.dbo.tbPatient2 WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisPatientDiagnosis FROM Patient_DATA.dbo.tbPatientDiagnosis WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisPatientGuarantor FROM Patient_DATA.dbo.tbPatientGuarantor WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisPatientHistory FROM Patient_DATA.dbo.tbPatientHistory WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisOutPatient FROM Patient_DATA.dbo.tbOutPatient WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisMasterAllergies FROM Patient_DATA.dbo.tbMasterAllergies WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisPatientInformant FROM Patient_DATA.dbo.tbPatientInformant WHERE 1=0
GO
SELECT * INTO Patient_DATA.dbo.tbhisOutPatientHistory FROM Patient_DATA.dbo.tbOutPatientHistory WHERE 1=0
GO
-- Audit copies of the patient master, with the audit columns the maintenance would add.
SELECT * INTO Patient_DATA.dbo.tbMasterHist FROM Patient_DATA.dbo.tbMaster WHERE 1=0
GO
ALTER TABLE Patient_DATA.dbo.tbMasterHist ADD Ver int NULL, Action varchar(10) NULL, ActionBy varchar(30) NULL, ActionDate datetime NULL
GO
SELECT * INTO Patient_DATA.dbo.tbMaster2Hist FROM Patient_DATA.dbo.tbMaster2 WHERE 1=0
GO
ALTER TABLE Patient_DATA.dbo.tbMaster2Hist ADD Ver int NULL
GO
