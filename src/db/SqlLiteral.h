#pragma once

#include <QString>

namespace db {

// A value written as a T-SQL string literal, quotes doubled, so that it reads back as it is.
QString sqlLiteral(const QString &value);

// The same value for a script that a reader cuts into batches at lines saying GO (our own
// `sql --file`, the server's command-line tool, the program-update window): its carriage
// returns and line feeds are spelled as escapes that REPLACE turns back into CHAR(13) and
// CHAR(10), so the literal holds no line at all and no reader can cut it or change its line
// ends. A value without line breaks is a plain literal.
QString batchSafeLiteral(const QString &value);

} // namespace db
