#pragma once

#include "dbupdate/DoUpdate.h"

#include <QString>

// The text tools of the script window and the insert statement that republishes a script.
namespace authoring {

// "Clean": blanks off both ends, a leading line break off, and a closing GO line added when
// the text does not already end with one.
QString cleanScript(const QString &script);

// "'' to '": every pair of single quotes becomes one.
QString replaceDoubledQuotes(const QString &script);

// A value written as a T-SQL string literal, quotes doubled, so that it reads back as it is.
QString sqlLiteral(const QString &value);

// The statement that recreates `fields` in a site's local store, with `script` (grave accents
// for quotes) as its text, followed by its own GO line (without the final line break). Its
// literals hold no line, so a batch splitter replays the value byte for byte. `gap` is what
// stands after VALUES: one blank for the per-script file, three for the export.
QString insertStatement(const UpdateFields &fields, const QString &script, const QString &gap);

} // namespace authoring
