/*
 * Looks a key up in a key=value file, creating the file first and appending the key with its
 * default when no line names it.
 */
#include "config/GetKeyValue.h"

#include "config/TextFile.h"

#include <QFileInfo>

QString GetKeyValue(const QString &FilePath, const QString &Key, const QString &DefaultValue)
{
    if (!QFileInfo::exists(FilePath))
        textfile::createEmpty(FilePath);
    const QString wanted = Key.toLower();
    QString name, value;
    for (const QString &line : textfile::readLines(FilePath)) {
        if (textfile::splitNameValue(line, &name, &value) && name.toLower() == wanted)
            return value;
    }
    // Only the first miss appends, because the next call finds this line and returns the stored
    // default.
    textfile::appendLine(FilePath, Key + u'=' + DefaultValue);
    return QString();
}
