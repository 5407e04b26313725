#pragma once

#include <QString>

namespace billing {

// The multi-line log box of a billing window (Text1), as the passes write it: emptied at
// the start of a pass, text added at the end.
class LogBox {
public:
    virtual ~LogBox() = default;
    virtual void clear() = 0;
    virtual void append(const QString &text) = 0;
    virtual QString text() const = 0;

    // LogLine: a carriage return, a line feed and the text, at the end.
    void logLine(const QString &line) { append(QStringLiteral("\r\n") + line); }
};

// The log box without a window: the command line prints it, tests read it.
class StringLogBox : public LogBox {
public:
    void clear() override { m_text.clear(); }
    void append(const QString &text) override { m_text += text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

} // namespace billing
