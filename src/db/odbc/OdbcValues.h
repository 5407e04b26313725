#pragma once

#include "db/odbc/OdbcApi.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

namespace db::odbc {

// The `?` parameters of one statement, bound from QVariants. The buffers live here until the
// statement has run, as ODBC reads them only at execution.
class ParameterBinding {
public:
    void bind(SQLHSTMT stmt, const QVector<QVariant> &params);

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
