#pragma once

#include <QString>
#include <QVariant>

// A flat file of "name = value" lines in a single-byte code page. There are no sections:
// heading lines are skipped like comments, and when a name occurs more than once the first
// occurrence wins. Every call opens and closes the file; file errors reach the caller as
// ConfigError.
class clsINI {
public:
    // Write-only property: the full path of the file, set before any other call.
    void setFileLoc(const QString &path) { m_fileLoc = path; }

    // True when the file exists; otherwise creates it empty (ResetINI) and returns false.
    bool CheckINI();

    // VarValue becomes the integer 0, then the trimmed value (as text) of the first line whose
    // trimmed name equals VarName regardless of case. A missing file is an error.
    void ReadINI(const QString &VarName, QVariant &VarValue);

    // Creates the file empty, replacing any existing one.
    void ResetINI();

    // Appends the line VarName & " = " & Value; never replaces an earlier line for the name.
    void WriteINI(const QString &VarName, const QString &Value);

private:
    QString m_fileLoc;
};
