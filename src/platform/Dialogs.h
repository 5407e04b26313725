#pragma once

#include <QString>
#include <QStringList>
#include <QList>

namespace platform {

enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

// Every message box and question of the program goes through here, so that tests read
// their texts and answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual Answer ask(const QString &text, const QString &title, Buttons buttons) = 0;

    void message(const QString &text, const QString &title = QString()) { ask(text, title, Buttons::Ok); }
    bool yesNo(const QString &text, const QString &title = QString()) { return ask(text, title, Buttons::YesNo) == Answer::Yes; }
};

Dialogs &dialogs();
// The caller keeps ownership; nullptr restores the default (which prints and answers the
// safe way: No, Cancel or OK).
void setDialogs(Dialogs *d);

// Prints each box to stderr and answers the safe way, so a command run without a window
// never blocks: OK for a message, No for a Yes/No question, Cancel when Cancel is offered
// without No.
class ConsoleDialogs : public Dialogs {
public:
    Answer ask(const QString &text, const QString &title, Buttons buttons) override;
};

// Records every box and answers questions from a queue (a plain message box takes no
// answer from it). A question with no answer queued answers No (Cancel for OK/Cancel).
// Answers still queued when it is destroyed are reported as a warning.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown { QString title; QString text; Buttons buttons; };
    ~ScriptedDialogs() override;
    Answer ask(const QString &text, const QString &title, Buttons buttons) override;
    void queue(Answer a) { m_answers.append(a); }
    QStringList texts() const;
    QList<Shown> shown;
    int answersLeft() const { return int(m_answers.size()); }
private:
    QList<Answer> m_answers;
};

} // namespace platform
