#pragma once

#include <QString>

struct sqlite3;

namespace db::embedded {

// A declared T-SQL column type as the server keeps it: the lengths of the character types,
// the ranges of the integer, exact and money types, the date-time ranges and bit's 0 or 1.
// SQLite stores any value in any column; the adapter wraps each value written into a typed
// column (and each CAST or CONVERT to such a type) in norvix_store, which converts the value
// as the server does or fails with the server's error.
struct StoredType {
    enum Kind {
        None = 0,   // nothing to keep: float's neighbours, text(max), unknown names
        Char = 1,
        TinyInt, SmallInt, Int, BigInt,
        Decimal, Money, SmallMoney,
        Float,
        DateTime, SmallDateTime,
        Bit,
    };
    Kind kind = None;
    int size = 0;    // Char: the length; Decimal: the precision
    int scale = 0;   // Decimal
};

// "varchar(5)", "decimal(18, 2)", "money", "nvarchar(max)" ... as written in a declaration.
StoredType storedTypeOf(const QString &declared);

// The conversion as SQL text around `expression`: norvix_store(expr, kind, size, scale
// [, 'table', 'column']). The names go into the truncation error, as the server names them.
QString storeCall(const StoredType &type, const QString &expression, const QString &table = {}, const QString &column = {});

// norvix_store and norvix_divisor (division and modulo by zero are errors, as on the server).
void registerStoredTypeFunctions(sqlite3 *db);

// An error raised inside SQLite with the server's error number travels in the message as
// "\x01<number>\x01<text>"; these read it back.
QString numberedMessage(int number, const QString &text);
bool splitNumberedMessage(const QString &message, int *number, QString *text);

} // namespace db::embedded
