-- Inventory: item master and the stock card (every stock movement charged to a patient).

CREATE TABLE Inventory.dbo.tbInvMaster (
    ItemID varchar(20) NOT NULL PRIMARY KEY,
    ItemDesc varchar(100) NULL,
    Unit varchar(10) NULL,
    UnitPrice money NULL,
    OnHand decimal(18,2) NULL,
    RevenueID varchar(5) NULL
)
GO
-- SummaryCode PI: issued to the patient; PC: returned by the patient (a credit).
CREATE TABLE Inventory.dbo.tbInvStockCard (
    SequenceNumber bigint IDENTITY (1, 1) NOT NULL,
    TransDate datetime NULL,
    IDnum varchar(20) NULL,
    HospNum varchar(20) NULL,
    ItemID varchar(20) NULL,
    SummaryCode varchar(5) NULL,
    RevenueID varchar(5) NULL,
    RefNum varchar(30) NULL,
    Quantity decimal(18,2) NULL,
    UnitCost money NULL,
    Amount money NULL,
    UserID varchar(20) NULL
)
GO
CREATE NONCLUSTERED INDEX [tbInvStockCard_bySequenceNumber] ON Inventory.dbo.tbInvStockCard ([SequenceNumber] ASC)
GO
CREATE NONCLUSTERED INDEX [tbInvStockCard_byIDnum] ON Inventory.dbo.tbInvStockCard ([IDnum] ASC)
GO
