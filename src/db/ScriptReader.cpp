#include "db/ScriptReader.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

namespace db {

namespace {

// The characters Windows-1252 puts at 0x80-0x9F; the rest of the range is Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

constexpr qsizetype LargeBatchBytes = 32 << 20;

bool isLetter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

// The batch ends with the separator: G, O (any case) and the line break.
bool endsWithGo(const QByteArray &b)
{
    const qsizetype n = b.size();
    return n >= 3 && b.at(n - 1) == '\n' && isLetter(b.at(n - 2), 'O') && isLetter(b.at(n - 3), 'G');
}

} // namespace

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = utf8.decode(bytes);
    return !utf8.hasError();
}

QString decodeBatch(const QByteArray &bytes, bool utf8)
{
    if (!utf8)
        return fromCp1252(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

ScriptReader::ScriptReader(QIODevice &in, qint64 maxBatchBytes, qsizetype blockBytes)
    : m_in(in), m_max(maxBatchBytes), m_blockBytes(qMax<qsizetype>(1, blockBytes))
{
}

// The next block; false at the end of the input or at a read error.
bool ScriptReader::fill()
{
    m_pos = 0;
    // A pipe may hand over less than was asked: the first block must hold the whole
    // byte-order mark before it can be dropped.
    const qsizetype want = m_started ? 1 : 3;
    const qsizetype size = qMax(m_blockBytes, want);
    m_block.resize(size);
    qsizetype got = 0;
    while (got < want) {
        const qint64 n = m_in.read(m_block.data() + got, size - got);
        if (n < 0)
            m_failed = true;
        if (n <= 0 && (m_failed || m_in.atEnd() || !m_in.waitForReadyRead(-1)))
            break;
        got += n;
        if (got >= size)
            break;
    }
    m_block.truncate(got);
    if (!m_started) {
        m_started = true;
        if (m_block.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }
    return got > 0;
}

ScriptReader::Status ScriptReader::next(QByteArray *batch)
{
    batch->clear();
    for (;;) {
        if (m_pos >= m_block.size() && !m_atEnd) {
            if (fill())
                continue;   // the block may have been the byte-order mark alone
            m_atEnd = true;
            if (m_failed)
                return Status::ReadError;
        }
        if (m_atEnd) {
            if (m_batch.isEmpty())
                return Status::End;
            // The last line, with the line break the whole-text cut adds when it has none.
            if (!m_batch.endsWith('\n'))
                m_batch.append('\n');
            if (endsWithGo(m_batch))
                m_batch.chop(3);
            return handOver(batch);
        }
        if (m_batch.isEmpty())
            m_batchLine = m_line;
        const char *start = m_block.constData() + m_pos;
        const qsizetype left = m_block.size() - m_pos;
        const char *nl = static_cast<const char *>(std::memchr(start, '\n', size_t(left)));
        const qsizetype take = nl ? nl - start : left;
        // Past the limit even if a GO line followed at once: refused without reading further.
        if (m_batch.size() + take > m_max + 3)
            return Status::TooLarge;
        // A large batch gets room for the largest allowed at once: growing it step by step
        // would copy it each time, and hold two copies at the peak.
        if (m_batch.size() + take > LargeBatchBytes && m_batch.capacity() < m_max + 4)
            m_batch.reserve(m_max + 4);
        m_batch.append(start, take);
        m_pos += take;
        if (!nl)
            continue;
        ++m_pos;
        ++m_line;
        if (m_batch.endsWith('\r'))   // CR LF is read as LF
            m_batch.chop(1);
        m_batch.append('\n');
        if (!endsWithGo(m_batch))
            continue;
        m_batch.chop(3);
        return handOver(batch);
    }
}

ScriptReader::Status ScriptReader::handOver(QByteArray *batch)
{
    if (m_batch.size() > m_max)
        return Status::TooLarge;
    batch->swap(m_batch);
    m_batch.clear();
    return Status::Batch;
}

} // namespace db
