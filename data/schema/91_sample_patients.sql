-- Sample rows: patients, admissions and the department records around them.
-- Six admissions are current (2612001 to 2612006), four are discharged and billed; two
-- outpatient visits. RoomChargeDate of each admission agrees with its room-charge rows
-- in the daily bill (one row per charged day since admission).

INSERT INTO Patient_DATA.dbo.tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, CivilStatusID, Occupation, Nationality, HouseStreet, Barangay, CityMunicipality, Province, ZipCode, CellNum, DateCreated) VALUES
('H000101', 'Alvarez', 'Tomas', 'Ramos', 'M', '1958-03-14 00:00:00', 2, 'Retired', 'Filipino', '12 Sampaguita St.', 'San Isidro', 'Riverside', 'Northern Vale', '4021', '0917-555-0101', '2019-06-02 10:15:00'),
('H000102', 'Bautista', 'Lorna', 'Cruz', 'F', '1984-07-02 00:00:00', 2, 'Teacher', 'Filipino', '45 Acacia Road', 'Poblacion', 'Riverside', 'Northern Vale', '4021', '0918-555-0102', '2021-01-19 14:40:00'),
('H000103', 'Castillo', 'Renato', 'Diaz', 'M', '1971-11-23 00:00:00', 2, 'Engineer', 'Filipino', '3 Narra Lane', 'Mabini', 'Lakeview', 'Northern Vale', '4024', '0919-555-0103', '2022-09-07 09:05:00'),
('H000104', 'Domingo', 'Celia', 'Navarro', 'F', '1990-01-30 00:00:00', 1, 'Nurse', 'Filipino', '88 Molave St.', 'San Roque', 'Riverside', 'Northern Vale', '4021', '0920-555-0104', '2026-12-11 08:40:00'),
('H000105', 'Espino', 'Marites', 'Lim', 'F', '1995-05-18 00:00:00', 2, 'Vendor', 'Filipino', '17 Ilang-Ilang St.', 'Bagong Silang', 'Lakeview', 'Northern Vale', '4024', '0921-555-0105', '2026-03-28 16:20:00'),
('H000106', 'Fajardo', 'Nestor', 'Aquino', 'M', '1949-09-09 00:00:00', 3, 'Retired', 'Filipino', '2 Kamagong Drive', 'San Isidro', 'Riverside', 'Northern Vale', '4021', '0922-555-0106', '2015-02-11 11:00:00'),
('H000107', 'Galvez', 'Ramon', 'Ocampo', 'M', '1966-04-11 00:00:00', 2, 'Driver', 'Filipino', '61 Banaba St.', 'Poblacion', 'Riverside', 'Northern Vale', '4021', '0923-555-0107', '2020-10-30 13:25:00'),
('H000108', 'Herrera', 'Luisa', 'Pineda', 'F', '1979-12-05 00:00:00', 5, 'Teacher', 'Filipino', '9 Yakal St.', 'Mabini', 'Lakeview', 'Northern Vale', '4024', '0924-555-0108', '2018-05-14 08:50:00'),
('H000109', 'Ilagan', 'Benito', 'Soriano', 'M', '2001-08-27 00:00:00', 1, 'Student', 'Filipino', '120 Dao St.', 'San Roque', 'Riverside', 'Northern Vale', '4021', '0925-555-0109', '2026-11-20 19:10:00'),
('H000110', 'Javier', 'Corazon', 'Velasco', 'F', '1962-02-19 00:00:00', 2, 'Farmer', 'Filipino', 'Purok 4', 'Bagong Silang', 'Lakeview', 'Northern Vale', '4024', '0926-555-0110', '2017-08-21 10:30:00'),
('H000111', 'Katigbak', 'Miguel', 'Reyes', 'M', '1988-10-10 00:00:00', 1, 'Engineer', 'Filipino', '5 Tindalo St.', 'Poblacion', 'Riverside', 'Northern Vale', '4021', '0927-555-0111', '2026-12-10 09:05:00'),
('H000112', 'Lualhati', 'Rosa', 'Mendoza', 'F', '1975-06-06 00:00:00', 2, 'Vendor', 'Filipino', '33 Lauan St.', 'Mabini', 'Lakeview', 'Northern Vale', '4024', '0928-555-0112', '2024-04-03 15:45:00')
GO
INSERT INTO Patient_DATA.dbo.tbMaster2 (HospNum, SpouseName, ContactName, ContactAddress, ContactRelation, Education) VALUES
('H000101', 'Alvarez, Perla', 'Alvarez, Perla', '12 Sampaguita St., San Isidro, Riverside', 'Wife', 'College'),
('H000105', 'Espino, Jomar', 'Espino, Jomar', '17 Ilang-Ilang St., Bagong Silang, Lakeview', 'Husband', 'High School'),
('H000106', NULL, 'Fajardo, Ana', '2 Kamagong Drive, San Isidro, Riverside', 'Daughter', 'Elementary')
GO
INSERT INTO Patient_DATA.dbo.tbPatient (IDNum, HospNum, AdmDate, DcrDate, BillingDate, RoomID, [Room-In], RoomChargeDate, AdmittingDiagnosis, DoctorID, UserID) VALUES
('2612001', 'H000101', '2026-12-08 22:00:00', NULL, NULL, 'P201', 0, '2026-12-11 22:00:00', 'Community-acquired pneumonia', 'D001', '103'),
('2612002', 'H000102', '2026-12-09 08:30:00', NULL, NULL, 'W101', 0, '2026-12-11 08:30:00', 'Acute gastroenteritis', 'D002', '103'),
('2612003', 'H000103', '2026-12-10 14:15:00', NULL, NULL, 'S301', 0, '2026-12-11 14:15:00', 'Hypertensive urgency', 'D003', '103'),
('2612004', 'H000104', '2026-12-11 09:00:00', NULL, NULL, 'W102', 0, NULL, 'Dengue fever', 'D002', '103'),
('2612005', 'H000105', '2026-12-11 20:45:00', NULL, NULL, 'P202', 1, NULL, 'Pregnancy uterine, term, in labor', 'D004', '103'),
('2612006', 'H000106', '2026-12-07 10:00:00', NULL, NULL, 'ICU1', 0, '2026-12-11 10:00:00', 'Acute myocardial infarction', 'D003', '103'),
('2612007', 'H000107', '2026-12-01 16:00:00', '2026-12-04 18:00:00', '2026-12-04 18:30:00', 'P201', 0, '2026-12-04 16:00:00', 'Urinary tract infection', 'D001', '103'),
('2612008', 'H000108', '2026-12-03 07:45:00', '2026-12-05 15:00:00', '2026-12-05 16:00:00', 'W101', 0, '2026-12-05 07:45:00', 'Acute cholecystitis', 'D004', '103'),
('2612009', 'H000109', '2026-11-20 19:30:00', '2026-11-24 10:00:00', '2026-11-24 11:00:00', 'OBS1', 0, '2026-11-23 19:30:00', 'Fracture, distal radius, left', 'D005', '103'),
('2612010', 'H000110', '2026-11-25 11:00:00', '2026-11-27 13:30:00', '2026-11-27 14:00:00', 'W102', 0, '2026-11-27 11:00:00', 'Cataract, right eye', 'D005', '103')
GO
-- Totals start empty; 2612001 has a credit line of 2500 that its charges pass,
-- 2612006 a promissory note that exempts it from the credit test.
INSERT INTO Patient_DATA.dbo.tbPatient2 (IDNum, HospNum, CreditLine, withpromisorynote) VALUES
('2612001', 'H000101', 2500, 0),
('2612002', 'H000102', 0, 0),
('2612003', 'H000103', NULL, 0),
('2612004', 'H000104', 10000, 0),
('2612005', 'H000105', 20000, 0),
('2612006', 'H000106', 2000, 1),
('2612007', 'H000107', 0, 0),
('2612008', 'H000108', 0, 0),
('2612009', 'H000109', 0, 0),
('2612010', 'H000110', 0, 0)
GO
INSERT INTO Patient_DATA.dbo.tbOutPatient (IDNum, HospNum, AdmDate, DcrDate, Complaint, DoctorID, UserID) VALUES
('OP2612001', 'H000111', '2026-12-10 09:20:00', '2026-12-10 11:00:00', 'Cough and fever for three days', 'D001', '101'),
('OP2612002', 'H000112', '2026-12-11 13:40:00', '2026-12-11 15:10:00', 'Prenatal check-up', 'D004', '101')
GO
INSERT INTO Patient_DATA.dbo.tbPatientDiagnosis (IDNum, HospNum, DiagnosisDate, DiagnosisCode, Diagnosis) VALUES
('2612001', 'H000101', '2026-12-09 09:30:00', 'J18.9', 'Pneumonia, organism not identified'),
('2612006', 'H000106', '2026-12-07 11:30:00', 'I21.0', 'Acute myocardial infarction, anterior wall'),
('2612007', 'H000107', '2026-12-04 10:00:00', 'N39.0', 'Urinary tract infection')
GO
INSERT INTO Patient_DATA.dbo.tbPatientGuarantor (IDNum, HospNum, GuarantorName, GuarantorAddress, GuarantorTelNum) VALUES
('2612001', 'H000101', 'Alvarez, Perla', '12 Sampaguita St., San Isidro, Riverside', '0917-555-0201'),
('2612006', 'H000106', 'Fajardo, Ana', '2 Kamagong Drive, San Isidro, Riverside', '0922-555-0206')
GO
INSERT INTO Patient_DATA.dbo.tbPatientInformant (IDNum, HospNum, InformantName, InformantRelation, InformantAddress) VALUES
('2612005', 'H000105', 'Espino, Jomar', 'Husband', '17 Ilang-Ilang St., Bagong Silang, Lakeview')
GO
INSERT INTO Patient_DATA.dbo.tbMasterAllergies (HospNum, Allergy, Reaction) VALUES
('H000101', 'Penicillin', 'Rash'),
('H000108', 'Shellfish', 'Hives')
GO
INSERT INTO Patient_DATA.dbo.tbPatientHistory (IDNum, HospNum, HistoryDate, History) VALUES
('2612006', 'H000106', '2026-12-07 10:20:00', 'Known hypertensive for 15 years; former smoker.')
GO
INSERT INTO Patient_DATA.dbo.tbOutPatientHistory (IDNum, HospNum, VisitDate, Notes) VALUES
('OP2612002', 'H000112', '2026-12-11 14:00:00', 'Second trimester; for pelvic ultrasound.')
GO
-- Image rows still in Patient_DATA, for the copy into Patient_Files.
INSERT INTO Patient_DATA.dbo.tbPatientImage (IDNum, HospNum, ImageDate, Description) VALUES
('2612001', 'H000101', '2026-12-09 09:12:00', 'Chest PA'),
('2612006', 'H000106', '2026-12-07 12:05:00', 'Cranial CT, plain'),
('2612008', 'H000108', '2026-12-03 10:30:00', 'Whole abdomen ultrasound')
GO
INSERT INTO Patient_DATA.dbo.tbPatientDocs (IDNum, HospNum, DocDate, DocType, FileName) VALUES
('2612006', 'H000106', '2026-12-07 10:40:00', 'Consent', 'consent_2612006.pdf'),
('2612007', 'H000107', '2026-12-04 18:35:00', 'Discharge Summary', 'discharge_2612007.pdf')
GO
INSERT INTO Patient_DATA.dbo.tbDBImage (IDKEY, TableName, FieldName) VALUES
('H000101', 'tbMaster', 'Photo'),
('H000106', 'tbMaster', 'Photo')
GO
-- 2612006 is being discharged and not yet billed; the other notices are billed.
INSERT INTO Station.dbo.tbNurseDischargeNotice (IDNum, HospNum, StationID, NoticeDate, BilledDate, UserID) VALUES
('2612007', 'H000107', 'NS2', '2026-12-04 09:00:00', '2026-12-04 18:30:00', '103'),
('2612008', 'H000108', 'NS1', '2026-12-05 13:00:00', '2026-12-05 16:00:00', '103'),
('2612006', 'H000106', 'ICU', '2026-12-12 08:15:00', NULL, '103')
GO
INSERT INTO Station.dbo.tbNurseLogBook (IDnum, Hospnum, StationID, TransDate, RevenueID, ItemID, Description, ReferenceNum, RefNum, Quantity, PatientType, RecordStatus, UserID) VALUES
('2612001', 'H000101', 'NS2', '2026-12-09 06:20:00', 'LB', 'LB001', 'Complete Blood Count', 'LB000121', 'LB000121', 1, 'I', 'A', '103'),
('2612001', 'H000101', 'NS2', '2026-12-09 08:50:00', 'XR', 'XR001', 'Chest PA', 'XR000045', 'XR000045', 1, 'I', 'A', '103'),
('2612002', 'H000102', 'NS1', '2026-12-09 10:15:00', 'LB', 'LB002', 'Urinalysis', 'LB000122', 'LB000122', 1, 'I', 'A', '103'),
('2612006', 'H000106', 'ICU', '2026-12-07 11:50:00', 'CT', 'CT001', 'Cranial, plain', 'CT000012', 'CT000012', 1, 'I', 'A', '103'),
('2612008', 'H000108', 'NS1', '2026-12-03 09:40:00', 'US', 'US001', 'Whole Abdomen', 'US000031', 'US000031', 1, 'I', 'A', '103')
GO
INSERT INTO Station.dbo.tbNurseCommunicationFile (RequestNum, RequestDate, HospNum, IDNum, StationID, RevenueID, ItemID, ReferenceNum, RefNum, TransDate, Message, RecordStatus, UserID) VALUES
('NC000311', '2026-12-09 06:20:00', 'H000101', '2612001', 'NS2', 'LB', 'LB001', 'LB000121', 'LB000121', '2026-12-09 06:20:00', 'CBC, routine', 'A', '103'),
('NC000312', '2026-12-09 08:50:00', 'H000101', '2612001', 'NS2', 'XR', 'XR001', 'XR000045', 'XR000045', '2026-12-09 08:50:00', 'Chest PA, portable if possible', 'A', '103'),
('NC000318', '2026-12-12 08:15:00', 'H000106', '2612006', 'ICU', 'DT', NULL, 'DC000006', 'DC000006', '2026-12-12 08:15:00', 'May go home; for billing', 'A', '103')
GO
-- LB000130 was paid and then cancelled, yet one of its requests was resulted.
INSERT INTO Laboratory.dbo.tbLabMaster (RequestNum, RefNum, IDNum, HospNum, TransDate, RevenueID, ExamID, RequestStatus, ResultDate) VALUES
('L000481', 'LB000121', '2612001', 'H000101', '2026-12-09 06:30:00', 'LB', 'LB001', 'R', '2026-12-09 08:00:00'),
('L000482', 'LB000122', '2612002', 'H000102', '2026-12-09 10:30:00', 'LB', 'LB002', 'R', '2026-12-09 11:30:00'),
('L000490', 'LB000125', '2612003', 'H000103', '2026-12-10 16:00:00', 'LB', 'LB003', 'R', '2026-12-11 07:00:00'),
('L000495', 'LB000127', '2612004', 'H000104', '2026-12-11 10:00:00', 'LB', 'LB001', 'W', NULL),
('L000501', 'LB000130', 'OP2612001', 'H000111', '2026-12-10 09:50:00', 'LB', 'LB001', 'W', NULL),
('L000502', 'LB000130', 'OP2612001', 'H000111', '2026-12-10 09:50:00', 'LB', 'LB002', 'R', '2026-12-10 11:00:00')
GO
-- Outpatient X-ray and ultrasound requests are filed under the receipt number.
INSERT INTO Radiology.dbo.tbXRRequest (RequestNum, RefNum, IDNum, HospNum, TransDate, RevenueID, ExamID, DoctorID, SWFIN, UserID) VALUES
('XQ000201', 'XR000045', '2612001', 'H000101', '2026-12-09 09:10:00', 'XR', 'XR001', 'D001', 'Y', '104'),
('XQ000210', 'OR000701', 'OP2612001', 'H000111', '2026-12-10 09:55:00', 'XR', 'XR001', 'D001', 'Y', '104')
GO
INSERT INTO Radiology.dbo.tbULRequest (RequestNum, RefNum, IDNum, HospNum, TransDate, RevenueID, ExamID, DoctorID, SWFIN, UserID) VALUES
('UQ000031', 'US000031', '2612008', 'H000108', '2026-12-03 10:20:00', 'US', 'US001', 'D004', 'Y', '104'),
('UQ000040', 'OR000702', 'OP2612002', 'H000112', '2026-12-11 14:10:00', 'US', 'US002', 'D004', 'N', '104')
GO
INSERT INTO Radiology.dbo.tbCTRequest (RequestNum, RefNum, IDNum, HospNum, TransDate, RevenueID, ExamID, DoctorID, SWFIN, UserID) VALUES
('CQ000012', 'CT000012', '2612006', 'H000106', '2026-12-07 12:00:00', 'CT', 'CT001', 'D003', 'Y', '104')
GO
-- OB000015 was given to two visits: the later one is the clash the reference repair finds.
INSERT INTO Radiology.dbo.tbOBULRequest (RequestNum, RefNum, IDNum, HospNum, TransDate, RevenueID, ExamID, DoctorID, SWFIN, UserID) VALUES
('OQ000014', 'OB000014', 'OP2612002', 'H000112', '2026-11-12 10:00:00', 'US', 'US002', 'D004', 'Y', '104'),
('OQ000015', 'OB000015', 'OP2612002', 'H000112', '2026-12-11 14:05:00', 'US', 'US002', 'D004', 'N', '104'),
('OQ000016', 'OB000015', '2612005', 'H000105', '2026-12-11 21:30:00', 'US', 'US002', 'D004', 'N', '104')
GO
INSERT INTO Radiology.dbo.tbXRResult (RequestNum, IDNum, ResultDate, Findings, Impression, RadiologistID) VALUES
('XQ000201', '2612001', '2026-12-09 11:00:00', 'Patchy opacities in the right lower lung field.', 'Pneumonia, right lower lobe.', 'D006')
GO
