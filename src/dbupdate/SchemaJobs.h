#pragma once

#include <QString>

class SchemaStatements;

// The built-in maintenance jobs of the database-update window, without widgets. Each runs
// every statement of its list in order; a statement that fails is reported and the job
// goes on with the next one.

// Widens the demographics columns, adds the missing ones, the occupation table and the
// civil status codes 6 and 7; ends with the message "Done." when every statement succeeded,
// otherwise with how many failed.
void Demographics(SchemaStatements &s);

// Drops and re-creates the patient history tables (empty copies of the live tables, with
// their indexes and audit columns). Asks first, because the history rows are lost; false
// when the operator said No (nothing was changed).
bool ReCreateHistTables(SchemaStatements &s);

// Adds every line of `path` (code in characters 1 to 5, description from character 6) to
// Build_File..tbCoOccupation. False when the file cannot be read (nothing added).
bool UploadOccupationCodes(SchemaStatements &s, const QString &path);

// OccupationCodes.txt in the program's folder.
QString occupationCodesPath();
