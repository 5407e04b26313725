#pragma once

#include <QString>

// The numeric-prefix rule of stored settings: the number at the start of the text, blanks
// skipped; text that does not start with a number gives 0. "1abc" -> 1, " 12" -> 12,
// "-3x" -> -3, "2.5e1z" -> 25, "" -> 0, "abc" -> 0. Blanks inside the digits are skipped
// too ("1 2" -> 12), as the original conversion did.
double Val(const QString &text);

// The whole-number form used for check boxes, window placement and similar settings.
int ValInt(const QString &text);

// The strict integer conversion: a whole number (blanks around it allowed), else `fallback`.
int toIntOr(const QString &text, int fallback);
