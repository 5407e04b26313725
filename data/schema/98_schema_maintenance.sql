-- What the schema-maintenance jobs of the database-update window find on a site that has
-- been running for a while: image rows enough that their copy into Patient_Files takes
-- several timer ticks (2000 rows of each table a tick), and history rows that "Re-Create
-- History Tables" would drop. The other tables those jobs touch (demographics, the
-- history copies, occupations and civil status, the radiology revenue list and the
-- examination code tables) come from the earlier scripts.

-- Scanned pages of the twelve patients: 4 497 more images (4 500 in all), 1 198 more
-- documents (1 200) and 598 more database pictures (600).
INSERT INTO Patient_DATA.dbo.tbPatientImage (IDNum, HospNum, ImageDate, Description)
SELECT CAST(2612001 + n % 12 AS varchar(10)), 'H000' + CAST(101 + n % 12 AS varchar(3)),
       '2026-11-15 08:00:00', 'Scanned chart page ' + CAST(n + 1 AS varchar(10))
FROM (SELECT d1.d + 10 * d2.d + 100 * d3.d + 1000 * d4.d AS n
      FROM (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
            UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) AS d1
      CROSS JOIN (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
            UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) AS d2
      CROSS JOIN (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
            UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) AS d3
      CROSS JOIN (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) AS d4) AS numbers
WHERE n < 4497
ORDER BY n
GO
INSERT INTO Patient_DATA.dbo.tbPatientDocs (IDNum, HospNum, DocDate, DocType, FileName)
SELECT IDNum, HospNum, ImageDate, 'Chart', 'chart_' + CAST(ID AS varchar(10)) + '.pdf'
FROM Patient_DATA.dbo.tbPatientImage
WHERE ID > 3 AND ID <= 1201
ORDER BY ID
GO
INSERT INTO Patient_DATA.dbo.tbDBImage (IDKEY, TableName, FieldName)
SELECT HospNum + '-' + CAST(ID AS varchar(10)), 'tbMaster', 'Signature'
FROM Patient_DATA.dbo.tbPatientImage
WHERE ID > 3 AND ID <= 601
ORDER BY ID
GO
-- Earlier versions of two patient masters, as the registration module keeps them.
INSERT INTO Patient_DATA.dbo.tbhisMaster (HospNum, OLD_HOSPNUM, LastName, FirstName, MiddleName, Sex, BirthDate, CivilStatusID, Occupation)
SELECT HospNum, OLD_HOSPNUM, LastName, FirstName, MiddleName, Sex, BirthDate, CivilStatusID, Occupation
FROM Patient_DATA.dbo.tbMaster
WHERE HospNum IN ('H000101', 'H000106')
GO
