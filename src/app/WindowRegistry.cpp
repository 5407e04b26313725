/*
 * Maps window names to factories and keeps at most one live instance per name; get builds a window
 * on demand, and show also raises and activates it.
 */
#include "app/WindowRegistry.h"

#include <QHash>
#include <QPointer>

namespace windows {

namespace {
struct Entry {
    Factory factory;
    QPointer<QWidget> instance;
};
QHash<QString, Entry> &table()
{
    static QHash<QString, Entry> t;
    return t;
}
}

void registerWindow(const QString &name, Factory factory)
{
    // Registering a name again replaces its factory but leaves any open instance alone.
    table()[name].factory = std::move(factory);
}

bool isRegistered(const QString &name) { return table().contains(name); }

QWidget *existing(const QString &name)
{
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->instance.data();
}

QWidget *get(const QString &name)
{
    auto it = table().find(name);
    if (it == table().end())
        return nullptr;
    // The QPointer becomes null once the window is deleted, so this check is what brings a fresh
    // factory call.
    if (!it->instance) {
        QWidget *w = it->factory();
        // Closing a window unloads it: the next use starts from a fresh one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        it->instance = w;
    }
    return it->instance;
}

QWidget *show(const QString &name)
{
    QWidget *w = get(name);
    if (w) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}

} // namespace windows
