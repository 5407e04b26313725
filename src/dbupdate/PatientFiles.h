#pragma once

#include <QString>

class SchemaStatements;

// The separate image database Patient_Files and the copy of the image rows into it.

// Creates Patient_Files with its file in `folder` (checked first: it must be an existing
// folder), the empty copies of the three image tables and their indexes; ends with the
// message "Done. Copy the records next. " when every statement succeeded, otherwise with how
// many failed. False when the folder was refused (nothing ran).
bool CreatePatientFiles(SchemaStatements &s, const QString &folder);

// The copy, one step a timer tick: up to RowsPerStep rows of each unfinished table, lowest
// ID first, keeping the IDs. Where it stands is read from the row counts each time, so a
// copy that was stopped (or a new window) goes on where the tables stand.
class PatientFilesCopy {
public:
    static constexpr int RowsPerStep = 2000;
    static constexpr int TableCount = 3;
    static const char *const Tables[TableCount];   // tbPatientImage, tbPatientDocs, tbDBImage

    explicit PatientFilesCopy(SchemaStatements &s) : m_s(s) {}

    // CopyPatientFilesStep: true once all three tables are complete.
    bool step();
    bool complete(int table) const { return m_complete[table]; }
    bool allComplete() const;

    // CopyPatientFilesBatch: true when the target already holds as many rows as the source.
    bool copyBatch(const QString &dbName, const QString &table);

private:
    qint64 count(const QString &database, const QString &table);

    SchemaStatements &m_s;
    bool m_complete[TableCount] = {};
};

// "##.#": one decimal, no leading zero, the point kept ("44.4", "100.", ".5").
QString formatPercent(double percent);
