#pragma once

#include <QDateTime>

namespace platform {

// The program's clock. Tests install a SettableClock to stand at 01:59 or 02:00:05.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class SettableClock : public Clock {
public:
    explicit SettableClock(QDateTime t = QDateTime::currentDateTime()) : m_now(std::move(t)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceSecs(qint64 s) { m_now = m_now.addSecs(s); }
private:
    QDateTime m_now;
};

// The clock every part of the program reads. setClock(nullptr) restores the system clock;
// the caller keeps ownership of the clock it installs.
const Clock &clock();
void setClock(const Clock *c);

} // namespace platform
