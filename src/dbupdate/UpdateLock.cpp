#include "dbupdate/UpdateLock.h"

#include "db/Connection.h"
#include "db/DbError.h"

DatabaseUpdateLock::DatabaseUpdateLock(std::unique_ptr<db::Connection> own) : m_own(std::move(own)), m_c(m_own.get()) {}

DatabaseUpdateLock::~DatabaseUpdateLock() { release(); }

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
        m_held = m_c->tryApplicationLock(Database, Resource);
        return m_held ? Outcome::Acquired : Outcome::HeldElsewhere;
    } catch (const std::exception &e) {
        if (error)
            *error = db::errorDescription(e);
        return Outcome::Failed;
    }
}

void DatabaseUpdateLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    try {
        if (m_c->isOpen())
            m_c->releaseApplicationLock(Database, Resource);
    } catch (...) {
        // A connection that dropped has already given the session's lock up.
    }
}

bool DatabaseUpdateLock::stillHeld(QString *error)
{
    if (!m_held)
        return false;
    try {
        if (m_c->isOpen() && m_c->holdsApplicationLock(Database, Resource))
            return true;
        m_held = false;
    } catch (const std::exception &e) {
        // Not known to be held: the work stops, and release() still gives it up if it is.
        if (error)
            *error = db::errorDescription(e);
    }
    return false;
}
