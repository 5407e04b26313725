/*
 * The folder is chosen in this order: one given to setProgramFolder, then the executable's folder
 * once a QCoreApplication exists, otherwise the current folder.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
QString &chosenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setProgramFolder(const QString &folder)
{
    // A relative name resolves against the current folder at the time of this call.
    chosenFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace platform
