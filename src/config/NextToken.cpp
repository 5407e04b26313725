#include "config/NextToken.h"

#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Both texts are compared in upper case, one UTF-16 unit at a time.
inline char16_t upper(char16_t c)
{
    if (c < 128)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return QChar::toUpper(c);
}

// The non-ASCII units whose upper case is an ASCII letter (the dotless i becomes I, the
// long s becomes S). Found once from the character tables rather than written down.
const std::array<std::vector<char16_t>, 26> &nonAsciiUppercasingTo()
{
    static const std::array<std::vector<char16_t>, 26> table = [] {
        std::array<std::vector<char16_t>, 26> t;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            const char16_t u = QChar::toUpper(char16_t(c));
            if (u >= u'A' && u <= u'Z')
                t[u - u'A'].push_back(char16_t(c));
        }
        return t;
    }();
    return table;
}

// Finds the first occurrence of a needle in a text, comparing in upper case. The scan for
// the needle's first unit is the hot loop of a long walk: for an ASCII first unit it tests
// eight units at a time; the rest of the needle is compared only where the first matches.
class UpperCaseFinder {
public:
    explicit UpperCaseFinder(QStringView needle)
    {
        m_needle.reserve(needle.size());
        for (QChar c : needle)
            m_needle.push_back(upper(c.unicode()));
        if (m_needle.empty())
            return;
        const char16_t first = m_needle.front();
        if (first >= u'A' && first <= u'Z') {
            // For a letter, c | 0x20 equals the lower-case letter exactly for its two cases.
            m_fold = 0x20;
            m_target = char16_t(first | 0x20);
            const auto &extra = nonAsciiUppercasingTo()[first - u'A'];
            if (extra.size() > 1)
                m_simd = false;
            m_extra = extra.empty() ? m_target : extra.front();
        } else if (first < 128) {
            // No other unit has an ASCII non-letter as its upper case.
            m_target = m_extra = first;
        } else {
            m_simd = false;
        }
    }

    // Position of the first occurrence at or after `from`, or -1.
    qsizetype find(QStringView text, qsizetype from) const
    {
        const qsizetype n = qsizetype(m_needle.size());
        if (n == 0)
            return -1;
        const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
        const qsizetype last = text.size() - n;   // the last position where the needle fits
        qsizetype i = from;
        if (m_simd) {
#if defined(__SSE2__)
            const __m128i fold = _mm_set1_epi16(short(m_fold));
            const __m128i target = _mm_set1_epi16(short(m_target));
            const __m128i extra = _mm_set1_epi16(short(m_extra));
            const auto hits = [&](qsizetype at) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
                return unsigned(_mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi16(_mm_or_si128(v, fold), target), _mm_cmpeq_epi16(v, extra))));
            };
            // Sixteen units a round; a round without a candidate costs two loads and a test.
            for (; i + 16 <= last + 1; i += 16) {
                unsigned mask = hits(i) | (hits(i + 8) << 16);
                while (mask) {
                    const int bit = __builtin_ctz(mask);
                    if (restMatches(p, i + bit / 2))
                        return i + bit / 2;
                    mask &= ~(3u << bit);
                }
            }
#endif
            for (; i <= last; ++i) {
                const char16_t c = p[i];
                if (((c | m_fold) == m_target || c == m_extra) && restMatches(p, i))
                    return i;
            }
            return -1;
        }
        const char16_t first = m_needle.front();
        for (; i <= last; ++i)
            if (upper(p[i]) == first && restMatches(p, i))
                return i;
        return -1;
    }

private:
    bool restMatches(const char16_t *p, qsizetype at) const
    {
        for (std::size_t k = 1; k < m_needle.size(); ++k)
            if (upper(p[at + qsizetype(k)]) != m_needle[k])
                return false;
        return true;
    }

    std::vector<char16_t> m_needle;   // in upper case
    bool m_simd = true;
    char16_t m_fold = 0;
    char16_t m_target = 0;
    char16_t m_extra = 0;
};

} // namespace

QString NextToken(QString &Source, const QString &Delimiter)
{
    // An empty delimiter is found at position 1 in the original string functions: the result
    // would be "" with Source left whole, a walk that never ends; it counts as absent.
    const qsizetype p = UpperCaseFinder(Delimiter).find(Source, 0);
    if (p < 0) {
        QString all = std::move(Source);
        Source = QString();
        return all;
    }
    QString head = Source.left(p);
    Source.remove(0, p + Delimiter.size());
    return head;
}

struct TokenWalker::Finder : UpperCaseFinder {
    using UpperCaseFinder::UpperCaseFinder;
};

TokenWalker::TokenWalker(QString text, QString delimiter)
    : m_text(std::move(text)), m_delimiter(std::move(delimiter)),
      m_finder(std::make_shared<const Finder>(m_delimiter))
{
}

QStringView TokenWalker::next()
{
    const QStringView all(m_text);
    const qsizetype p = m_finder->find(all, m_pos);
    if (p < 0) {
        const QStringView rest = all.mid(m_pos);
        m_pos = m_text.size();
        return rest;
    }
    const QStringView piece = all.mid(m_pos, p - m_pos);
    m_pos = p + m_delimiter.size();
    return piece;
}

bool isBlankPiece(QStringView piece)
{
    return piece.trimmed().isEmpty();
}
