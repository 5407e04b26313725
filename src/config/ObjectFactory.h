#pragma once

#include "config/ConfigError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The program creates the system's components by their identifiers, as it did through COM.
// Components register a maker under their identifier; creating an unknown identifier fails
// with a ConfigError in the words of a failed creation.
class AutomationObject {
public:
    virtual ~AutomationObject() = default;
};

using ObjectMaker = std::function<std::shared_ptr<AutomationObject>()>;

void registerObject(const QString &progId, ObjectMaker maker);
QStringList registeredObjects();

std::shared_ptr<AutomationObject> createObject(const QString &progId);

// createObject and a check that the object is of the expected class.
template <class T>
std::shared_ptr<T> createObjectAs(const QString &progId)
{
    auto object = std::dynamic_pointer_cast<T>(createObject(progId));
    if (!object)
        throw ConfigError(QStringLiteral("Object \"%1\" is not of the expected kind.").arg(progId));
    return object;
}
