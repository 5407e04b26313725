#pragma once

#include "db/embedded/Tokenizer.h"

#include <QString>
#include <QStringList>

namespace db::embedded {

// The cache key of a batch read straight from its text, without building tokens: blanks and
// comments folded to one space (none at the end), each string literal written as '?' and its
// value appended to `literals`. It is the key tokenize() would give, for the batches that
// repeat; returns false (the caller tokenizes) for anything it cannot read as surely: an
// unclosed literal or comment, or an N'...' glued to a word, where only the tokenizer knows
// whether the N is a prefix.
bool batchKey(const QString &text, QString *key, QStringList *literals);

// The same key from the batch's tokens (none without `key`); each string literal token learns
// its place in `literals`.
void appendTokenKey(QVector<Token> &tokens, QString *key, QStringList *literals);

} // namespace db::embedded
