#pragma once

#include <QIODevice>
#include <QString>

namespace update {

// Where a download's bytes go on their way to its file: refuses the bytes that would take the
// file past what it may hold, or the disk below the free space it must keep. A server that
// sends without end then stops at the limit, not when the disk is full; and when the disk
// does fill, the error says so instead of blaming the transfer.
class BoundedSink : public QIODevice {
public:
    // `folder`: where the file is written, for the free space. `maxBytes` < 0: no size limit;
    // `tooLarge` is the error when it is passed.
    BoundedSink(QIODevice &to, const QString &folder, qint64 reserveBytes, qint64 maxBytes, QString tooLarge);

    qint64 written() const { return m_written; }
    // The last refusal was for want of disk space.
    bool diskFull() const { return m_diskFull; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    qint64 refuse(const QString &why, bool diskFull);

    QIODevice &m_to;
    QString m_folder;
    qint64 m_reserve;
    qint64 m_max;
    QString m_tooLarge;
    qint64 m_written = 0;
    qint64 m_free = -1;           // free space when last asked, less what was written since
    qint64 m_writtenAtAsk = 0;
    bool m_diskFull = false;
};

// Whether the disk holding `folder` has too little room left for `bytes` more (and a little):
// what a failed write there most likely ran into.
bool diskFullFor(const QString &folder, qint64 bytes);

// "256 MB", "1.5 GB", "300 bytes": a size as the messages say it.
QString sizeText(qint64 bytes);

} // namespace update
