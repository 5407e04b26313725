#pragma once

#include <QString>
#include <functional>

// What WriteLog needs of the program-wide log window. The window side provides it; without
// one (the command line) WriteLog prints each entry instead.
class LogView {
public:
    virtual ~LogView() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    // Makes the window visible where the user left it, without taking the keyboard from the
    // window the administrator works in and without covering it.
    virtual void showWithoutFocus() = 0;
    // Adds one entry with its separator (see WriteLog). A window overrides this to insert
    // only the new text, so a long night's log does not rewrite itself on every entry.
    virtual void add(const QString &entry, bool appendAtEnd);
};

// Returns the live log window, creating a fresh empty one when it was closed.
using LogViewProvider = std::function<LogView *()>;
void setLogViewProvider(LogViewProvider provider);
