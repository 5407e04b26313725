#include "db/Driver.h"

#include "db/DbError.h"

namespace db {

namespace {

// "[database]..sp_<procedure> @Resource = N'resource', ", both names quoted.
QString lockCall(const char *procedure, const QString &database, const QString &resource)
{
    return u'[' + QString(database).replace(u']', QStringLiteral("]]")) + QStringLiteral("]..sp_") + QLatin1String(procedure)
        + QStringLiteral(" @Resource = N'") + QString(resource).replace(u'\'', QStringLiteral("''")) + QStringLiteral("', ");
}

} // namespace

void Driver::queryRows(const QString &sql, const QVector<QVariant> &params, const RowSink &sink)
{
    const ResultSet result = query(sql, false, params);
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
    const int result = rs.rows.isEmpty() || rs.rows.first().isEmpty() ? 0 : rs.rows.first().first().toInt();
    if (result >= 0)
        return true;
    if (result == -1)
        return false;
    throw DbError(QStringLiteral("The update lock could not be taken (sp_getapplock returned %1).").arg(result));
}

void Driver::releaseApplicationLock(const QString &database, const QString &resource)
{
    execute(QStringLiteral("EXEC ") + lockCall("releaseapplock", database, resource)
            + QStringLiteral("@LockOwner = 'Session'"));
}

} // namespace db
