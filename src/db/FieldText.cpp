/*
 * Turns one field value into the text the windows show, with a fixed date-time format.
 */
#include "db/FieldText.h"

#include <QDateTime>

namespace db {

QString fieldText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

} // namespace db
