#pragma once

#include <QString>
#include <QVariant>

namespace db {

// A field as the windows show it: NULL as nothing, a date-time as "yyyy-MM-dd hh:mm:ss",
// anything else as its own text.
QString fieldText(const QVariant &value);

} // namespace db
