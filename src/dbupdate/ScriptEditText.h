#pragma once

#include <QString>

// A text box hands its lines over with LF; scripts are cut at GO followed by CR LF, so what
// an author typed gets CR LF line breaks, as the edit boxes of the original workstations gave.
inline QString windowsLineBreaks(QString typed)
{
    typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    typed.replace(u'\n', QStringLiteral("\r\n"));
    return typed;
}
