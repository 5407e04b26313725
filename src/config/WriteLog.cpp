/*
 * Sends each log entry to the log view that the installed provider returns. With no provider, or
 * when the provider returns null, the entry goes to stdout instead.
 */
#include "config/WriteLog.h"

#include <cstdio>

namespace {
LogViewProvider &provider()
{
    // As a function-local static, the provider is built on first use, whatever order static
    // objects start in.
    static LogViewProvider p;
    return p;
}
} // namespace

void setLogViewProvider(LogViewProvider p)
{
    provider() = std::move(p);
}

void LogView::add(const QString &entry, bool appendAtEnd)
{
    setText(composeLog(text(), entry, appendAtEnd));
}

QString composeLog(const QString &existing, const QString &entry, bool appendAtEnd)
{
    return appendAtEnd ? existing + LogSeparator + entry : entry + LogSeparator + existing;
}

void WriteLog(const QString &Text, bool AppendAtEnd)
{
    LogView *view = provider() ? provider()() : nullptr;
    if (!view) {
        // The entry is printed in the local 8-bit encoding, one entry per line, and flushed so it
        // shows at once.
        const QByteArray line = Text.toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return;
    }
    view->add(Text, AppendAtEnd);
    view->showWithoutFocus();
}
