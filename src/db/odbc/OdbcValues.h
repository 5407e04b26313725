#pragma once

#include "db/odbc/OdbcApi.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

namespace db::odbc {

// How text parameters are typed. SQL Server compares a varchar column with an nvarchar
// parameter by converting the column, row by row, so an index on it is scanned instead of
// sought; text that the database's code page holds therefore goes as varchar, which an
// nvarchar column also takes without loss. Text the code page cannot hold, and text written to
// or compared with a column known to be nvarchar, goes as nvarchar.
struct TextBinding {
    int codePage = 0;          // of the current database; 0 when unknown: all text as nvarchar
    QVector<bool> national;    // per parameter, true when its column is nvarchar; may be short
};

// True when every character of `text` has a place in the Windows code page (ASCII in all of
// them; the whole of 1252 and of Latin-1; everything in UTF-8, 65001).
bool fitsCodePage(const QString &text, int codePage);

// The SQL type a text parameter is bound as.
SQLSMALLINT textSqlType(const QString &text, int codePage, bool nationalColumn);

// The `?` parameters of one statement, bound from QVariants. The buffers live here until the
// statement has run, as ODBC reads them only at execution.
class ParameterBinding {
public:
    void bind(SQLHSTMT stmt, const QVector<QVariant> &params, const TextBinding &text = {});

private:
    struct Slot {
        QByteArray data;
        SQLLEN indicator = 0;
    };
    std::vector<Slot> m_slots;
};

// A described result column.
struct ColumnInfo {
    QString name;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT scale = 0;
};

QList<ColumnInfo> describeColumns(SQLHSTMT stmt, SQLSMALLINT count);

// Reads column `index` (1-based) of the current row: integers as qlonglong, approximate and
// exact numbers as double (exact ones without fraction digits as qlonglong), date-times as
// QDateTime, dates as QDate, binary as QByteArray, everything else as QString; NULL as a
// null QVariant. Long values are read in pieces.
QVariant readColumn(SQLHSTMT stmt, SQLUSMALLINT index, const ColumnInfo &column);

// True for the types that SQL Server cannot compare with `=` (text, ntext, image, and the
// (max) types, which report no size).
bool isLongType(SQLSMALLINT sqlType, SQLULEN size);

// Parses an exact number's text ("12.3400", "-5") into qlonglong when it has no fraction
// and fits, else into the double nearest to it, every digit of the column's `scale` kept.
QVariant exactNumber(const QString &text, int scale);

} // namespace db::odbc
