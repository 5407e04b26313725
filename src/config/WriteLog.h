#pragma once

#include "config/LogView.h"

#include <QString>

// The line between two log entries: CR LF, 47 hyphens, CR LF.
inline const QString LogSeparator = QStringLiteral("\r\n-----------------------------------------------\r\n");

// The log text after adding `entry` to `existing`: at the end (existing, separator, entry)
// or, as most callers want, on top (entry, separator, existing). The separator is written
// even when the log is empty.
QString composeLog(const QString &existing, const QString &entry, bool appendAtEnd);

// Adds one entry to the program-wide log window and shows that window if it is hidden,
// leaving the focus where it is. With no log window available (the command line) the entry
// is printed on stdout instead.
void WriteLog(const QString &Text, bool AppendAtEnd = false);
