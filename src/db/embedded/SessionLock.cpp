#include "db/embedded/SessionLock.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace db::embedded {

SessionLock::~SessionLock() { release(); }

bool SessionLock::tryLock(const QString &path, QString *error)
{
    if (m_fd >= 0)
        return true;
    const QByteArray name = QFile::encodeName(path);
#ifdef Q_OS_WIN
    const int fd = ::_open(name.constData(), _O_RDWR | _O_CREAT | _O_BINARY, 0644);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Cannot open the lock file %1.").arg(path);
        return false;
    }
    OVERLAPPED whole = {};
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD code = ::GetLastError();
        ::_close(fd);
        if (code != ERROR_LOCK_VIOLATION && error)
            *error = QStringLiteral("Cannot lock %1 (error %2).").arg(path).arg(code);
        return false;
    }
#else
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code != EWOULDBLOCK && error)
            *error = QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    }
#endif
    m_fd = fd;
    return true;
}

void SessionLock::release()
{
    if (m_fd < 0)
        return;
#ifdef Q_OS_WIN
    ::_close(m_fd);   // closing the handle drops its locks
#else
    ::close(m_fd);    // closing the descriptor drops its flock
#endif
    m_fd = -1;
}

} // namespace db::embedded
