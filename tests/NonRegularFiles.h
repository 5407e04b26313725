#pragma once

// Outputs that are not regular files, made in a test's own temporary folder (never a system
// device): a named pipe with a reader at its other end, and a character device that refuses
// every byte with "No space left on device" (major 1, minor 7, as the system's full device).

#include <QFile>
#include <QProcess>
#include <QString>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace nonregular {

inline bool makeFifo(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
}

// False when this process may not make a device node, or the folder's file system does not
// let one be opened (mounted nodev): the caller skips.
inline bool makeFullDevice(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    const QByteArray name = QFile::encodeName(path);
    if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        return false;
    const int fd = ::open(name.constData(), O_WRONLY);
    if (fd < 0) {
        ::unlink(name.constData());
        return false;
    }
    ::close(fd);
    return true;
#endif
}

// Reads a pipe to its end in a child process, so whoever writes into it is never blocked.
class PipeReader {
public:
    explicit PipeReader(const QString &fifo)
    {
        m_cat.start(QStringLiteral("cat"), {fifo});
        m_cat.waitForStarted();
    }
    QByteArray finish()
    {
        m_cat.waitForFinished(120000);
        return m_cat.readAllStandardOutput();
    }

private:
    QProcess m_cat;
};

} // namespace nonregular
