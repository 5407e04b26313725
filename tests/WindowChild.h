#pragma once

#include <QWidget>

// A control of a window under test by its objectName; a missing one ends the test run.
template <class T> T *windowChild(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
