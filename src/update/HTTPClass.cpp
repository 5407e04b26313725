#include "update/HTTPClass.h"

#include "app/SharedState.h"
#include "update/DownloadProgress.h"
#include "update/SpeedFloor.h"
#include "update/TransferFailure.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Reading in pieces keeps the window responsive and lets Cancel stop a transfer between
// pieces; 64 KB keeps the per-piece overhead negligible on a fast local network.
constexpr qint64 ChunkSize = 64 * 1024;
constexpr qint64 ReadBufferSize = 4 * 1024 * 1024;
constexpr int ConnectTimeoutMs = 5000;

bool isSafe(uchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The "##" format: a whole number, nothing at all for zero.
QString wholeOrNothing(double v)
{
    const qint64 n = qRound64(v);
    return n == 0 ? QString() : QString::number(n);
}

} // namespace

struct HTTPClass::Transfer {
    QString path;              // server path, without the query
    QString method;
    bool reload = false;
    QIODevice *sink = nullptr; // body goes here; nullptr: stop after the headers
    // results
    bool ok = false;
    QByteArray lastModified;
};

HTTPClass::HTTPClass() = default;
HTTPClass::~HTTPClass() = default;

int HTTPClass::FindField(const QString &name, bool create)
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    if (!create)
        return -1;
    if (m_names.size() >= m_capacity - 1)
        m_capacity += 10;
    m_names.append(name);
    m_values.append(QString());
    return int(m_names.size()) - 1;
}

void HTTPClass::setField(const QString &Name, const QString &Value)
{
    m_values[FindField(Name, true)] = Value;
}

QString HTTPClass::field(const QString &Name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(Name, Qt::CaseInsensitive) == 0)
            return m_values.at(i);
    return QString();
}

QString HTTPClass::URLEncode(const QString &Data)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(Data.size() * 3);
    for (const QChar ch : Data) {
        const uchar c = uchar(ch.unicode() & 0xFF);
        if (isSafe(c)) {
            out.append(QLatin1Char(char(c)));
        } else {
            out.append(u'%');
            out.append(QLatin1Char(hex[c >> 4]));
            out.append(QLatin1Char(hex[c & 0xF]));
        }
    }
    return out;
}

QString HTTPClass::BuildQueryString() const
{
    QString q;
    for (int i = 0; i < m_names.size(); ++i) {
        if (i > 0)
            q.append(u'&');
        q.append(URLEncode(m_names.at(i)) + u'=' + URLEncode(m_values.at(i)));
    }
    return q;
}

QString HTTPClass::CStringToVBString(const QString &psCString)
{
    const qsizetype nul = psCString.indexOf(QChar(0));
    return nul < 0 ? psCString : psCString.left(nul);
}

bool HTTPClass::OpenHTTP(const QString &Server, int Port, const QString &UserName, const QString &Password)
{
    CloseHTTP();
    // Port 0 asks for the protocol's default port.
    if (Port == 0)
        Port = 80;
    if (Server.trimmed().isEmpty() || Port < 0 || Port > 65535) {
        m_error = QStringLiteral("no server name or a port out of range");
        return false;
    }
    // Connecting once here turns an unknown or unreachable server into a failed open, which
    // the callers report once, instead of a failure on every request.
    QTcpSocket probe;
    probe.setProxy(QNetworkProxy::NoProxy);
    probe.connectToHost(Server, quint16(Port));
    if (!probe.waitForConnected(ConnectTimeoutMs)) {
        m_error = probe.error() == QAbstractSocket::SocketTimeoutError ? QStringLiteral("no answer") : probe.errorString();
        return false;
    }
    probe.abort();
    m_error.clear();

    m_host = Server;
    m_port = Port;
    m_user = UserName;
    m_password = Password;
    m_manager = std::make_unique<QNetworkAccessManager>();
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_manager->setAutoDeleteReplies(false);
    m_open = true;
    return true;
}

QString HTTPClass::serverName() const
{
    return m_port == 80 ? m_host : QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

void HTTPClass::CloseHTTP()
{
    m_manager.reset();
    m_open = false;
}

bool HTTPClass::run(Transfer &t)
{
    m_error.clear();
    if (!m_open) {
        m_error = QStringLiteral("no session");
        return false;
    }
    t.method = t.method.toUpper();
    const QString query = BuildQueryString();
    QByteArray body;
    QString target = t.path;
    const bool post = t.method == QLatin1String("POST");
    if (!query.isEmpty()) {
        if (post)
            body = query.toLatin1();
        else
            target += u'?' + query;
    }

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(m_port);
    const qsizetype q = target.indexOf(u'?');
    url.setPath(q < 0 ? target : target.left(q), QUrl::TolerantMode);
    if (q >= 0)
        url.setQuery(target.mid(q + 1), QUrl::TolerantMode);
    if (!url.isValid()) {
        m_error = url.errorString();
        return false;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("HTTP Client"));
    request.setTransferTimeout(m_transferTimeoutMs);
    // A redirect is followed only on the same server (scheme, host and port); one that leads
    // elsewhere fails the request, so the update server alone decides what is installed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (t.reload) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setRawHeader("Pragma", "no-cache");
        request.setRawHeader("Cache-Control", "no-cache");
    }
    if (post && !body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));

    QNetworkReply *reply = nullptr;
    if (t.method == QLatin1String("GET"))
        reply = m_manager->get(request);
    else if (post)
        reply = m_manager->post(request, body);
    else
        reply = m_manager->sendCustomRequest(request, t.method.toLatin1(), body);
    std::unique_ptr<QNetworkReply> owner(reply);
    // Bounds what waits in memory when the disk is slower than the network.
    reply->setReadBufferSize(ReadBufferSize);

    QEventLoop loop;
    QObject context;   // every connection below ends with this request
    int challenges = 0;
    bool failed = false;
    bool cancelled = false;
    bool headersSeen = false;
    bool reading = false;
    qint64 length = 1;
    qint64 received = 0;
    // What arrived and when, for the speed floor and to tell silence from other failures.
    QElapsedTimer clock;
    clock.start();
    qint64 arrived = 0;
    qint64 lastArrivalMs = 0;
    update::SpeedFloor floor(m_lowSpeedLimit, m_lowSpeedTime);
    const auto fail = [&](const QString &why) {
        failed = true;
        m_error = why;
        loop.quit();
    };

    QObject::connect(m_manager.get(), &QNetworkAccessManager::authenticationRequired, &context,
                     [&](QNetworkReply *r, QAuthenticator *auth) {
                         // Credentials are offered once; a second challenge means they were
                         // refused, and the 401 that follows fails the request.
                         if (r != reply || challenges++ > 0 || m_user.isEmpty())
                             return;
                         auth->setUser(m_user);
                         auth->setPassword(m_password);
                     });

    auto statusOk = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status < 300;
    };
    auto onHeaders = [&] {
        // No status line: the server never answered, which finished() tells in its words.
        if (headersSeen || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        headersSeen = true;
        if (const QString tooLarge = update::headersTooLarge(*reply, serverName()); !tooLarge.isEmpty()) {
            failed = true;
            m_error = tooLarge;
            return;
        }
        if (!statusOk()) {
            failed = true;
            m_error = QStringLiteral("HTTP %1 %2")
                          .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                          .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
            return;
        }
        t.lastModified = reply->rawHeader("Last-Modified");
        if (!t.sink)
            return;
        const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
        length = len.isValid() && len.toLongLong() > 0 ? len.toLongLong() : 1;
        update::downloadProgress().setFileSize(QString::number(double(length) / 1024.0, 'g', 12) + QStringLiteral("kb"));
    };
    auto drain = [&] {
        if (reading || failed || cancelled)
            return;
        reading = true;
        while (reply->bytesAvailable() > 0) {
            if (shared::downloadCancelled()) {
                cancelled = true;
                break;
            }
            const QByteArray chunk = reply->read(ChunkSize);
            if (chunk.isEmpty())
                break;
            if (t.sink->write(chunk) != chunk.size()) {
                // The sink says why (a full disk, more than the file may hold).
                failed = true;
                m_error = t.sink->errorString().isEmpty() ? QStringLiteral("the file could not be written")
                                                           : t.sink->errorString();
                break;
            }
            received += chunk.size();
            // Progress counts whole 1 KB blocks, a short last block as a full one, so a
            // finished transfer can show a little over 99%.
            const qint64 counted = (received + 1023) / 1024 * 1024;
            update::downloadProgress().setDownloaded(wholeOrNothing(double(counted) / double(length) * 100.0 - 1.0)
                                             + QStringLiteral("% "));
            QCoreApplication::processEvents();
            if (failed)
                break;
        }
        reading = false;
        if (failed || cancelled)
            loop.quit();
    };

    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 401 || (status >= 300 && status < 400))
            return;   // an answer Qt is still dealing with (challenge, redirect)
        onHeaders();
        if (failed || !t.sink)
            loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &context, [&] {
        onHeaders();
        if (failed || !t.sink) {
            loop.quit();
            return;
        }
        drain();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &context, [&](qint64 bytesReceived, qint64) {
        arrived = bytesReceived;
        lastArrivalMs = clock.elapsed();
    });
    // A redirect that was not followed ends on its 3xx status, which is not the cause.
    const auto answerCounts = [&] {
        const QNetworkReply::NetworkError error = reply->error();
        if (error != QNetworkReply::TooManyRedirectsError && error != QNetworkReply::InsecureRedirectError)
            onHeaders();
    };
    const auto failWithCause = [&] {
        if (!failed)
            fail(update::describeTransferFailure(*reply, serverName(), headersSeen, clock.elapsed() - lastArrivalMs,
                                                 m_transferTimeoutMs));
    };
    QObject::connect(reply, &QNetworkReply::finished, &context, [&] {
        answerCounts();
        if (t.sink && !failed)
            drain();
        if (reply->error() != QNetworkReply::NoError)
            failWithCause();
        loop.quit();
    });
    // An error ends the request at once: after some (a body that does not decompress) the
    // network layer never finishes the reply.
    QObject::connect(reply, &QNetworkReply::errorOccurred, &context, [&] {
        const auto settle = [&] {
            answerCounts();
            failWithCause();
        };
        if (reading)   // drain() is on the stack: settle once it has returned
            QTimer::singleShot(0, &context, settle);
        else
            settle();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [&] { lastArrivalMs = clock.elapsed(); });

    QTimer speedWatch;
    if (floor.enabled()) {
        QObject::connect(&speedWatch, &QTimer::timeout, &context, [&] {
            if (!failed && floor.tooSlow(clock.elapsed(), arrived))
                fail(floor.message());
        });
        speedWatch.start(floor.checkIntervalMs());
    }

    // Cancel is pressed while the window waits for data too, not only between chunks.
    QTimer cancelWatch;
    if (t.sink) {
        QObject::connect(&cancelWatch, &QTimer::timeout, &context, [&] {
            if (!reading && shared::downloadCancelled()) {
                cancelled = true;
                loop.quit();
            }
        });
        cancelWatch.start(100);
    }
    loop.exec();
    cancelWatch.stop();
    speedWatch.stop();
    if (!reply->isFinished()) {
        // Cancelled, refused, or all that was wanted were the headers: stop the transfer here.
        QObject::disconnect(reply, nullptr, &context, nullptr);
        reply->abort();
    }
    t.ok = headersSeen && !failed && !cancelled;
    if (t.ok)
        m_error.clear();
    else if (cancelled)
        m_error = QStringLiteral("cancelled");
    else if (m_error.isEmpty())
        m_error = QStringLiteral("the transfer failed");
    return t.ok;
}

bool HTTPClass::SendRequestTo(const QString &File, QString &Method, QIODevice &sink, bool Reload)
{
    Method = Method.toUpper();
    Transfer t;
    t.path = File;
    t.method = Method;
    t.reload = Reload;
    t.sink = &sink;
    const bool ok = run(t);
    shared::setRequestFailed(!ok);
    return ok;
}

QByteArray HTTPClass::SendRequest(const QString &File, QString &Method, const QString &Referer, bool Reload)
{
    Q_UNUSED(Referer);
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    if (!SendRequestTo(File, Method, buffer, Reload))
        return QByteArray();
    return body;
}

QString HTTPClass::GetFileDate(const QString &File, QString &Method, const QString &Referer, bool Reload)
{
    Q_UNUSED(Referer);
    Method = Method.toUpper();
    Transfer t;
    t.path = File;
    t.method = Method;
    t.reload = Reload;
    if (!run(t)) {
        shared::setRequestFailed(true);
        return QString();
    }
    if (t.lastModified.isEmpty())
        return QString();
    // "Mon, 07 Dec 2026 12:00:00 GMT": from the space before the day to the seconds; the
    // weekday and the zone are dropped, the time is kept as the server wrote it.
    const QString text = CStringToVBString(QString::fromLatin1(t.lastModified)).mid(4, 21).trimmed();
    const QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("dd MMM yyyy HH:mm:ss"));
    if (!when.isValid())
        return QString();
    return when.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}
