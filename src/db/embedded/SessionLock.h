#pragma once

#include <QString>

namespace db::embedded {

// An exclusive lock on a file, held by this process until release() or destruction, and
// dropped by the operating system when the process ends however it ends: the embedded
// engine's stand-in for a server's session-owned application lock. Never waits.
class SessionLock {
public:
    SessionLock() = default;
    ~SessionLock();
    SessionLock(const SessionLock &) = delete;
    SessionLock &operator=(const SessionLock &) = delete;

    // True when the lock is now held; false when another holder has it. A file that cannot
    // be created or locked for another reason sets `error`.
    bool tryLock(const QString &path, QString *error);
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace db::embedded
