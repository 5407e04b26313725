#include "update/TransferFailure.h"

#include <QNetworkReply>

namespace update {

namespace {
constexpr qint64 MaxHeaderBytes = 100 * 1024;
}

QString headersTooLarge(const QNetworkReply &reply, const QString &server)
{
    const auto headers = reply.rawHeaderPairs();
    qint64 bytes = 0;
    for (const auto &[name, value] : headers)
        bytes += name.size() + value.size() + 4;   // "name: value" and the line end
    if (bytes > MaxHeaderBytes)
        return server + QStringLiteral(": headers too large");
    // Every web server sends some headers (the length of the body, or how it ends); the
    // network layer drops all of them when they are more than it takes in.
    if (headers.isEmpty() && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return server + QStringLiteral(": headers too large or unreadable");
    return QString();
}

QString describeTransferFailure(const QNetworkReply &reply, const QString &server, bool answered, qint64 silentMs,
                                int timeoutMs)
{
    if (const QString tooLarge = headersTooLarge(reply, server); !tooLarge.isEmpty())
        return tooLarge;
    const auto said = [&server](const QString &what) { return server + QStringLiteral(": ") + what; };
    switch (reply.error()) {
    case QNetworkReply::RemoteHostClosedError:
        return said(answered ? QStringLiteral("connection closed before the whole body arrived")
                             : QStringLiteral("connection closed before an answer"));
    case QNetworkReply::TooManyRedirectsError:
        return said(QStringLiteral("too many redirects"));
    case QNetworkReply::InsecureRedirectError:
        return said(QStringLiteral("redirected to another server (%1)")
                        .arg(reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toDisplayString()));
    case QNetworkReply::TimeoutError:
        return said(QStringLiteral("no answer for %1 s").arg(timeoutMs / 1000));
    case QNetworkReply::OperationCanceledError:
        // The network layer cancels a transfer that stays silent past its timeout.
        if (silentMs >= timeoutMs - 100)
            return said(QStringLiteral("nothing sent for %1 s").arg(timeoutMs / 1000));
        break;
    default:
        break;
    }
    if (reply.errorString().startsWith(QLatin1String("Decompression failed")))
        return said(QStringLiteral("the compressed body is invalid"));
    return said(reply.errorString());
}

} // namespace update
