#pragma once

#include <QTimer>

namespace billing {

// A timer's Enabled property: switching on a running timer leaves its count as it is.
inline void setTimerEnabled(QTimer *timer, bool enabled)
{
    if (enabled && !timer->isActive())
        timer->start();
    else if (!enabled)
        timer->stop();
}

} // namespace billing
