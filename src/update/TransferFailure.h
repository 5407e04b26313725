#pragma once

#include <QString>

class QNetworkReply;

namespace update {

// Why a finished transfer from `server` ("host" or "host:port") failed, in words that keep the
// cause: the network layer's own texts ("HTTP 0", "Operation canceled", "Decompression failed: ")
// say what it gave up on, not what the server did. `answered`: the server's status line and
// headers had arrived. `silentMs`: how long nothing had arrived when it failed, and
// `timeoutMs` the silence it is allowed.
QString describeTransferFailure(const QNetworkReply &reply, const QString &server, bool answered, qint64 silentMs,
                                int timeoutMs);

// "host:port: headers too large" when the answer's headers pass what any real server sends
// (100 KB, as curl allows), or when there are none at all (the network layer drops headers it
// will not take in, after parsing them slowly, and then loses track of the body); else "".
QString headersTooLarge(const QNetworkReply &reply, const QString &server);

} // namespace update
