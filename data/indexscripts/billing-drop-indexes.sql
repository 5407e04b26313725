 USE BILLING
 GO
 DECLARE @indexName VARCHAR(128)
 DECLARE @tableName VARCHAR(128)

 DECLARE [indexes] CURSOR FOR
 SELECT [sysindexes].[name] AS [Index], [sysobjects].[name] AS [Table]
 FROM [sysindexes]
 INNER JOIN [sysobjects] ON [sysindexes].[id] = [sysobjects].[id]
 WHERE [sysindexes].[name] IS NOT NULL
 AND [sysobjects].[type] = 'U'
 AND [sysobjects].[name] IN ('tbBillOPDailyOut', 'tbBillDailyBill', 'tbCashAssessment', 'tbBilledMaster', 'tbBillSeniorDiscount', 'tbCashDumpOR', 'tbCashLumpSum', 'tbCashORMaster', 'tbPARSInvoiceMaster', 'tbParsLedger', 'tbParsMaster', 'tbParsMultipleCompany', 'tmpSOA', 'tbCashCommunication', 'tbCashChargeSlips')
 AND [sysindexes].[name] NOT LIKE '%stat%'
 AND [sysindexes].[name] NOT LIKE '%sys%'
 AND [sysindexes].[name] NOT LIKE '%hind%'

 OPEN [indexes]
 FETCH NEXT FROM [indexes] INTO @indexName, @tableName
 WHILE @@FETCH_STATUS = 0
 BEGIN
 -- EXEC ('DROP INDEX [' + @indexName + '] ON [' + @tableName + ']')
 PRINT 'DROP INDEX [' + @indexName + '] ON [' + @tableName + ']'
 FETCH NEXT FROM [indexes] INTO @indexName, @tableName
 END

 CLOSE [indexes]
 DEALLOCATE [indexes]

