/*
 * Implements the current-user component: the cipher modes, sign-in against the password table, the
 * revenue-list factory and the update hook. Sign-in uses the prompt installed through
 * setSignInPrompt and the connection from database(). That connection is one set through
 * setSQLConnection if there is one, otherwise the shared connection, opened when needed. One
 * static updates handler serves every instance.
 */
#include "config/CurrentUser.h"

#include "config/ConfigError.h"
#include "config/Crypt.h"
#include "config/SharedConnection.h"
#include "config/SignIn.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"

namespace {

SignInPrompt *installedPrompt = nullptr;

// A function-local static, built on first use, so a handler can be registered before any instance
// exists.
clsCurrentUser::UpdatesHandler &updatesHandler()
{
    static clsCurrentUser::UpdatesHandler handler;
    return handler;
}

QString quoted(const QString &s)
{
    // Doubles each single quote for a SQL string literal: O'Neil becomes 'O''Neil'.
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString trimRight(QString s)
{
    // Only trailing blanks are removed, matching the padding of char columns; tabs and leading
    // blanks stay.
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

constexpr int MaxTries = 3;

} // namespace

void setSignInPrompt(SignInPrompt *prompt) { installedPrompt = prompt; }
SignInPrompt *signInPrompt() { return installedPrompt; }

QString clsCurrentUser::Crypt(const QString &mode, const QString &text) const
{
    // Modes match case-insensitively, so "e" and "d" work too.
    if (mode.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0)
        return cipher::encipher(text);
    if (mode.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
        return cipher::decipher(text);
    throw ConfigError(QStringLiteral("Crypt: unknown mode \"%1\" (use \"E\" or \"D\").").arg(mode));
}

db::Connection *clsCurrentUser::database()
{
    if (m_sqlConnection)
        return m_sqlConnection;
    OpenDB();
    // After OpenDB the shared connection is used only if it actually connected.
    return shared::isConnected() ? &shared::connection() : nullptr;
}

bool clsCurrentUser::checkPassword(db::Connection &c, const SignInCredentials &who)
{
    // Char columns come back padded with blanks; the typed text is compared as it stands.
    db::Recordset rs = c.openRecordset(
        QStringLiteral("SELECT EmployeeID, Password FROM Password..tbPasswordMaster WHERE EmployeeID = ")
        + quoted(who.userName.trimmed()));
    for (; !rs.eof(); rs.moveNext()) {
        // The first row whose trimmed password matches wins, and its EmployeeID, without padding,
        // becomes the signed-in user.
        if (trimRight(rs.field(QStringLiteral("Password")).toString()) == who.password) {
            m_employeeId = trimRight(rs.field(QStringLiteral("EmployeeID")).toString());
            return true;
        }
    }
    return false;
}

void clsCurrentUser::ShowMain()
{
    // State is reset first, so every early return leaves the user signed out.
    m_connected = false;
    m_employeeId.clear();
    SignInPrompt *prompt = signInPrompt();
    if (!prompt) {
        platform::dialogs().message(QStringLiteral("Sign-in is not available without the console window."));
        return;
    }
    db::Connection *c = database();
    if (!c) {
        platform::dialogs().message(QStringLiteral("Sign-in needs the database, which is not connected."));
        return;
    }
    QString problem;
    for (int attempt = 0; attempt < MaxTries; ++attempt) {
        // problem is empty on the first ask and then carries the last failure to the prompt; a
        // cancel ends sign-in.
        const std::optional<SignInCredentials> who = prompt->askCredentials(problem);
        if (!who)
            return;
        try {
            if (checkPassword(*c, *who)) {
                m_connected = true;
                return;
            }
            problem = QStringLiteral("Wrong user name or password.");
        } catch (const db::DbError &e) {
            platform::dialogs().message(e.description());
            return;
        }
    }
    platform::dialogs().message(QStringLiteral("Sign-in failed."));
}

std::shared_ptr<clsNorvixClasses> clsCurrentUser::NORVIXClasses()
{
    db::Connection *c = database();
    if (!c)
        throw ConfigError(QStringLiteral("NORVIXClasses needs the database, which is not connected."));
    return std::make_shared<clsNorvixClasses>(c);
}

void clsCurrentUser::setUpdatesHandler(UpdatesHandler handler)
{
    updatesHandler() = std::move(handler);
}

void clsCurrentUser::GetUpdates(const QString &programFolder, const QString &installSubfolder, const QString &exeName,
                                bool restart)
{
    if (!updatesHandler()) {
        platform::dialogs().message(QStringLiteral("Program updates through the current-user component are not available in this installation."));
        return;
    }
    updatesHandler()(programFolder, installSubfolder, exeName, restart);
}
