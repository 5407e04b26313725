#pragma once

#include "db/Driver.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace db { class Connection; }

// Reference-number repair: a reference number (RefNum, ReferenceNum) must belong to one
// admission. The check reads a table's reference numbers in order, finds every later
// admission that reuses an earlier admission's number, and writes a script that renames
// that admission's number in the checked table and in the four related tables: the second
// admission gets the number & "XW", the third & "XW2", and so on, each number one that the
// table does not hold yet. The database itself is never changed; the operator reviews and runs the script.
namespace refnums {

// The tables the repair window offers, in the order it lists them.
const QStringList &candidateTables();
inline const QString DefaultTable = QStringLiteral("[RADIOLOGY].[dbo].[tbOBULRequest]");
inline const QString ScriptFileName = QStringLiteral("Update.SQL");
// program folder & "/Update.SQL"
QString defaultScriptPath();

// A table name as the check accepts it: an identifier or a bracketed identifier, optionally
// qualified by schema and database (a.b.c, a..c, a.b). Blanks around it are ignored.
bool isTableName(const QString &text);
QString notATableNameMessage(const QString &text);

// "Select  refnum,idnum,idnum,transdate from <table> order by refnum,TRANSDATE asc"
QString checkQuery(const QString &table);

// The five statements and the separator for one clash, CR LF line ends: the admission's uses
// of `refNum` become `newRefNum`. The numbers are written as literals that a batch splitter
// cannot cut (quotes doubled, line breaks spelled out), so the script runs whatever the data
// holds.
QString clashBlock(const QString &table, const QString &refNum, const QString &idNum, const QString &newRefNum);

// A number as SQL Server's default collation compares it: letter case and trailing blanks
// do not count.
QString collationKey(const QString &text);

} // namespace refnums

struct RefNumClash {
    int row = 0;          // its row in the rows read
    QString refNum;
    QString idNum;
    QString newRefNum;    // what the script renames it to
};

struct RefNumCheck {
    db::ResultSet rows;              // refnum, idnum, idnum, transdate, in the query's order
    QVector<RefNumClash> clashes;
    QString error;                   // empty when the script was written
    bool ok() const { return error.isEmpty(); }
};

// Runs the check of `table` on `conn` and replaces `scriptPath` with the script (an empty
// file when nothing clashes). A name that is not a table name is refused before any query;
// a failing query writes nothing. Reference numbers that begin with "OR" (receipt numbers,
// any letter case) are passed over, and a blank or NULL reference number identifies nothing:
// neither is ever a clash nor the first use of a number. `yield` runs now and then during
// the walk. Numbers are compared as the database compares them (collationKey).
RefNumCheck CheckRefNums(db::Connection &conn, const QString &table, const QString &scriptPath,
                         const std::function<void()> &yield = {});
