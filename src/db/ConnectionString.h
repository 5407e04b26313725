#pragma once

#include <QString>
#include <QList>
#include <QPair>

namespace db {

// A "key=value;key=value" connection string as the program stores and builds it
// (PROVIDER=SQLOLEDB;Server=host;uid=sa;pwd=...;database=...). Keys compare without
// regard to case; values keep their blanks (a password of one blank is a real password).
class ConnectionString {
public:
    ConnectionString() = default;
    // `wellFormed`, when given, tells whether every piece was a key=value pair: a stray word is
    // otherwise taken into the next key or, at the end, dropped.
    static ConnectionString parse(const QString &text, bool *wellFormed = nullptr);

    // The value of the first of the given keys that is present, or a null QString.
    QString value(std::initializer_list<const char *> keys) const;
    bool contains(const QString &key) const;

    // The common fields, each under all the names a stored string may use.
    QString server() const;    // Server, Data Source, Address, Addr
    QString user() const;      // uid, User ID, User
    QString password() const;  // pwd, Password
    QString database() const;  // database, Initial Catalog

    // "embedded:<folder>" selects the embedded engine; returns the folder or a null QString.
    QString embeddedFolder() const;

    const QList<QPair<QString, QString>> &pairs() const { return m_pairs; }

private:
    QList<QPair<QString, QString>> m_pairs;
};

// "Cannot connect to <server>, database <name>: <reason>": a failed connection named by
// where it went (never by its password), followed by the driver's own words.
QString connectionFailure(const QString &connectionString, const QString &reason);

} // namespace db
