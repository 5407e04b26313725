#pragma once

#include "db/embedded/Tokenizer.h"

namespace db::embedded {

using Statement = QVector<Token>;

// Cuts a T-SQL batch into statements: at semicolons, and, as T-SQL allows, where a new
// statement keyword starts at the outer level (never inside parentheses or CASE ... END,
// never the SELECT of INSERT ... SELECT, of a UNION, or of CREATE VIEW ... AS SELECT).
// BEGIN and END of a block, ELSE and an IF's condition each come out as statements of their own.
QVector<Statement> splitStatements(const QVector<Token> &tokens);

} // namespace db::embedded
