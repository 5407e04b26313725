#pragma once

#include <QString>
#include <QStringList>

// The system's own shared components (".dll" and ".ocx" file names), in the order the
// windows list them: components.txt in the program folder when present, else the shipped
// data/components.txt. Blank lines and lines starting with "#" are not names.
struct ComponentList {
    QStringList names;
    QString source;    // the file the names came from
    QString problem;   // why the file could not be read; empty when it was read

    static ComponentList load();
    static QStringList parse(const QString &text);
};
