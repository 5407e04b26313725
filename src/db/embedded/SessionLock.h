#pragma once

#include "db/embedded/LockFile.h"

#include <QString>

namespace db::embedded {

// An exclusive lock on a file, held by this connection until release() or destruction, and
// dropped by the operating system when the process ends however it ends: the embedded
// engine's stand-in for a server's session-owned application lock. Never waits.
class SessionLock {
public:
    // True when the lock is now held; false when another holder has it. A file that cannot
    // be created sets `error`.
    bool tryLock(const QString &path, QString *error);
    void release() { m_file.close(); }
    bool isHeld() const { return m_file.isOpen(); }

private:
    LockFile m_file;
};

} // namespace db::embedded
