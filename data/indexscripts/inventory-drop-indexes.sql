 USE INVENTORY
 GO
 DECLARE @indexName VARCHAR(128)
 DECLARE @tableName VARCHAR(128)

 DECLARE [indexes] CURSOR FOR
 SELECT [i].[name] AS [Index], [o].[name] AS [Table]
 FROM [sys].[indexes] AS [i]
 INNER JOIN [sys].[objects] AS [o] ON [i].[object_id] = [o].[object_id]
 WHERE [i].[name] IS NOT NULL
 AND [o].[type] = 'U'
 AND [o].[name] IN ('tbInvStockCard')
 AND INDEXPROPERTY([i].[object_id], [i].[name], 'IsStatistics') = 0
 AND INDEXPROPERTY([i].[object_id], [i].[name], 'IsHypothetical') = 0
 AND [i].[is_primary_key] = 0
 AND [i].[is_unique_constraint] = 0

 OPEN [indexes]
 FETCH NEXT FROM [indexes] INTO @indexName, @tableName
 WHILE @@FETCH_STATUS = 0
 BEGIN
 -- EXEC ('DROP INDEX ' + QUOTENAME(@indexName) + ' ON ' + QUOTENAME(@tableName))
 PRINT 'DROP INDEX ' + QUOTENAME(@indexName) + ' ON ' + QUOTENAME(@tableName)
 FETCH NEXT FROM [indexes] INTO @indexName, @tableName
 END

 CLOSE [indexes]
 DEALLOCATE [indexes]

