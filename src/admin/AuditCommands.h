#pragma once

#include <QStringList>
#include <QTextStream>

// report cancelled-trans [--start mm/dd/yyyy] [--end mm/dd/yyyy] [--pdf FILE | --csv FILE]
// report recent-logins [--csv FILE]
// The audit reports of the admin window, on the shared connection: tab-separated text on
// stdout, or a CSV file, or (cancelled transactions) the printed report as a PDF file.
int runReportCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// Registers "report" with the command line; it runs with a (window-less) GUI application,
// which the PDF's fonts need.
void registerAuditCommands();
