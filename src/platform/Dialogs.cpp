/*
 * Sends every message box and question through one replaceable Dialogs object. dialogs() returns
 * the current one, and setDialogs(nullptr) restores the file-level ConsoleDialogs, which prints
 * the box and answers without waiting. ScriptedDialogs records each box in shown and pops its
 * answers from a queue.
 */
#include "platform/Dialogs.h"

#include <QDebug>
#include <cstdio>

namespace platform {

namespace {

// Picks the answer that commits to nothing: OK for a plain box, No where No is offered, otherwise
// Cancel. The last return covers a value outside the enumeration.
Answer safeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::No;
    case Buttons::OkCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

bool offers(Buttons buttons, Answer a)
{
    switch (buttons) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel: return a != Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    }
    return false;
}

ConsoleDialogs consoleDialogs;
Dialogs *current = &consoleDialogs;

} // namespace

Answer ConsoleDialogs::ask(const QString &text, const QString &title, Buttons buttons)
{
    const QByteArray line = (title.isEmpty() ? text : title + QStringLiteral(": ") + text).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return safeAnswer(buttons);
}

ScriptedDialogs::~ScriptedDialogs()
{
    if (!m_answers.isEmpty())
        qWarning("ScriptedDialogs: %d scripted answer(s) were never asked for", int(m_answers.size()));
}

Answer ScriptedDialogs::ask(const QString &text, const QString &title, Buttons buttons)
{
    shown.append({title, text, buttons});
    // A plain OK box never takes a queued answer, so a script lists only the answers to questions.
    // For example, queue(Yes), then message(), then yesNo() returns true.
    if (buttons == Buttons::Ok || m_answers.isEmpty())
        return safeAnswer(buttons);
    const Answer a = m_answers.takeFirst();
    if (!offers(buttons, a))
        qWarning("ScriptedDialogs: scripted answer does not fit the box \"%s\"", qPrintable(text));
    return a;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    out.reserve(shown.size());
    for (const Shown &s : shown)
        out.append(s.text);
    return out;
}

Dialogs &dialogs() { return *current; }
void setDialogs(Dialogs *d) { current = d ? d : &consoleDialogs; }

} // namespace platform
