#include "site/SecretInput.h"

#include <cstdio>
#include <memory>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#else
#include <io.h>
#endif

namespace site {

namespace {

#ifndef _WIN32
// Turns the terminal's echo off for its lifetime, and back on even when reading fails.
class EchoOff {
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};
#endif

} // namespace

bool stdinIsTerminal()
{
#ifndef _WIN32
    return isatty(STDIN_FILENO) == 1;
#else
    return _isatty(_fileno(stdin)) != 0;
#endif
}

bool readInputLine(const QString &prompt, bool echo, int maxLength, QString *line, QString *why)
{
    const bool terminal = stdinIsTerminal();
    QByteArray bytes;
    {
#ifndef _WIN32
        // Off before the prompt shows, so nothing typed after it is ever echoed.
        std::unique_ptr<EchoOff> quiet;
        if (terminal && !echo)
            quiet = std::make_unique<EchoOff>();
#endif
        if (terminal) {
            std::fputs(prompt.toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
        }
        // Read byte by byte up to the line end: a bounded read that leaves the rest of the input alone.
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
            if (bytes.size() >= qsizetype(maxLength) * 4) {
                *why = QStringLiteral("the input line is longer than %1 characters").arg(maxLength);
                return false;
            }
            bytes.append(char(c));
        }
        if (c == EOF && bytes.isEmpty()) {
            *why = QStringLiteral("nothing was read from standard input");
            return false;
        }
    }
    if (terminal && !echo)
        std::fputs("\n", stderr);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    *line = QString::fromLocal8Bit(bytes);
    if (line->size() > maxLength) {
        *why = QStringLiteral("the input line is longer than %1 characters").arg(maxLength);
        return false;
    }
    return true;
}

} // namespace site
