#pragma once

#include <QString>
#include <QStringView>

#include <memory>

// Cuts the text before the first occurrence of Delimiter (both compared in upper case) off Source
// and leaves in Source what follows it; with no occurrence it returns all of Source and
// leaves "". Fine for short texts; a walk over a long text should use TokenWalker, which
// does not copy the remainder on every call.
QString NextToken(QString &Source, const QString &Delimiter);

// True when a piece cut off a script holds nothing but white space (what is left after a
// final GO line, or between two GO lines): there is nothing in it to run.
bool isBlankPiece(QStringView piece);

// The same walk as repeated NextToken calls, linear in the length of the text: the text is
// kept once and only an offset moves.

class TokenWalker {
public:
    TokenWalker(QString text, QString delimiter);

    // True while NextToken would still be called (the remaining Source is not "").
    bool hasMore() const { return m_pos < m_text.size(); }
    QStringView next();
    // What NextToken would have left in Source.
    QStringView remainder() const { return QStringView(m_text).mid(m_pos); }

private:
    struct Finder;

    QString m_text;
    QString m_delimiter;
    std::shared_ptr<const Finder> m_finder;   // the delimiter prepared once for the whole walk
    qsizetype m_pos = 0;
};
