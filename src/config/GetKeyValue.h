#pragma once

#include <QString>

// The value of `Key` in a file of "key=value" lines (names compare regardless of case, the
// first occurrence wins, blanks around key and value are dropped). When the key is absent
// the line Key & "=" & DefaultValue is appended for the next reader and "" is returned: the
// default is stored, not returned. A missing file is created first. File errors reach the
// caller as ConfigError.
QString GetKeyValue(const QString &FilePath, const QString &Key, const QString &DefaultValue);
