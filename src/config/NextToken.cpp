#include "config/NextToken.h"

QString NextToken(QString &Source, const QString &Delimiter)
{
    const qsizetype p = Delimiter.isEmpty() ? 0 : Source.indexOf(Delimiter, 0, Qt::CaseInsensitive);
    if (p < 0 || Delimiter.isEmpty()) {
        // An empty delimiter is found at position 1 in the original string functions: the
        // result is "" and Source is left whole, which would walk forever; treat it as absent.
        QString all = std::move(Source);
        Source = QString();
        return all;
    }
    QString head = Source.left(p);
    Source.remove(0, p + Delimiter.size());
    return head;
}

TokenWalker::TokenWalker(QString text, QString delimiter)
    : m_text(std::move(text)), m_delimiter(std::move(delimiter))
{
}

QStringView TokenWalker::next()
{
    const QStringView all(m_text);
    const qsizetype p = m_delimiter.isEmpty() ? -1 : all.indexOf(m_delimiter, m_pos, Qt::CaseInsensitive);
    if (p < 0) {
        const QStringView rest = all.mid(m_pos);
        m_pos = m_text.size();
        return rest;
    }
    const QStringView piece = all.mid(m_pos, p - m_pos);
    m_pos = p + m_delimiter.size();
    return piece;
}
