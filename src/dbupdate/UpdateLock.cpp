#include "dbupdate/UpdateLock.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/embedded/EmbeddedDriver.h"

QString DatabaseUpdateLock::acquireSql()
{
    // A time-out of 0 asks once: 0 granted, -1 held by another session, below that an error.
    return QStringLiteral("DECLARE @result int; "
                          "EXEC @result = [%1]..sp_getapplock @Resource = N'%2', @LockMode = 'Exclusive', "
                          "@LockOwner = 'Session', @LockTimeout = 0; "
                          "SELECT @result AS result")
        .arg(Database, Resource);
}

QString DatabaseUpdateLock::releaseSql()
{
    return QStringLiteral("EXEC [%1]..sp_releaseapplock @Resource = N'%2', @LockOwner = 'Session'").arg(Database, Resource);
}

DatabaseUpdateLock::Outcome DatabaseUpdateLock::acquire(QString *error)
{
    if (m_held)
        return Outcome::Acquired;
    if (!m_c) {
        if (error)
            *error = QStringLiteral("No database connection to lock.");
        return Outcome::Failed;
    }
    try {
        if (auto *embedded = dynamic_cast<db::EmbeddedDriver *>(m_c->driver())) {
            m_held = embedded->tryApplicationLock(Database, Resource);
            return m_held ? Outcome::Acquired : Outcome::HeldElsewhere;
        }
        const int result = m_c->scalar(acquireSql()).toInt();
        if (result >= 0) {
            m_held = true;
            return Outcome::Acquired;
        }
        if (result == -1)
            return Outcome::HeldElsewhere;
        if (error)
            *error = QStringLiteral("The update lock could not be taken (sp_getapplock returned %1).").arg(result);
        return Outcome::Failed;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return Outcome::Failed;
    }
}

void DatabaseUpdateLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    try {
        if (auto *embedded = dynamic_cast<db::EmbeddedDriver *>(m_c->driver()))
            embedded->releaseApplicationLock(Database, Resource);
        else if (m_c->isOpen())
            m_c->execute(releaseSql());
    } catch (...) {
        // A connection that dropped has already given the session's lock up.
    }
}
