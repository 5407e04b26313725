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
    QStringList problems;         // what was wrong with the file, one line each

    int buttonCount() const;
    static const int kButtons = 73;

    static ModuleCatalogue parse(const QString &text, const QString &source);
    // The program folder's modules.txt when present, else the shipped one.
    static ModuleCatalogue load();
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
