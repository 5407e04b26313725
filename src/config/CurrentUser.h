#pragma once

#include "config/NorvixClasses.h"
#include "config/ObjectFactory.h"
#include "config/SignIn.h"

#include <QString>
#include <functional>
#include <memory>

namespace db { class Connection; }

// The system's current-user component: the signed-in user and a few services that the
// system's client programs share. Created by its identifier through createObject().
class clsCurrentUser : public AutomationObject {
public:
    static inline const QString ProgId = QStringLiteral("Norvix_User.clsCurrentUser");

    // Mode "E" enciphers `text` into one line without commas; mode "D" gives the text of such
    // a line back. Any other mode, or a line that was altered or not made by this program,
    // throws ConfigError.
    QString Crypt(const QString &mode, const QString &text) const;

    // Write-only properties.
    void setPasswordDeptCode(const QString &code) { m_deptCode = code; }
    void setexepath(const QString &folder) { m_exePath = folder; }
    void setSQLConnection(db::Connection *connection) { m_sqlConnection = connection; }

    // Signs a user in: asks the operator through the installed SignInPrompt and checks the
    // user name (EmployeeID) and password against Password..tbPasswordMaster. Three wrong
    // tries, a cancel or a missing database end it without a sign-in.
    void ShowMain();
    bool Connected() const { return m_connected; }
    QString employeeId() const { return m_employeeId; }

    // The radiology revenue list, on the same connection as the sign-in.
    std::shared_ptr<clsNorvixClasses> NORVIXClasses();

    // Brings a program's files up to date. The program-update machinery registers the
    // handler; without one the operator is told that updates are not available here.
    using UpdatesHandler = std::function<void(const QString &programFolder, const QString &installSubfolder,
                                              const QString &exeName, bool restart)>;
    static void setUpdatesHandler(UpdatesHandler handler);
    void GetUpdates(const QString &programFolder, const QString &installSubfolder, const QString &exeName,
                    bool restart);

private:
    // The connection set through SQLConnection, else the shared one (opened when needed);
    // nullptr when there is no database.
    db::Connection *database();
    bool checkPassword(db::Connection &c, const SignInCredentials &who);

    QString m_deptCode;
    QString m_exePath;
    db::Connection *m_sqlConnection = nullptr;
    bool m_connected = false;
    QString m_employeeId;
};
