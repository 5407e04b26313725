#pragma once

// The ODBC C API headers, with what Windows needs before them. The wide-character functions
// are used throughout: SQLWCHAR is UTF-16 on both unixODBC and Windows, as is QString.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <QString>

namespace db::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

inline SQLWCHAR *wide(const QString &s) { return reinterpret_cast<SQLWCHAR *>(const_cast<ushort *>(s.utf16())); }
inline QString fromWide(const SQLWCHAR *s, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(s), chars);
}

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

} // namespace db::odbc
