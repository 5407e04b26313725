#include "db/odbc/OdbcBatch.h"
#include "db/DbError.h"

#include <QStringList>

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

ResultSet queryBatch(BatchCursor &cursor)
{
    QStringList errors;
    ResultSet result;
    bool read = false;
    QString error;
    for (BatchCursor::Step step = cursor.first(&error); step != BatchCursor::Step::End; step = cursor.next(&error)) {
        if (step == BatchCursor::Step::Error)
            errors << error;
        else if (step == BatchCursor::Step::Result && !read && cursor.columnCount() > 0) {
            cursor.readRows(result);
            read = true;
        } else if (step == BatchCursor::Step::Result && !read) {
            result.rowsAffected = cursor.rowCount();   // for a window that shows the counts
        }
    }
    throwCollected(errors);
    return result;
}

} // namespace db::odbc
