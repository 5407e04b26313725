#pragma once

#include <QString>
#include <memory>

namespace db { class Connection; }
class clsCurrentUser;

// The one database connection of the whole program, the connection string it opens with,
// and the two flags that tell the rest of the program whether it is usable:
//
//   state                 connected  no-database   entered by
//   not yet tried         false      false         program start
//   open                  true       false         OpenDB succeeded
//   no connection string  false      true          LoadDBServer failed
//   open failed           false      true          the open raised an error
//   forced closed         false      unchanged     ReconnectDB, just before its OpenDB
//
// From every state but "open", the next OpenDB reads DBServer.txt again and tries again.
namespace shared {

// Created on first use; lives for the whole run. Other parts run their SQL on it and may
// change its default database and command time-out.
db::Connection &connection();
bool isConnected();
bool noDatabase();
QString connectionString();
// The current-user component made by the last LoadDBServer (nullptr before the first).
std::shared_ptr<clsCurrentUser> currentUser();

// What the connection string holds until DBServer.txt has been read. It is only ever shown:
// OpenDB never opens with it.
inline const QString DefaultServer = QStringLiteral("localhost");
QString defaultConnectionString();
// program folder & "/DBServer.txt"
QString dbServerPath();

// Back to "not yet tried", with the connection closed and forgotten.
void resetSharedStateForTests();

} // namespace shared

// Makes a new current-user component and keeps it as the shared one.
void CreateCurrentUser();
// Fills the connection string from DBServer.txt; a failure is shown in a message box
// ("<description> <path>") and sets the no-database flag.
void LoadDBServer();
// The deciphered connection string of a program folder's DBServer.txt, without touching the
// shared state. Throws (ConfigError for a missing or unreadable file) when there is none.
QString StoredConnectionString(const QString &programFolder);
// Opens the shared connection unless it is already marked connected.
void OpenDB();
// Forgets the open connection and opens it again with a freshly read DBServer.txt.
void ReconnectDB();
// Writes DBServer.txt: the enciphered connection string and a line end, replacing the file.
// Throws ConfigError when the file cannot be written.
void SaveDBServer(const QString &plainConnectionString);
// The same for the DBServer.txt of another program folder (a site being set up).
void SaveDBServer(const QString &programFolder, const QString &plainConnectionString);
