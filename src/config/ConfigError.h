#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error of the configuration layer (a file that cannot be opened, a damaged enciphered
// line, a component that cannot be created). description() is the text the caller shows or
// logs as it stands, like the description of a system error.
class ConfigError : public std::exception {
public:
    explicit ConfigError(QString description)
        : m_description(std::move(description)), m_utf8(m_description.toUtf8()) {}
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};
