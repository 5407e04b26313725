#pragma once

#include <QString>
#include <QStringList>

// The library of create-index and drop-list scripts that the operator copies from the
// schema-maintenance tab and runs by hand: shipped as text files in <data>/indexscripts,
// never executed by the program.
namespace indexscripts {

// The categories in grid order: "Inventory - Drop Indexes", "Inventory",
// "Billing - Drop Indexes", "Billing", "Station", "Others".
QStringList categories();

// The lines of the instructions shown when the tab opens.
QStringList instructions(const QString &folder = QString());

// The lines of category `row`'s script; none for "Others" or a row outside the list.
// A shipped file that cannot be read throws ConfigError naming it.
QStringList scriptLines(int row, const QString &folder = QString());

// <data>/indexscripts.
QString defaultFolder();

} // namespace indexscripts
