/*
 * Gives shared or exclusive locks on single bytes of a lock file, through LockFileEx on Windows
 * and fcntl elsewhere. open first closes any file already held, which drops its locks, then opens
 * or creates the path for reading and writing. lock and unlock use the handle that open stored, so
 * open must have succeeded first.
 */
#include "db/embedded/LockFile.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace db::embedded {

#ifdef Q_OS_WIN

bool LockFile::open(const QString &path, QString *error)
{
    close();
    // OPEN_ALWAYS creates the file when it is absent. The share flags let any other opener of the
    // same path in, because exclusion comes only from the byte locks.
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error)
            *error = QStringLiteral("Cannot open the lock file %1 (error %2).").arg(path).arg(GetLastError());
        return false;
    }
    m_handle = h;
    return true;
}

void LockFile::close()
{
    if (m_handle)
        CloseHandle(HANDLE(m_handle));   // closing the handle drops its locks
    m_handle = nullptr;
}

bool LockFile::lock(int byte, Mode mode, bool wait)
{
    OVERLAPPED o = {};
    o.Offset = DWORD(byte);
    // Windows does not change a lock's mode in place: the byte is given up first.
    UnlockFileEx(HANDLE(m_handle), 0, 1, 0, &o);
    // Without LOCKFILE_FAIL_IMMEDIATELY the call blocks until the one-byte lock at the given
    // offset is granted.
    const DWORD flags = (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(HANDLE(m_handle), flags, 0, 1, 0, &o) != 0;
}

void LockFile::unlock(int byte)
{
    OVERLAPPED o = {};
    o.Offset = DWORD(byte);
    UnlockFileEx(HANDLE(m_handle), 0, 1, 0, &o);
}

#else

namespace {
// Open-file-description locks where the system has them; classic record locks otherwise.
bool setLock(int fd, int byte, short type, bool wait)
{
    struct flock l = {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = 1;
#ifdef F_OFD_SETLK
    const int cmd = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
    const int cmd = wait ? F_SETLKW : F_SETLK;
#endif
    // A wait cut short by a signal (EINTR) is retried. Any other failure, including a byte held by
    // someone else, returns false.
    for (;;) {
        if (fcntl(fd, cmd, &l) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}
} // namespace

bool LockFile::open(const QString &path, QString *error)
{
    close();
    // O_CLOEXEC keeps the descriptor, and so its locks, out of any program this process executes.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0 && error)
        *error = QStringLiteral("Cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return m_fd >= 0;
}

void LockFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);   // closing the descriptor drops its locks
    m_fd = -1;
}

bool LockFile::lock(int byte, Mode mode, bool wait)
{
    return setLock(m_fd, byte, mode == Mode::Exclusive ? F_WRLCK : F_RDLCK, wait);
}

void LockFile::unlock(int byte) { setLock(m_fd, byte, F_UNLCK, false); }

#endif

} // namespace db::embedded
