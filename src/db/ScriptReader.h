#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace db {

// Reads a script batch by batch, so that memory follows the largest batch, not the script:
// the same cut as splitBatches(decodeScript(whole file)), found on the bytes (the letters G and
// O, the line break and the byte-order mark are the same single bytes in UTF-8 and in
// Windows-1252, and no other character compares equal to them in upper case).
class ScriptReader {
public:
    // SQL Server's own limit for one batch: 65 536 network packets of 4 KB.
    static constexpr qint64 MaxBatchBytes = 65536LL * 4096;

    explicit ScriptReader(QIODevice &in, qint64 maxBatchBytes = MaxBatchBytes, qsizetype blockBytes = 1 << 20);

    enum class Status { Batch, End, TooLarge, ReadError };
    // The next batch's bytes, line ends made LF and its GO line cut off (it may be blank).
    // TooLarge as soon as a batch passes the limit, without reading the rest of it.
    Status next(QByteArray *batch);
    // The line the batch returned last (or the one too large) starts on, counting from 1.
    qint64 batchLine() const { return m_batchLine; }

private:
    // Gives the batch read so far to the caller, or refuses it when it passed the limit.
    Status handOver(QByteArray *batch);
    bool fill();   // false at the end of the input or at a read error

    QIODevice &m_in;
    qint64 m_max;
    qsizetype m_blockBytes;
    QByteArray m_block;
    qsizetype m_pos = 0;
    bool m_started = false;
    bool m_atEnd = false;
    bool m_failed = false;
    QByteArray m_batch;
    qint64 m_line = 1;        // the line being read
    qint64 m_batchLine = 1;
};

// A batch's text: UTF-8, or Windows-1252 when `utf8` is false (see decodeScript).
QString decodeBatch(const QByteArray &bytes, bool utf8);
bool isUtf8(const QByteArray &bytes);

} // namespace db
