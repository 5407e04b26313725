#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace db {

// The one error type of the database layer. description() is the server's own text
// ("Invalid object name 'x'." ...), which callers inspect and log as it stands.
class DbError : public std::exception {
public:
    explicit DbError(QString description, int number = 0)
        : m_description(std::move(description)), m_utf8(m_description.toUtf8()), m_number(number) {}
    const QString &description() const { return m_description; }
    // The server's error number (2628, 8134 ...) where the driver reports one, else 0.
    int number() const { return m_number; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
    int m_number = 0;
};

// The description of any error the program raises: DbError and the configuration layer's
// errors both carry their text as what(), in UTF-8.
inline QString errorDescription(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace db
