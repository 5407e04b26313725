-- Patient demographics, admissions and the site record.

-- The site record: name, access-rights password, payroll link, schema version and the
-- two feed watermarks of the running bill-totals updater (HospitalID 1 is the site).
CREATE TABLE Patient_DATA.dbo.tbHospitalInfo (
    HospitalID int NOT NULL PRIMARY KEY,
    Company varchar(100) NULL,
    Address varchar(200) NULL,
    TelNum varchar(50) NULL,
    OPDPassword varchar(20) NULL,
    PayrollDB varchar(50) NULL,
    dbversion int NULL,
    Last_tbBillDailyBill_SequenceNum bigint NULL,
    Last_tbInvStockCard_SequenceNum bigint NULL
)
GO
-- Patient master: one row per hospital number. Occupation starts narrow; the
-- demographics upgrade widens it.
CREATE TABLE Patient_DATA.dbo.tbMaster (
    HospNum varchar(20) NOT NULL PRIMARY KEY,
    OLD_HOSPNUM varchar(20) NULL,
    LastName varchar(50) NULL,
    FirstName varchar(50) NULL,
    MiddleName varchar(50) NULL,
    Sex varchar(1) NULL,
    BirthDate datetime NULL,
    CivilStatusID int NULL,
    Occupation varchar(100) NULL,
    Nationality varchar(30) NULL,
    HouseStreet varchar(100) NULL,
    Barangay varchar(50) NULL,
    CityMunicipality varchar(50) NULL,
    Province varchar(50) NULL,
    ZipCode varchar(4) NULL,
    TelNum varchar(50) NULL,
    CellNum varchar(20) NULL,
    DateCreated datetime NULL
)
GO
-- Family, employer and contact details of the patient master. The employment and
-- cell-number columns of the parents and the contact are added by the demographics upgrade.
CREATE TABLE Patient_DATA.dbo.tbMaster2 (
    HospNum varchar(20) NOT NULL PRIMARY KEY,
    OLD_HOSPNUM varchar(20) NULL,
    SpouseName varchar(100) NULL,
    SpouseAddress varchar(200) NULL,
    SpouseEmpAddress varchar(200) NULL,
    SpouseEmail varchar(30) NULL,
    FatherName varchar(100) NULL,
    FatherAddress varchar(200) NULL,
    MotherName varchar(100) NULL,
    MotherAddress varchar(200) NULL,
    EmployerName varchar(100) NULL,
    EmployerAddress varchar(200) NULL,
    ContactName varchar(100) NULL,
    ContactAddress varchar(200) NULL,
    ContactRelation varchar(30) NULL,
    Education varchar(100) NULL
)
GO
-- Admissions. RoomChargeDate is the time up to which the room has been charged
-- (NULL: never); [Room-In] selects the room-in rate and must hold a truth value.
CREATE TABLE Patient_DATA.dbo.tbPatient (
    IDNum varchar(20) NOT NULL PRIMARY KEY,
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    AdmDate datetime NULL,
    DcrDate datetime NULL,
    BillingDate datetime NULL,
    RoomID varchar(10) NULL,
    [Room-In] bit NOT NULL DEFAULT (0),
    RoomChargeDate datetime NULL,
    AdmittingDiagnosis varchar(200) NULL,
    DoctorID varchar(10) NULL,
    ReferredFrom varchar(100) NULL,
    UserID varchar(20) NULL
)
GO
-- Running bill totals, credit line and department flags of each admission.
CREATE TABLE Patient_DATA.dbo.tbPatient2 (
    IDNum varchar(20) NOT NULL PRIMARY KEY,
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    CreditLine money NULL,
    withpromisorynote int NULL,
    BILL_Hospital money NULL,
    BILL_Pharma money NULL,
    BILL_Doctor money NULL,
    BILL_Credit money NULL,
    BILL_DoctorPHIC money NULL,
    BILL_DoctorSeniorDisc money NULL,
    BILL_DoctorOther money NULL,
    BILL_DoctorPayment money NULL,
    BILL_Discount money NULL,
    OkeyLab bit NULL, OkeyRTS bit NULL, OkeyXray bit NULL, OkeyUltra bit NULL,
    OkeyCT bit NULL, OkeyPT bit NULL, OkeyNU bit NULL, OkeyAU bit NULL,
    OkeyHS bit NULL, OkeyPH bit NULL, OkeyCS bit NULL, OkeyEndo bit NULL,
    OkeyNursery bit NULL, OkeyICU bit NULL, OkeyDiet bit NULL, OkeyER bit NULL,
    OkeyDR bit NULL, OkeyDI bit NULL, OkeyNICU bit NULL, OkeyOL bit NULL,
    OkeyMammo bit NULL, OkeyECG bit NULL, OkeyChemo bit NULL, OkeyLinac bit NULL,
    OkeyBrachy bit NULL, Okey3D bit NULL, OkeyCVU bit NULL, OkeyPICU bit NULL,
    OkeyMRI bit NULL, OkeyOR bit NULL, OkeyMinorOR bit NULL, OkeyRadiation bit NULL,
    OkeyLR bit NULL, OkeyNS bit NULL, OkeyOB bit NULL,
    CreditLimitReached int NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbOutPatient (
    IDNum varchar(20) NOT NULL PRIMARY KEY,
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    AdmDate datetime NULL,
    DcrDate datetime NULL,
    Complaint varchar(200) NULL,
    DoctorID varchar(10) NULL,
    UserID varchar(20) NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbPatientDiagnosis (
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    DiagnosisDate datetime NULL,
    DiagnosisCode varchar(10) NULL,
    Diagnosis varchar(250) NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbPatientGuarantor (
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    GuarantorName varchar(50) NULL,
    GuarantorAddress varchar(200) NULL,
    GuarantorTelNum varchar(50) NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbPatientHistory (
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    HistoryDate datetime NULL,
    History varchar(2000) NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbMasterAllergies (
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    Allergy varchar(100) NULL,
    Reaction varchar(100) NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbPatientInformant (
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    InformantName varchar(100) NULL,
    InformantRelation varchar(30) NULL,
    InformantAddress varchar(200) NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbOutPatientHistory (
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    OLD_HOSPNUM varchar(20) NULL,
    VisitDate datetime NULL,
    Notes varchar(2000) NULL
)
GO
-- Scanned images and documents, still kept here until they are moved to Patient_Files.
CREATE TABLE Patient_DATA.dbo.tbPatientImage (
    ID bigint IDENTITY (1, 1) NOT NULL,
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    ImageDate datetime NULL,
    Description varchar(100) NULL,
    Picture image NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbPatientDocs (
    ID bigint IDENTITY (1, 1) NOT NULL,
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    DocDate datetime NULL,
    DocType varchar(30) NULL,
    FileName varchar(200) NULL,
    Document image NULL
)
GO
CREATE TABLE Patient_DATA.dbo.tbDBImage (
    ID bigint IDENTITY (1, 1) NOT NULL,
    IDKEY varchar(30) NULL,
    TableName varchar(50) NULL,
    FieldName varchar(50) NULL,
    Picture image NULL
)
GO
CREATE NONCLUSTERED INDEX [tbPatient_byHospNum] ON Patient_DATA.dbo.tbPatient ([HospNum] ASC)
GO
CREATE NONCLUSTERED INDEX [tbPatient_byAdmDate] ON Patient_DATA.dbo.tbPatient ([AdmDate] ASC)
GO
