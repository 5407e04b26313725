#pragma once

#include "config/ObjectFactory.h"

#include <QString>
#include <memory>

class QAbstractItemModel;
class clsCurrentUser;

// The system's reporting component: prints a grid as a report through reportOutput().
class clsnorvix : public AutomationObject {
public:
    static inline const QString ProgId = QStringLiteral("NORVIXClasses.clsnorvix");

    void SetNorvixUser(std::shared_ptr<clsCurrentUser> user) { m_user = std::move(user); }
    std::shared_ptr<clsCurrentUser> norvixUser() const { return m_user; }

    // Prints `grid` titled `title`, with `subtitle` (a date range) under it. Returns false
    // when nothing was printed: *error says why, empty when the operator cancelled.
    bool PrintGrid(const QAbstractItemModel &grid, const QString &title, const QString &subtitle = {},
                   QString *error = nullptr);

private:
    std::shared_ptr<clsCurrentUser> m_user;
};

// Makes the reporting component known to createObject under its identifier, unless
// something is registered there already.
void registerReportComponent();

// The reporting component of this run: makes a current-user component on the shared
// connection, and on the first successful call the reporting component that keeps it. A
// component that cannot be made is reported in a message box ("Current user needed for DB
// connection." or "Register NORVIXClasses.dll. " followed by the error); then nullptr.
std::shared_ptr<clsnorvix> EnsureReportObject();
// Forgets the component, so the next EnsureReportObject makes it again.
void resetReportObjectForTests();
