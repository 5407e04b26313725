-- Sample rows: reference numbers given to more than one admission, for the reference repair.
-- The nurse log book gave XR000150 to three admissions (the second and third clash); the
-- communication file gave LB000140 to two, and PH000150 to two after the receipt number
-- OR000705, which the repair passes over; the outpatient daily bill gave US000035 to two
-- visits. The earliest transaction keeps the number in each case.

INSERT INTO Station.dbo.tbNurseLogBook (IDnum, Hospnum, StationID, TransDate, RevenueID, ItemID, Description, ReferenceNum, RefNum, Quantity, PatientType, RecordStatus, UserID) VALUES
('2612002', 'H000102', 'NS1', '2026-12-09 07:00:00', 'XR', 'XR001', 'Chest PA', 'XR000150', 'XR000150', 1, 'I', 'A', '103'),
('2612003', 'H000103', 'NS1', '2026-12-10 08:00:00', 'XR', 'XR001', 'Chest PA', 'XR000150', 'XR000150', 1, 'I', 'A', '103'),
('2612004', 'H000104', 'NS2', '2026-12-11 09:00:00', 'XR', 'XR001', 'Chest PA', 'XR000150', 'XR000150', 1, 'I', 'A', '103')
GO
INSERT INTO Station.dbo.tbNurseCommunicationFile (RequestNum, RequestDate, HospNum, IDNum, StationID, RevenueID, ItemID, ReferenceNum, RefNum, TransDate, Message, RecordStatus, UserID) VALUES
('NC000320', '2026-12-09 14:00:00', 'H000102', '2612002', 'NS1', 'LB', 'LB002', 'LB000140', 'LB000140', '2026-12-09 14:00:00', 'Urinalysis, repeat', 'A', '103'),
('NC000331', '2026-12-11 10:30:00', 'H000104', '2612004', 'NS2', 'LB', 'LB001', 'LB000140', 'LB000140', '2026-12-11 10:30:00', 'CBC', 'A', '103'),
('NC000325', '2026-12-10 12:00:00', 'H000103', '2612003', 'NS1', 'PH', 'MED0002', 'OR000705', 'OR000705', '2026-12-10 12:00:00', 'Paid at the cashier', 'A', '103'),
('NC000334', '2026-12-11 18:00:00', 'H000105', '2612005', 'NS2', 'PH', 'MED0002', 'OR000705', 'OR000705', '2026-12-11 18:00:00', 'Paid at the cashier', 'A', '103'),
('NC000335', '2026-12-11 20:00:00', 'H000105', '2612005', 'NS2', 'PH', 'MED0001', 'PH000150', 'PH000150', '2026-12-11 20:00:00', 'For the night', 'A', '103'),
('NC000340', '2026-12-12 07:00:00', 'H000106', '2612006', 'ICU', 'PH', 'MED0001', 'PH000150', 'PH000150', '2026-12-12 07:00:00', 'Morning dose', 'A', '103')
GO
INSERT INTO Billing.dbo.tbBillOPDailyOut (IDNum, HospNum, TransDate, RevenueID, ItemID, RefNum, DrCr, Quantity, Amount, UserID) VALUES
('OP2612001', 'H000111', '2026-12-10 11:00:00', 'US', 'US001', 'US000035', 'D', 1, 1100, '101'),
('OP2612002', 'H000112', '2026-12-11 15:00:00', 'US', 'US002', 'US000035', 'D', 1, 1200, '101')
GO
