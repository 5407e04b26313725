/*
 * Keeps appended text exactly as written and shows it with each CR, LF or CR LF as one line break,
 * even when a CR LF is split across two appends.
 */
#include "billing/WindowLogBox.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace billing {

void WindowLogBox::clear()
{
    m_text.clear();
    m_pendingCr = false;
    m_box->clear();
}

void WindowLogBox::append(const QString &piece)
{
    m_text += piece;
    QString shown;
    shown.reserve(piece.size());
    for (QChar c : piece) {
        if (c == u'\n' && m_pendingCr) {
            m_pendingCr = false;
            continue;
        }
        m_pendingCr = c == u'\r';
        shown += c == u'\r' ? QChar(u'\n') : c;
    }
    QTextCursor cursor(m_box->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
}

} // namespace billing
