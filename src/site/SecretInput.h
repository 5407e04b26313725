#pragma once

#include <QString>

// Reading what an administrator types on standard input, never from the command line (where
// the process list and the shell's history would keep it).
namespace site {

bool stdinIsTerminal();

// One line of at most `maxLength` characters, without its line end. On a terminal `prompt` is
// shown on standard error first, and with `echo` false the typed characters are not shown.
// False, with *why, at the end of input or when the line is longer.
bool readInputLine(const QString &prompt, bool echo, int maxLength, QString *line, QString *why);

} // namespace site
