#pragma once

#include <QSizePolicy>
#include <QWidget>

// A control that appears and disappears keeps its room in the layout, so that nothing else
// moves under the pointer when it does.
inline void keepPlaceWhenHidden(QWidget *w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}
