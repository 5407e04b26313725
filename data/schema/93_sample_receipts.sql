-- Sample rows: cashier receipts, assessments and the outpatient daily bill.
-- Two outpatient receipts were cancelled after the departments had started on them:
-- OR000701 paid a laboratory item (one request still waiting, one resulted), a pharmacy
-- item and an X-ray item (finished); OR000702 paid an ultrasound not yet finished.

INSERT INTO Billing.dbo.tbCashORMaster (ORNumber, IDNum, HospNum, PatientName, TransDate, RevenueID, Amount, PaymentFor, Particulars, Status, CancelDate, CancelledBy, EncoderID, UserID, Host_Name) VALUES
('OR000290', '2612009', 'H000109', 'Ilagan, Benito S.', '2026-11-24 10:30:00', 'PY', 10400, NULL, 'Final payment', 'P', NULL, NULL, '101', '101', 'CASHIER-01'),
('OR000296', '2612007', 'H000107', 'Galvez, Ramon O.', '2026-12-04 18:20:00', 'PY', 4620, NULL, 'Final payment', 'P', NULL, NULL, '101', '101', 'CASHIER-01'),
('OR000299', '2612008', 'H000108', 'Herrera, Luisa P.', '2026-12-05 15:30:00', 'PY', 3400, NULL, 'Final payment', 'P', NULL, NULL, '101', '101', 'CASHIER-01'),
('OR000300', '2612006', 'H000106', 'Fajardo, Nestor A.', '2026-12-08 10:00:00', 'DP', 10000, NULL, 'Deposit', 'P', NULL, NULL, '101', '101', 'CASHIER-01'),
('OR000301', '2612001', 'H000101', 'Alvarez, Tomas R.', '2026-12-09 10:00:00', 'DP', 3000, NULL, 'Deposit', 'P', NULL, NULL, '101', '101', 'CASHIER-01'),
('OR000701', 'OP2612001', 'H000111', 'Katigbak, Miguel R.', '2026-12-10 09:45:00', 'LB', 842, 'LB000130;PH000131;XR000132', 'Laboratory, medicines and X-ray', 'C', '2026-12-10 10:05:00', '102', '101', '101', 'CASHIER-01'),
('OR000702', 'OP2612002', 'H000112', 'Lualhati, Rosa M.', '2026-12-11 14:00:00', 'US', 1200, 'US000033', 'Pelvic ultrasound', 'C', '2026-12-11 16:30:00', '8', '101', '101', 'CASHIER-01'),
('OR000703', 'OP2612002', 'H000112', 'Lualhati, Rosa M.', '2026-12-11 16:40:00', 'US', 1200, 'US000034', 'Pelvic ultrasound', 'P', NULL, NULL, '101', '101', 'CASHIER-01')
GO
INSERT INTO Billing.dbo.tbCashAssessment (AssessNum, ORNumber, RefNum, IDNum, RevenueID, Amount, TransDate) VALUES
('AS000901', 'OR000701', 'LB000130', 'OP2612001', 'LB', 370, '2026-12-10 09:40:00'),
('AS000902', 'OR000701', 'PH000131', 'OP2612001', 'PH', 22, '2026-12-10 09:40:00'),
('AS000903', 'OR000701', 'XR000132', 'OP2612001', 'XR', 450, '2026-12-10 09:40:00'),
('AS000910', 'OR000702', 'US000033', 'OP2612002', 'US', 1200, '2026-12-11 13:55:00'),
('AS000911', 'OR000703', 'US000034', 'OP2612002', 'US', 1200, '2026-12-11 16:35:00')
GO
INSERT INTO Billing.dbo.tbBillOPDailyOut (IDNum, HospNum, TransDate, RevenueID, ItemID, RefNum, DrCr, Quantity, Amount, UserID) VALUES
('OP2612001', 'H000111', '2026-12-10 09:40:00', 'LB', 'LB001', 'LB000130', 'D', 1, 250, '101'),
('OP2612001', 'H000111', '2026-12-10 09:40:00', 'LB', 'LB002', 'LB000130', 'D', 1, 120, '101'),
('OP2612001', 'H000111', '2026-12-10 09:40:00', 'PH', 'MED0002', 'PH000131', 'D', 1, 22, '101'),
('OP2612001', 'H000111', '2026-12-10 09:40:00', 'XR', 'XR001', 'XR000132', 'D', 1, 450, '101'),
('OP2612002', 'H000112', '2026-12-11 13:55:00', 'US', 'US002', 'US000033', 'D', 1, 1200, '101'),
('OP2612002', 'H000112', '2026-12-11 16:35:00', 'US', 'US002', 'US000034', 'D', 1, 1200, '101')
GO
