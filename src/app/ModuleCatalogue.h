#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The launcher's module buttons are site data: data/modules.txt, or a file of that name in
// the program folder. Groups and their button counts are fixed by the launcher window.
struct ModuleButton {
    QString caption;
    QString tag;
};

struct ModuleGroup {
    QString frame;        // objectName of the group box; "outside" for the button outside the groups
    QString caption;
    int expected = 0;     // buttons the window has room for in this group
    QList<ModuleButton> buttons;
};

struct ModuleCatalogue {
    QList<ModuleGroup> groups;    // in the window's order, every group present even when empty
    // What was wrong with the file, one line each: the first kShownProblems of them, and how
    // many more there were (a file of millions of bad lines must not fill the memory).
    QStringList problems;
    qint64 moreProblems = 0;

    int buttonCount() const;
    static const int kButtons = 73;
    static const int kShownProblems = 20;
    // A longer line is a problem, read no further: a file without line ends stays bounded.
    static const int kMaxLineBytes = 4096;

    static ModuleCatalogue parse(const QString &text, const QString &source);
    // The program folder's modules.txt when present, else the shipped one.
    static ModuleCatalogue load();
    // load(), read again only when the file it reads changed since the last call: for work
    // that asks for each of many files (an update run installing them).
    static const ModuleCatalogue &current();
    // The problems as one text for a message: each on its line, then "... and N more problems".
    QString problemText() const;

private:
    class Reader;
};

// Replaces the leftmost occurrence of ReplaceWhat (letter case ignored) by ReplaceWith and
// searches again from the left, until none is left. A ReplaceWith that itself holds
// ReplaceWhat would never finish; then each occurrence is replaced once.
void ReplaceString(QString &SourceStr, const QString &ReplaceWhat, const QString &ReplaceWith);

// "\..\" & Tag, or "\..\caption\caption.exe" without the "&" markers when the Tag is empty.
QString ModuleCommand(const QString &caption, const QString &tag);

// The file a module command names: program folder & "\" & command, in this system's path
// form. Outside Windows a module may be installed without ".exe": the name as given is
// tried first.
QString ModuleProgramPath(const QString &programFolder, const QString &command);
bool ModuleExists(const QString &programFolder, const QString &command);
