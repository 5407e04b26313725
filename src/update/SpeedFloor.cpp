#include "update/SpeedFloor.h"

#include <QtGlobal>

namespace update {

SpeedFloor::SpeedFloor(qint64 bytesPerSecond, int seconds) : m_limit(bytesPerSecond), m_seconds(seconds)
{
    m_samples.emplace_back(0, 0);
}

int SpeedFloor::checkIntervalMs() const
{
    return int(qBound(qint64(100), qint64(m_seconds) * 100, qint64(1000)));
}

bool SpeedFloor::tooSlow(qint64 elapsedMs, qint64 bytes)
{
    if (!enabled())
        return false;
    const qint64 windowStart = elapsedMs - qint64(m_seconds) * 1000;
    m_samples.emplace_back(elapsedMs, bytes);
    // Keep the newest sample at or before the window's start: the window is measured from it.
    while (m_samples.size() > 2 && m_samples[1].first <= windowStart)
        m_samples.pop_front();
    const auto &[since, before] = m_samples.front();
    if (since > windowStart)
        return false;   // not a whole window yet
    return bytes - before < m_limit * m_seconds;
}

QString SpeedFloor::message() const
{
    const QString rate = m_limit % 1024 == 0 ? QStringLiteral("%1 KB/s").arg(m_limit / 1024)
                                             : QStringLiteral("%1 bytes/s").arg(m_limit);
    return QStringLiteral("the update server sent less than %1 for %2 s").arg(rate).arg(m_seconds);
}

} // namespace update
