/*
 * Keeps one process-wide table from lower-cased component identifiers to makers. Registering adds
 * or replaces an entry, and creating runs the maker it finds.
 */
#include "config/ObjectFactory.h"

#include "config/ConfigError.h"
#include "config/CurrentUser.h"

#include <QHash>

namespace {

QHash<QString, ObjectMaker> &makers()
{
    // Identifiers compare without regard to case, as the system's registry did.
    static QHash<QString, ObjectMaker> table{
        {clsCurrentUser::ProgId.toLower(), [] { return std::make_shared<clsCurrentUser>(); }},
    };
    return table;
}

} // namespace

void registerObject(const QString &progId, ObjectMaker maker)
{
    makers().insert(progId.toLower(), std::move(maker));
}

QStringList registeredObjects()
{
    // The identifiers come back lower-cased, not as they were registered.
    return makers().keys();
}

std::shared_ptr<AutomationObject> createObject(const QString &progId)
{
    const auto it = makers().constFind(progId.toLower());
    if (it == makers().constEnd())
        throw ConfigError(QStringLiteral("Cannot create object \"%1\": no such component is installed.").arg(progId));
    auto object = (*it)();
    if (!object)
        throw ConfigError(QStringLiteral("Cannot create object \"%1\".").arg(progId));
    return object;
}
