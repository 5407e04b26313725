#pragma once

#include <QString>
#include <memory>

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
    // On a connection of the lock's own, closed after the lock is released: a reconnect of
    // the program's shared connection (after a failed billing pass) cannot end its session.
    explicit DatabaseUpdateLock(std::unique_ptr<db::Connection> own);
    ~DatabaseUpdateLock();
    DatabaseUpdateLock(const DatabaseUpdateLock &) = delete;
    DatabaseUpdateLock &operator=(const DatabaseUpdateLock &) = delete;

    // Never waits. On Failed, `error` says why (the lock could not even be asked for).
    Outcome acquire(QString *error);
    // Asks the server whether the session still holds the lock. False when it was lost, or
    // when the question got no answer (then `error` says why): the work must stop.
    bool stillHeld(QString *error = nullptr);
    void release();

    static inline const QString Database = QStringLiteral("PATIENT_DATA");
    static inline const QString Resource = QStringLiteral("NORVIX database update");
    static inline const QString HeldElsewhereText = QStringLiteral("Another workstation is updating this database.");
    // %1: what stopped ("the cycle", "Run All"), %2: the script that was not run.
    static inline const QString LostText = QStringLiteral("The update lock was lost; %1 stopped before script %2.");

private:
    std::unique_ptr<db::Connection> m_own;
    db::Connection *m_c;
    bool m_held = false;
};
