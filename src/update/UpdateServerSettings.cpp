#include "update/UpdateServerSettings.h"

namespace update {

namespace {
// "host:port" only when the text after the one colon is a number; anything else (an IPv6
// address, a name with no port) is a host on port 80.
bool splitHostPort(const QString &text, QString *host, int *port)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    if (colon > 0 && t.indexOf(u':') == colon) {
        bool ok = false;
        const int p = t.mid(colon + 1).toInt(&ok);
        if (ok) {
            *host = t.left(colon);
            *port = p;
            return true;
        }
    }
    *host = t;
    *port = 80;
    return false;
}
} // namespace

QString UpdateServerSettings::host() const
{
    QString h;
    int p;
    splitHostPort(txtip, &h, &p);
    return h;
}

int UpdateServerSettings::port() const
{
    QString h;
    int p;
    splitHostPort(txtip, &h, &p);
    return p;
}

UpdateServerSettings &updateServer()
{
    static UpdateServerSettings s;
    return s;
}

} // namespace update
