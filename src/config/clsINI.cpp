/*
 * Implements the name = value file on top of textfile: each read scans the lines from the top, and
 * each write only appends.
 */
#include "config/clsINI.h"

#include "config/TextFile.h"

#include <QFileInfo>

bool clsINI::CheckINI()
{
    if (QFileInfo::exists(m_fileLoc))
        return true;
    ResetINI();
    return false;
}

void clsINI::ReadINI(const QString &VarName, QVariant &VarValue)
{
    // The integer 0 stays when no line matches. The first match returns at once, so a later
    // duplicate is never seen.
    VarValue = QVariant(0);
    const QString wanted = VarName.toLower();
    QString name, value;
    for (const QString &line : textfile::readLines(m_fileLoc)) {
        if (textfile::splitNameValue(line, &name, &value) && name.toLower() == wanted) {
            VarValue = QVariant(value);
            return;
        }
    }
}

void clsINI::ResetINI()
{
    textfile::createEmpty(m_fileLoc);
}

void clsINI::WriteINI(const QString &VarName, const QString &Value)
{
    textfile::appendLine(m_fileLoc, VarName + QStringLiteral(" = ") + Value);
}
