#pragma once

#include "db/Driver.h"

#include <QString>

namespace db::odbc {

// The results of one batch as the driver hands them out, one at a time: SQLExecDirect gives
// the first, SQLMoreResults each later one. SQL Server goes on with a batch after most errors,
// so an error is one more step of the walk, not its end.
class BatchCursor {
public:
    enum class Step {
        Result,   // a result is current: rows, or a count of rows affected
        NoRows,   // a change that touched no row
        Error,    // this statement failed; `error` holds the server's text
        End,      // no more results (or the driver cannot go on after an error)
    };
    virtual ~BatchCursor() = default;
    virtual Step first(QString *error) = 0;
    virtual Step next(QString *error) = 0;
    virtual int columnCount() = 0;
    virtual qint64 rowCount() = 0;          // -1 when unknown (SET NOCOUNT ON, a SELECT)
    virtual void readRows(ResultSet &into) = 0;
    // The current result handed over row by row; by default read whole first.
    virtual void streamRows(const RowSink &sink);
};

// Walks every result; returns the rows affected by the last statement that reported a count
// (-1 when none did). Throws DbError with the text of every error of the batch, one per line,
// once the walk is over.
qint64 executeBatch(BatchCursor &cursor);

// Walks every result and returns the first one that has columns (ADO's Open on a source),
// reporting every error of the batch as executeBatch does: an error raised after the SELECT
// is not lost.
ResultSet queryBatch(BatchCursor &cursor);
// queryBatch, the first result with columns (each of them when the sink asks for every result)
// handed to `sink` as it is fetched.
void queryBatchRows(BatchCursor &cursor, const RowSink &sink);

} // namespace db::odbc
