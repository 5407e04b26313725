#pragma once

#include <QStringList>
#include <QTextStream>

// Registers the headless commands of this folder (bill-pass, room-charge) with the command line.
void registerBillingCommands();

namespace billing {
// bill-pass [--idnum ID] [--until-idle] [--watch]: bill-totals passes on the shared connection.
int runBillPassCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// room-charge [--test-mode --start-date mm/dd/yyyy] [--copy-table] [--watch]: room-charge passes.
int runRoomChargeCommand(const QStringList &args, QTextStream &out, QTextStream &err);
}
