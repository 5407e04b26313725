#pragma once

#include <QString>

// The stored connection string as an administrator types it for a site:
// PROVIDER=SQLOLEDB;Server=...;uid=...;pwd=...;database=...
namespace site {

// The longest connection string accepted from outside.
constexpr int MaxConnectionStringLength = 4096;

// Why `text` is not a connection string the program can store, or an empty string when it is:
// one line without control characters, every piece a key=value pair, a Server and a database,
// and a user with its password (pwd=, which may be empty) unless Windows authentication is asked.
QString connectionFormProblem(const QString &text);

// The text with the value of every password key (pwd, Password) replaced by asterisks of a
// fixed length, so neither the password nor its length shows.
QString maskedConnectionString(const QString &text);

// `text` with ";pwd=<password>" added, for a string typed without its password.
QString withPassword(const QString &text, const QString &password);

} // namespace site
