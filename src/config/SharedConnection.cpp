/*
 * Holds one process-wide connection, its string, the connected and no-database flags and the
 * current-user component. LoadDBServer fills the string from DBServer.txt, OpenDB opens only when
 * that succeeded, and ReconnectDB clears the flag so OpenDB runs again. Reading or saving a stored
 * string uses a component of its own.
 */
#include "config/SharedConnection.h"

#include "config/ConfigError.h"
#include "config/CurrentUser.h"
#include "config/DBServerFile.h"
#include "config/ObjectFactory.h"
#include "config/WriteLog.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

namespace {

struct SharedState {
    std::unique_ptr<db::Connection> connection;
    QString connectionString;
    bool connected = false;
    bool noDatabase = false;
    std::shared_ptr<clsCurrentUser> currentUser;
};

SharedState &state()
{
    static SharedState s;
    return s;
}

// Closing a connection that is closed or broken is not worth reporting.
void closeQuietly()
{
    try {
        shared::connection().close();
    } catch (...) {
    }
}

} // namespace

namespace shared {

db::Connection &connection()
{
    // The connection is created on first request, so the reference is valid even before OpenDB.
    if (!state().connection)
        state().connection = std::make_unique<db::Connection>();
    return *state().connection;
}

bool isConnected() { return state().connected; }
bool noDatabase() { return state().noDatabase; }
QString connectionString() { return state().connectionString; }
std::shared_ptr<clsCurrentUser> currentUser() { return state().currentUser; }

QString defaultConnectionString()
{
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=") + DefaultServer + QStringLiteral(";uid=sa;pwd= ;database=password");
}

QString dbServerPath()
{
    return platform::programFolder() + QStringLiteral("/DBServer.txt");
}

void resetSharedStateForTests()
{
    // The connection is closed only when one exists, since closeQuietly would otherwise create one
    // just to close it.
    if (state().connection)
        closeQuietly();
    state() = SharedState{};
}

} // namespace shared

void CreateCurrentUser()
{
    state().currentUser = createObjectAs<clsCurrentUser>(clsCurrentUser::ProgId);
}

void LoadDBServer()
{
    const QString path = shared::dbServerPath();
    try {
        CreateCurrentUser();
        // The default string is set first and is what remains when reading the file fails.
        state().connectionString = shared::defaultConnectionString();
        const QString field = dbserverfile::readFirstField(path);
        // The field is passed through Crypt with mode "D", and SaveDBServer stores strings through
        // mode "E".
        state().connectionString = state().currentUser->Crypt(QStringLiteral("D"), field);
        state().noDatabase = false;
    } catch (const ConfigError &e) {
        // The message carries the file's path, and noDatabase stops OpenDB from trying to open.
        platform::dialogs().message(e.description() + u' ' + path);
        state().noDatabase = true;
    } catch (const std::exception &e) {
        platform::dialogs().message(QString::fromUtf8(e.what()) + u' ' + path);
        state().noDatabase = true;
    }
}

void OpenDB()
{
    // ReconnectDB clears this flag to force a new open.
    if (state().connected)
        return;
    closeQuietly();
    try {
        LoadDBServer();
        if (state().noDatabase) {
            platform::dialogs().message(QStringLiteral("no database specified."));
            state().connected = false;
        } else {
            shared::connection().open(state().connectionString);
            state().connected = true;
        }
    } catch (const std::exception &e) {
        // An open failure is logged rather than shown, and connected stays false so the next
        // OpenDB tries again.
        WriteLog(db::connectionFailure(state().connectionString, db::errorDescription(e)), false);
        state().noDatabase = true;
    }
}

void ReconnectDB()
{
    state().connected = false;
    closeQuietly();
    OpenDB();
}

QString StoredConnectionString(const QString &programFolder)
{
    const auto user = createObjectAs<clsCurrentUser>(clsCurrentUser::ProgId);
    return user->Crypt(QStringLiteral("D"), dbserverfile::readFirstField(programFolder + QStringLiteral("/DBServer.txt")));
}

void SaveDBServer(const QString &programFolder, const QString &plainConnectionString)
{
    // A component of its own: saving must not replace the shared one that LoadDBServer made.
    const auto user = createObjectAs<clsCurrentUser>(clsCurrentUser::ProgId);
    dbserverfile::writeLine(programFolder + QStringLiteral("/DBServer.txt"),
                            user->Crypt(QStringLiteral("E"), plainConnectionString));
}

void SaveDBServer(const QString &plainConnectionString)
{
    SaveDBServer(platform::programFolder(), plainConnectionString);
}
