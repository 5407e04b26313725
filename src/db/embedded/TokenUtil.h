#pragma once

#include "db/embedded/Tokenizer.h"

#include <QStringList>

namespace db::embedded {

// For every "(" its matching ")" and back; -1 for an unbalanced one. One pass with a stack.
QVector<int> matchParens(const QVector<Token> &t);

// A set of ASCII keywords looked up by a token's first letter, without building strings.
class KeywordSet {
public:
    KeywordSet(std::initializer_list<const char *> words);
    bool contains(const Token &t) const;
private:
    QVector<const char *> m_byLetter[27];
};

// A T-SQL reserved word that can never be a table or column name written without brackets.
bool isReserved(const Token &t);

// A dotted name starting at `i` ("db..t", "[db].[dbo].[t]", "alias.col", "t"); parts may be
// empty (the middle of "db..t"). Returns the index after it, or i when there is no name.
int parseMultipart(const QVector<Token> &t, int i, QStringList *parts);

// Splits [from, to) at the commas that are outside parentheses.
QVector<QPair<int, int>> splitTopLevel(const QVector<Token> &t, int from, int to, const QVector<int> &match);

// The end of the operand that starts at `i` (one factor: a name, a literal, a call, a
// parenthesis or a CASE, after any signs), or -1 when it is none of these.
int operandEnd(const QVector<Token> &t, int i, const QVector<int> &match);

QString needsServerMessage(const QString &what);
// Throws the server's "Incorrect syntax near '<near>'." error.
[[noreturn]] void syntaxError(const QString &near);

} // namespace db::embedded
