#pragma once

#include <QString>

#include <deque>
#include <utility>

namespace update {

// The slowest a transfer may go: at least `bytesPerSecond` on average over every window of
// `seconds`, as curl's speed limit has it. A server that trickles a byte now and then never
// falls silent long enough for a silence timeout, so only the rate can tell it from one that
// sends. A limit or a window of 0 turns the floor off.
class SpeedFloor {
public:
    SpeedFloor(qint64 bytesPerSecond, int seconds);

    bool enabled() const { return m_limit > 0 && m_seconds > 0; }
    // How often to call tooSlow: often enough to end close to the window's end.
    int checkIntervalMs() const;
    // `bytes` had arrived `elapsedMs` after the start: true when, over the whole last window,
    // fewer arrived than the floor asks for.
    bool tooSlow(qint64 elapsedMs, qint64 bytes);
    // "the update server sent less than 1 KB/s for 60 s"
    QString message() const;

private:
    qint64 m_limit;
    int m_seconds;
    std::deque<std::pair<qint64, qint64>> m_samples;   // (elapsed ms, bytes), oldest first
};

} // namespace update
