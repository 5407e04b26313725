 USE INVENTORY
 GO
 DECLARE @indexName VARCHAR(128)
 DECLARE @tableName VARCHAR(128)

 DECLARE [indexes] CURSOR FOR
 SELECT [sysindexes].[name] AS [Index], [sysobjects].[name] AS [Table]
 FROM [sysindexes]
 INNER JOIN [sysobjects] ON [sysindexes].[id] = [sysobjects].[id]
 WHERE [sysindexes].[name] IS NOT NULL
 AND [sysobjects].[type] = 'U'
 AND [sysobjects].[name] IN ('tbInvStockCard')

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

