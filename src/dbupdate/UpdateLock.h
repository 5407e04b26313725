#pragma once

#include <QString>

namespace db { class Connection; }

// One database update at a time per database: two administration workstations whose
// nightly cycles start in the same minute must not both run the same pending scripts.
// The lock belongs to the connection's session (SQL Server's sp_getapplock with session
// ownership; a file lock held by the embedded engine), so a workstation that dies or loses
// its connection gives it up. Held from acquire() until release() or destruction.
class DatabaseUpdateLock {
public:
    enum class Outcome { Acquired, HeldElsewhere, Failed };

    explicit DatabaseUpdateLock(db::Connection *connection) : m_c(connection) {}
    ~DatabaseUpdateLock() { release(); }
    DatabaseUpdateLock(const DatabaseUpdateLock &) = delete;
    DatabaseUpdateLock &operator=(const DatabaseUpdateLock &) = delete;

    // Never waits. On Failed, `error` says why (the lock could not even be asked for).
    Outcome acquire(QString *error);
    void release();

    static inline const QString Database = QStringLiteral("PATIENT_DATA");
    static inline const QString Resource = QStringLiteral("NORVIX database update");
    static inline const QString HeldElsewhereText = QStringLiteral("Another workstation is updating this database.");

private:
    db::Connection *m_c;
    bool m_held = false;
};
