-- Laboratory requests. RequestStatus W: waiting (not yet done); R: resulted.
CREATE TABLE Laboratory.dbo.tbLabMaster (
    RequestNum varchar(20) NULL,
    RefNum varchar(30) NULL,
    IDNum varchar(20) NULL,
    HospNum varchar(20) NULL,
    TransDate datetime NULL,
    RevenueID varchar(5) NULL,
    ExamID varchar(10) NULL,
    RequestStatus varchar(1) NULL,
    ResultDate datetime NULL
)
GO
-- Queue numbers given to patients waiting at the laboratory; a nightly job empties it.
CREATE TABLE Laboratory.dbo.tbLabPatientQueueNo (
    QueueNo int NULL,
    HospNum varchar(20) NULL,
    IDNum varchar(20) NULL,
    QueueDate datetime NULL
)
GO
