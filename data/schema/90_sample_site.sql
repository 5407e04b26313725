-- Sample rows: the site record, code tables, users.
-- Every name in these rows is invented.

-- Watermarks at 0: the bill-totals updater applies every sample row from the start.
-- dbversion 4: the local update scripts 1 to 4 have been run.
INSERT INTO Patient_DATA.dbo.tbHospitalInfo (HospitalID, Company, Address, TelNum, OPDPassword, PayrollDB, dbversion, Last_tbBillDailyBill_SequenceNum, Last_tbInvStockCard_SequenceNum)
VALUES (1, 'St. Aurelia General Hospital', '14 Magnolia Avenue, Riverside', '(02) 555-0142', 'aurelia', 'Payroll', 4, 0, 0)
GO
-- OBS1 has no revenue code (its charges go out as RA) and no room-in rate.
INSERT INTO Build_File.dbo.tbCoRoom (RoomID, Description, StationID, RoomRate, RoomInRate, RevenueID, Beds, Status) VALUES
('W101', 'Ward 101', 'NS1', 800, 950, 'RA', 6, 'A'),
('W102', 'Ward 102', 'NS1', 800, 950, 'RA', 6, 'A'),
('P201', 'Private Room 201', 'NS2', 1500, 1800, 'RA', 1, 'A'),
('P202', 'Private Room 202', 'NS2', 1500, 1800, 'RA', 1, 'A'),
('S301', 'Suite 301', 'NS3', 3000, 3500, 'RA', 1, 'A'),
('ICU1', 'ICU Bed 1', 'ICU', 4500, 4500, 'RA', 1, 'A'),
('NUR1', 'Nursery Bassinet 1', 'NUR', 700, 700, 'RA', 1, 'A'),
('OBS1', 'Observation Bed 1', 'ER', 600, NULL, NULL, 1, 'A')
GO
INSERT INTO Build_File.dbo.tbCoOccupation (Code, Description, Status) VALUES
('00101', 'Teacher', 'A'),
('00102', 'Farmer', 'A'),
('00103', 'Nurse', 'A'),
('00104', 'Driver', 'A'),
('00105', 'Engineer', 'A'),
('00106', 'Vendor', 'A'),
('00107', 'Retired', 'A'),
('00108', 'Student', 'A')
GO
INSERT INTO Build_File.dbo.tbCoCivilStatus (CivilStatusID, CivilStatus) VALUES
(1, 'Single'),
(2, 'Married'),
(3, 'Widowed'),
(4, 'Separated'),
(5, 'Divorced'),
(6, 'Common Law'),
(7, 'Annulled')
GO
INSERT INTO Build_File.dbo.tbCoXrayExam (XrayExamID, XrayExam, XRaySectionID, RevenueID, Rate, Status) VALUES
('XR001', 'Chest PA', 'XR1', 'XR', 450, 'A'),
('XR002', 'Skull AP/Lateral', 'XR1', 'XR', 600, 'A'),
('XR003', 'Lumbosacral Spine', 'XR1', 'XR', 750, 'A')
GO
INSERT INTO Build_File.dbo.tbCoUltraExam (UltraExamID, UltraExam, UltraSectionID, RevenueID, Rate, Status) VALUES
('US001', 'Whole Abdomen', 'US1', 'US', 1800, 'A'),
('US002', 'Pelvic (OB)', 'US1', 'US', 1200, 'A')
GO
INSERT INTO Build_File.dbo.tbCoCTExam (CTExamID, CTExam, CTSectionID, RevenueID, Rate, Status) VALUES
('CT001', 'Cranial, plain', 'CT1', 'CT', 4500, 'A')
GO
INSERT INTO Build_File.dbo.tbCoNucExam (NucExamID, NucExam, NucSectionID, RevenueID, Rate, Status) VALUES
('NU001', 'Thyroid Scan', 'NU1', 'NU', 3500, 'A')
GO
INSERT INTO Build_File.dbo.tbCoLabExam (LabExamID, LabExam, LabSectionID, RevenueID, Rate, Status) VALUES
('LB001', 'Complete Blood Count', 'HEM', 'LB', 250, 'A'),
('LB002', 'Urinalysis', 'CM', 'LB', 120, 'A'),
('LB003', 'Fasting Blood Sugar', 'CHE', 'LB', 150, 'A')
GO
INSERT INTO Build_File.dbo.tbCoOtherRevenue (OtherRevenueID, OtherRevenue, SectionID, RevenueID, Rate, Status) VALUES
('OT001', 'Emergency Room Fee', 'ER', 'ER', 500, 'A'),
('OT002', 'Delivery Room Fee', 'DR', 'DR', 6000, 'A'),
('OT003', 'ECG, 12 leads', 'ECG', 'EC', 350, 'A')
GO
INSERT INTO Radiology.dbo.tbRadiologyRevenues (RevenueID, Description, ResultTable, RequestTable, Status) VALUES
('XR', 'X-Ray', 'tbXRResult', 'tbXRRequest', 'A'),
('US', 'Ultrasound', 'tbULResult', 'tbULRequest', 'A'),
('CT', 'CT Scan', 'tbCTResult', 'tbCTRequest', 'A'),
('NU', 'Nuclear Medicine', 'tbNUResult', 'tbNURequest', 'A')
GO
INSERT INTO Inventory.dbo.tbInvMaster (ItemID, ItemDesc, Unit, UnitPrice, OnHand, RevenueID) VALUES
('MED0001', 'Paracetamol 500 mg tablet', 'TAB', 5, 2000, 'PH'),
('MED0002', 'Amoxicillin 500 mg capsule', 'CAP', 12, 1500, 'PH'),
('MED0003', 'Sodium Chloride 0.9% 1 L', 'BOT', 95, 300, 'PH'),
('MED0004', 'Omeprazole 40 mg vial', 'VIAL', 320, 120, 'PH'),
('SUP0001', 'IV Set, adult', 'PC', 65, 400, 'CS'),
('SUP0002', 'Surgical Gloves, pair', 'PR', 18, 1000, 'CS'),
('SUP0003', 'Gauze Pad 4x4', 'PC', 4, 3000, 'CS')
GO
-- Employee 8 is the built-in administrator (department 20, rights A/A).
INSERT INTO Password.dbo.tbPasswordMaster (EmployeeID, LastName, FirstName, MiddleName, Password, Status) VALUES
('8', 'ADMIN', 'ADMIN', 'ADMIN', '7DA2', 'A'),
('101', 'Villacorta', 'Ines', 'Paredes', 'A1F3', 'A'),
('102', 'Sarmiento', 'Dario', 'Lopez', '9C0B', 'A'),
('103', 'Magbanua', 'Luz', 'Ferrer', '4E7D', 'A'),
('104', 'Tolentino', 'Edgar', 'Santos', 'B25E', 'A'),
('105', 'Dimaculangan', 'Pilar', 'Ortiz', 'C61A', 'A')
GO
INSERT INTO Password.dbo.tbPasswordMain (EmployeeID, DepartmentID, OriginalDepartment, Position, Right_Code1, Right_Code2) VALUES
('8', '20', '20', '', 'A', 'A'),
('101', '10', '10', 'Cashier', 'A', NULL),
('102', '12', '12', 'Billing Clerk', 'A', NULL),
('103', '05', '05', 'Staff Nurse', 'A', NULL),
('104', '07', '07', 'Medical Technologist', 'A', NULL),
('105', '15', '15', 'Pharmacist', 'A', NULL)
GO
-- The last log-in is by an employee who is no longer in the password table.
INSERT INTO Password.dbo.tbUserLogin (EmployeeID, DepartmentID, LoginDate, ComputerName) VALUES
('101', '10', '2026-12-10 07:58:00', 'CASHIER-01'),
('102', '12', '2026-12-10 08:03:00', 'BILLING-02'),
('103', '05', '2026-12-10 19:01:00', 'NS2-PC'),
('104', '07', '2026-12-11 06:12:00', 'LAB-01'),
('8', '20', '2026-12-11 08:30:00', 'ADMIN-PC'),
('101', '10', '2026-12-11 08:02:00', 'CASHIER-01'),
('103', '05', '2026-12-11 19:05:00', 'NS2-PC'),
('215', '05', '2026-12-12 07:10:00', 'NS1-PC')
GO
