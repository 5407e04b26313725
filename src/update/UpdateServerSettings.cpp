/*
 * Turns the admin's server text into a host and port, and loads the transfer limits into the
 * program's single settings instance. host and port each split txtip anew, so a change to txtip
 * shows at their next call. readLimits takes each stored limit only when it is in range and keeps
 * the built-in default otherwise.
 */
#include "update/UpdateServerSettings.h"

#include "config/SettingsTable.h"

namespace update {

namespace {
// "host:port" only when the text after the one colon is a number; anything else (an IPv6
// address, a name with no port) is a host on port 80.
bool splitHostPort(const QString &text, QString *host, int *port)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    // One colon after a non-empty host is needed: "server:8080" gives "server" and 8080, "fe80::1"
    // has two colons and ":8080" has its colon first, so both are whole hosts on port 80.
    if (colon > 0 && t.indexOf(u':') == colon) {
        bool ok = false;
        // A part after the colon that is not a number, as in "server:abc", leaves the whole text
        // as the host, on port 80.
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

void UpdateServerSettings::readLimits()
{
    const UpdateServerSettings defaults;
    // A stored value is kept when positive, or when zero where zero is allowed; anything else
    // gives the built-in default.
    const auto stored = [](const settings::Setting &s, qint64 fallback, bool zeroAllowed) {
        const qint64 v = settings::readInt(s);
        return v > 0 || (zeroAllowed && v == 0) ? v : fallback;
    };
    // Zero is allowed for the low-speed limit, where it turns that check off, and for the disk
    // reserve; the low-speed time and list limit must be positive.
    lowSpeedLimit = stored(settings::UpdateLowSpeedLimit, defaults.lowSpeedLimit, true);
    lowSpeedTime = int(stored(settings::UpdateLowSpeedTime, defaults.lowSpeedTime, false));
    manifestLimit = stored(settings::UpdateListLimit, defaults.manifestLimit, false);
    diskReserve = stored(settings::UpdateDiskReserve, defaults.diskReserve, true);
}

UpdateServerSettings &updateServer()
{
    // The limits are read once, on the first call; the same instance is returned afterwards.
    static UpdateServerSettings s = [] {
        UpdateServerSettings loaded;
        loaded.readLimits();
        return loaded;
    }();
    return s;
}

} // namespace update
