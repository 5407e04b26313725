-- Sample hospital "St. Aurelia General Hospital": the databases of one site.
-- Every script of this folder runs in name order, batch by batch (batches end at a
-- line holding only GO), on a connection whose current database is master.
-- The update server's own store (Updates) and its list-view store (NRVX) live on the
-- same server here, as on a demo or single-server site.
CREATE DATABASE Patient_DATA
GO
CREATE DATABASE Billing
GO
CREATE DATABASE Station
GO
CREATE DATABASE Radiology
GO
CREATE DATABASE Laboratory
GO
CREATE DATABASE Inventory
GO
CREATE DATABASE Build_File
GO
CREATE DATABASE Password
GO
CREATE DATABASE Patient_Files
GO
CREATE DATABASE Updates
GO
CREATE DATABASE NRVX
GO
