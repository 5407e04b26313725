/*
 * Loads the component names from components.txt in the program folder, or from the data folder's
 * copy when the program folder has none, one name per trimmed, non-comment line.
 */
#include "update/ComponentList.h"

#include "platform/DataDir.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kFileName = QStringLiteral("components.txt");
}

QStringList ComponentList::parse(const QString &text)
{
    QStringList names;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        // Trimming also removes a trailing carriage return, so files with Windows line ends parse
        // the same.
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names.append(line);
    }
    return names;
}

ComponentList ComponentList::load()
{
    ComponentList list;
    list.source = QDir(platform::programFolder()).filePath(kFileName);
    // The fallback applies only when the file is absent; a program-folder file that exists but
    // cannot be read is reported, not skipped.
    if (!QFileInfo::exists(list.source))
        list.source = QDir(platform::dataDir()).filePath(kFileName);
    QFile f(list.source);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        list.problem = QStringLiteral("The component list %1 cannot be read: %2")
                           .arg(QDir::toNativeSeparators(list.source), f.errorString());
        return list;
    }
    list.names = parse(QString::fromUtf8(f.readAll()));
    return list;
}
