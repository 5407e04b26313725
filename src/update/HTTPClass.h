#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class QNetworkAccessManager;

// The program's HTTP client: one server, a table of request fields sent with every request
// as a URL-encoded query (or form body), one request at a time. Requests run on the calling
// thread with a local event loop, so windows keep painting, the wait window's Cancel is
// honoured between chunks, and an authentication challenge is answered with the credentials
// given to OpenHTTP.
class HTTPClass {
public:
    HTTPClass();
    ~HTTPClass();
    HTTPClass(const HTTPClass &) = delete;
    HTTPClass &operator=(const HTTPClass &) = delete;

    // Fields: names compared without regard to case, kept in insertion order, never removed.
    void setField(const QString &Name, const QString &Value);
    QString field(const QString &Name) const;
    int fieldCount() const { return int(m_names.size()); }
    // Columns reserved in the field table: 11 at first, 10 more whenever the count reaches
    // the upper index.
    int fieldCapacity() const { return m_capacity; }

    // Forgets any earlier session and prepares one for Server:Port (0: the default port 80).
    // Fails (false) when the host cannot be reached, so callers report "Http not open."
    // instead of failing later on every request.
    bool OpenHTTP(const QString &Server, int Port = 80, const QString &UserName = QString(),
                  const QString &Password = QString());
    void CloseHTTP();
    bool isOpen() const { return m_open; }
    // How long the server may stay silent during a request before it is given up (60 s at first).
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    // The slowest a transfer may go: a request that brings fewer than bytesPerSecond on average
    // over `seconds` is given up (1 KB/s over 60 s at first; 0 turns it off).
    void setLowSpeedLimit(qint64 bytesPerSecond, int seconds)
    {
        m_lowSpeedLimit = bytesPerSecond;
        m_lowSpeedTime = seconds;
    }
    // "host", or "host:port" when the port is not 80: how messages name the server.
    QString serverName() const;
    // Why the last OpenHTTP or request failed, in the words of the network layer or the
    // server ("Connection refused", "HTTP 404 Not Found", "host:port: too many redirects", or
    // the sink's own error string when it refused the bytes); empty after a success.
    QString errorString() const { return m_error; }

    // One request for the server path File; returns the body, "" on failure (the
    // request-failed flag tells the two apart). Method is upper-cased in place. Referer is
    // accepted and not sent. Reload asks every cache on the way for a fresh copy.
    QByteArray SendRequest(const QString &File, QString &Method, const QString &Referer = QString(),
                           bool Reload = false);
    // The same request with the body written to `sink` as it arrives, so a large file never
    // sits in memory. Returns false when the request failed or was cancelled.
    bool SendRequestTo(const QString &File, QString &Method, QIODevice &sink, bool Reload = false);

    // The Last-Modified header as "mm/dd/yyyy hh:mm:ss" (the server's time, no zone change);
    // "" when the header is missing or the request fails. No body is read.
    QString GetFileDate(const QString &File, QString &Method, const QString &Referer = QString(),
                        bool Reload = false);

    static QString CStringToVBString(const QString &psCString);
    // Letters and digits pass; every other 8-bit code becomes %XX in upper case.
    static QString URLEncode(const QString &Data);
    // name=value pairs, URL-encoded, joined with "&", in insertion order.
    QString BuildQueryString() const;

private:
    struct Transfer;
    int FindField(const QString &name, bool create);
    bool run(Transfer &t);

    QStringList m_names;
    QStringList m_values;
    int m_capacity = 11;

    bool m_open = false;
    QString m_error;
    QString m_host;
    int m_port = 80;
    int m_transferTimeoutMs = 60000;
    qint64 m_lowSpeedLimit = 1024;
    int m_lowSpeedTime = 60;
    QString m_user;
    QString m_password;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
