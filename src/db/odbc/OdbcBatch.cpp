#include "db/odbc/OdbcBatch.h"
#include "db/DbError.h"

#include <QStringList>

#include <functional>

namespace db::odbc {

namespace {

void throwCollected(const QStringList &errors)
{
    if (!errors.isEmpty())
        throw DbError(errors.join(QLatin1Char('\n')));
}

} // namespace

qint64 executeBatch(BatchCursor &cursor)
{
    QStringList errors;
    qint64 affected = -1;
    QString error;
    for (BatchCursor::Step step = cursor.first(&error); step != BatchCursor::Step::End; step = cursor.next(&error)) {
        if (step == BatchCursor::Step::Error) {
            errors << error;
        } else if (step == BatchCursor::Step::NoRows) {
            affected = 0;
        } else if (cursor.columnCount() == 0) {
            // A count of -1 (SET NOCOUNT ON) leaves the last known count standing.
            const qint64 n = cursor.rowCount();
            if (n >= 0)
                affected = n;
        }
    }
    throwCollected(errors);
    return affected;
}

void BatchCursor::streamRows(const RowSink &sink)
{
    ResultSet result;
    readRows(result);
    sink.columns(result.columns);
    for (const Row &row : std::as_const(result.rows))
        sink.row(row);
}

namespace {

// Walks every result: `readFirst` reads the first one that has columns (each of them with
// `every`). Returns the count of the first result without columns before it, for a window that
// shows the counts.
qint64 walkToFirstResult(BatchCursor &cursor, const std::function<void()> &readFirst, bool every = false)
{
    QStringList errors;
    qint64 affected = -1;
    bool read = false;
    QString error;
    for (BatchCursor::Step step = cursor.first(&error); step != BatchCursor::Step::End; step = cursor.next(&error)) {
        if (step == BatchCursor::Step::Error)
            errors << error;
        else if (step == BatchCursor::Step::Result && (!read || every) && cursor.columnCount() > 0) {
            readFirst();
            read = true;
        } else if (step == BatchCursor::Step::Result && !read) {
            affected = cursor.rowCount();
        }
    }
    throwCollected(errors);
    return affected;
}

} // namespace

ResultSet queryBatch(BatchCursor &cursor)
{
    ResultSet result;
    const qint64 affected = walkToFirstResult(cursor, [&] { cursor.readRows(result); });
    if (!result.hasRows())
        result.rowsAffected = affected;
    return result;
}

void queryBatchRows(BatchCursor &cursor, const RowSink &sink)
{
    walkToFirstResult(cursor, [&] { cursor.streamRows(sink); }, sink.everyResult);
}

} // namespace db::odbc
