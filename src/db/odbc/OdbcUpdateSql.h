#pragma once

#include "db/Driver.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db::odbc {

// The single table named by a SELECT's FROM, as written ("Billing..tbBill", "[db].[dbo].[t]"),
// or an empty string when the result comes from a join, several tables, a derived table or a
// UNION (such a result cannot be written back).
QString baseTableOf(const QString &select);

// A multi-part name split into its parts, brackets removed: "db..t" -> {"db", "", "t"}.
struct TableName {
    QString catalog;
    QString schema;
    QString table;
};
TableName splitTableName(const QString &name);

QString quoteName(const QString &name);   // [name], a ] inside doubled

// What a write-back needs to know about the base table.
struct TableInfo {
    QStringList columns;          // in table order
    QStringList keyColumns;       // the primary key, empty when there is none
    QString identityColumn;       // empty when none
    QSet<QString> longColumns;    // lower-case names of text/ntext/image/(max) columns
    // Lower-case names of the SQL Server datetime columns. A date parameter goes out as
    // datetime2, which since SQL Server 2016 compares unequal to a datetime ending in .xx3 or
    // .xx7 (stored in 1/300 s); such a column is compared with CAST(? AS datetime).
    QSet<QString> datetimeColumns;
    QSet<QString> nationalColumns;   // lower-case names of the nchar/nvarchar/ntext columns
    bool hasColumn(const QString &name) const;
    QString columnName(const QString &name) const;   // the table's spelling, or empty
};

// The columns that locate a row of the result: the primary key when all its columns are in the
// result, else the identity column when it is, else every result column of the table that can
// be compared with `=`. `isKey` tells the primary key.
QStringList locatorColumns(const TableInfo &table, const QStringList &resultColumns, bool *isKey);

struct SqlText {
    QString sql;
    QVector<QVariant> params;
    QStringList paramColumns;   // per parameter, the column it is stored in or compared with
};

// UPDATE of one row: the changed fields set, the row found by the locator's original values
// (IS NULL for a NULL). TOP (1) unless the locator is a key, so that two rows alike in every
// compared column never both change.
SqlText buildUpdate(const UpdateTarget &target, bool locatorIsKey, const QStringList &columns, const Row &original,
                      const QVector<int> &changed, const Row &current, const QSet<QString> &datetimeColumns);

// INSERT of the set fields (DEFAULT VALUES when none).
SqlText buildInsert(const QString &table, const QStringList &columns, const QVector<int> &set, const Row &values);

// SELECT of the given columns of one row found by the given column values.
SqlText buildReadBack(const QString &table, const QStringList &selectColumns, const QStringList &whereColumns,
                        const QVector<QVariant> &whereValues, bool top1, const QSet<QString> &datetimeColumns);

// Per parameter of `st`, whether its column is one of the table's national (nvarchar) columns.
QVector<bool> nationalParams(const SqlText &st, const TableInfo &table);

// The primary-key columns of a SQL Server table in key order, read from the catalog views of
// the database the name gives (the current one when it gives none), whatever the current one is.
SqlText buildPrimaryKeyQuery(const QString &catalog, const QString &schema, const QString &table);

} // namespace db::odbc
