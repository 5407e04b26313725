/*
 * Stands between a download and its file: each write is checked against a size limit and against
 * the disk's free space less a reserve before it goes to the target device. Free space is asked at
 * the first write and again after every AskEvery bytes, and in between it is estimated by
 * subtracting what was written since. A refusal stores its reason as the error string and whether
 * it was for disk space.
 */
#include "update/BoundedSink.h"

#include <QDir>
#include <QStorageInfo>

namespace update {

namespace {
// The free space is asked again after this much was written: often enough to see another
// program filling the disk, seldom enough to cost nothing.
constexpr qint64 AskEvery = 4 * 1024 * 1024;
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 KB = 1024, MB = KB * 1024, GB = MB * 1024;
    const auto in = [bytes](qint64 unit, const char *name) {
        // Exact multiples print with no decimals ("256 MB"); others print one decimal, so 1536 MB
        // gives "1.5 GB".
        return (bytes % unit == 0 ? QString::number(bytes / unit) : QString::number(double(bytes) / double(unit), 'f', 1))
            + QLatin1Char(' ') + QLatin1String(name);
    };
    if (bytes >= GB)
        return in(GB, "GB");
    if (bytes >= MB)
        return in(MB, "MB");
    // Kilobytes are used only for exact multiples: 1500 gives "1500 bytes".
    if (bytes >= KB && bytes % KB == 0)
        return in(KB, "KB");
    return QStringLiteral("%1 bytes").arg(bytes);
}

BoundedSink::BoundedSink(QIODevice &to, const QString &folder, qint64 reserveBytes, qint64 maxBytes, QString tooLarge)
    : m_to(to), m_folder(folder), m_reserve(reserveBytes), m_max(maxBytes), m_tooLarge(std::move(tooLarge))
{
    open(QIODevice::WriteOnly);
}

qint64 BoundedSink::refuse(const QString &why, bool diskFull)
{
    m_diskFull = diskFull;
    setErrorString(why);
    return -1;
}

namespace {
qint64 freeBytes(const QString &folder)
{
    QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}
} // namespace

bool diskFullFor(const QString &folder, qint64 bytes)
{
    const qint64 free = freeBytes(folder);
    // An unknown free space (-1) never counts as full; the 64 KB margin allows for the file
    // system's own needs.
    return free >= 0 && free < bytes + 64 * 1024;
}

qint64 BoundedSink::writeData(const char *data, qint64 size)
{
    if (m_max >= 0 && m_written + size > m_max)
        return refuse(m_tooLarge, false);
    if (m_reserve > 0) {
        // m_free < 0 means it was never asked yet, or could not be read.
        if (m_free < 0 || m_written - m_writtenAtAsk >= AskEvery) {
            m_free = freeBytes(m_folder);
            m_writtenAtAsk = m_written;
        }
        // Example: 100 MB free when asked, 3 MB written since, 1 MB to write now: 96 MB would be
        // left.
        const qint64 left = m_free - (m_written - m_writtenAtAsk) - size;
        if (m_free >= 0 && left < m_reserve)
            return refuse(QStringLiteral("the disk is full: %1 must keep %2 free")
                              .arg(QDir::toNativeSeparators(m_folder), sizeText(m_reserve)),
                          true);
    }
    const qint64 done = m_to.write(data, size);
    // A short write is told apart after the fact: if the disk now lacks room for this chunk, it is
    // reported as a full disk.
    if (done != size) {
        // The disk filled up under us (another program), or the file cannot take more.
        if (diskFullFor(m_folder, size))
            return refuse(QStringLiteral("the disk is full: %1: %2").arg(QDir::toNativeSeparators(m_folder), m_to.errorString()),
                          true);
        return refuse(m_to.errorString(), false);
    }
    m_written += done;
    return done;
}

} // namespace update
