#pragma once

#include <QString>

namespace platform {

// A money amount as the grids, printed reports and exports show it: two decimals, no
// thousands separator, so that a spreadsheet still reads it as a number ("1234.50",
// "-75.00"). Text that is not a number is returned as it is, so nothing a cell holds is lost.
QString amountText(const QString &value);

} // namespace platform
