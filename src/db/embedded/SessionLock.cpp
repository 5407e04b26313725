/*
 * Succeeds at once when the lock is already held; otherwise it opens the file, and closes it again
 * when the exclusive lock is refused.
 */
#include "db/embedded/SessionLock.h"

namespace db::embedded {

bool SessionLock::tryLock(const QString &path, QString *error)
{
    if (m_file.isOpen())
        return true;
    if (!m_file.open(path, error))
        return false;
    if (!m_file.lock(0, LockFile::Mode::Exclusive, false)) {
        m_file.close();
        return false;
    }
    return true;
}

} // namespace db::embedded
