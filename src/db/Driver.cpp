/*
 * Builds Driver's queryRows and its application-lock calls on its own query and execute. queryRows
 * reads the whole result first and then hands it on. The lock calls run sp_getapplock,
 * APPLOCK_MODE and sp_releaseapplock with the session as the owner, all qualified by the given
 * database. Database and resource names are quoted by doubling ] and ' before they go into the SQL
 * text.
 */
#include "db/Driver.h"

#include "db/DbError.h"

namespace db {

namespace {

// "[database]..sp_<procedure> @Resource = N'resource', ", both names quoted.
QString lockCall(const char *procedure, const QString &database, const QString &resource)
{
    // Example: a database named a]b becomes [a]]b], and a resource O'Neil becomes N'O''Neil'. The
    // trailing ", " lets callers append more parameters.
    return u'[' + QString(database).replace(u']', QStringLiteral("]]")) + QStringLiteral("]..sp_") + QLatin1String(procedure)
        + QStringLiteral(" @Resource = N'") + QString(resource).replace(u'\'', QStringLiteral("''")) + QStringLiteral("', ");
}

} // namespace

void Driver::queryRows(const QString &sql, const QVector<QVariant> &params, const RowSink &sink)
{
    const ResultSet result = query(sql, false, params);
    // When hasRows is false, the sink receives neither the columns nor any rows.
    if (!result.hasRows())
        return;
    sink.columns(result.columns);
    for (const Row &row : result.rows)
        sink.row(row);
}

bool Driver::tryApplicationLock(const QString &database, const QString &resource)
{
    // A time-out of 0 asks once: 0 granted, -1 held by another session, below that an error.
    const ResultSet rs = query(QStringLiteral("DECLARE @result int; EXEC @result = ")
                                   + lockCall("getapplock", database, resource)
                                   + QStringLiteral("@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; "
                                                    "SELECT @result AS result"),
                               false);
    bool isNumber = false;
    const QVariant answer = rs.rows.isEmpty() || rs.rows.first().isEmpty() ? QVariant() : rs.rows.first().first();
    // A null answer gives 0 but leaves isNumber false, so it throws as "no result" rather than
    // counting as granted.
    const int result = answer.isNull() ? 0 : answer.toInt(&isNumber);
    if (!isNumber)
        throw DbError(QStringLiteral("The update lock could not be taken (sp_getapplock gave no result)."));
    // Any non-negative code counts as granted and -1 as held by another session. Any other code,
    // -3 for example, throws with that code in its text.
    if (result >= 0)
        return true;
    if (result == -1)
        return false;
    throw DbError(QStringLiteral("The update lock could not be taken (sp_getapplock returned %1).").arg(result));
}

bool Driver::holdsApplicationLock(const QString &database, const QString &resource)
{
    // sp_executesql called through the database runs in that database, where the lock lives.
    const ResultSet rs = query(QStringLiteral("EXEC [") + QString(database).replace(u']', QStringLiteral("]]"))
                                   + QStringLiteral("].sys.sp_executesql N'SELECT APPLOCK_MODE(N''public'', @resource, "
                                                    "N''Session'') AS mode', N'@resource nvarchar(255)', @resource = N'")
                                   + QString(resource).replace(u'\'', QStringLiteral("''")) + u'\'',
                               false);
    // A missing row or field and a NULL value both count as no answer and throw.
    const QVariant mode = rs.rows.isEmpty() || rs.rows.first().isEmpty() ? QVariant() : rs.rows.first().first();
    if (mode.isNull())
        throw DbError(QStringLiteral("The update lock could not be checked (APPLOCK_MODE gave no result)."));
    // Only the mode Exclusive, compared without regard to case, counts as held; any other mode
    // gives false.
    return mode.toString().compare(QLatin1String("Exclusive"), Qt::CaseInsensitive) == 0;
}

void Driver::releaseApplicationLock(const QString &database, const QString &resource)
{
    // The release uses the same database-qualified call as the take, so it runs in the database
    // where the lock was taken.
    execute(QStringLiteral("EXEC ") + lockCall("releaseapplock", database, resource)
            + QStringLiteral("@LockOwner = 'Session'"));
}

} // namespace db
