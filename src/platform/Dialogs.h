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

// Records every box and answers from a queue; questions with no answer queued answer No.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown { QString title; QString text; Buttons buttons; };
    Answer ask(const QString &text, const QString &title, Buttons buttons) override;
    void queue(Answer a) { m_answers.append(a); }
    QStringList texts() const;
    QList<Shown> shown;
    int answersLeft() const { return int(m_answers.size()); }
private:
    QList<Answer> m_answers;
};

} // namespace platform
