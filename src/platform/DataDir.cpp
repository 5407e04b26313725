/*
 * Finds the shipped data folder in order: the environment variable, then folders relative to the
 * executable, then the compiled-in source path.
 */
#include "platform/DataDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

QString dataDir()
{
    const QString env = qEnvironmentVariable("NORVIX_DATA_DIR");
    if (!env.isEmpty())
        return env;
    if (QCoreApplication::instance()) {
        const QDir exe(QCoreApplication::applicationDirPath());
        // The first existing folder wins. It is cleaned, so "../data" yields no dotted path.
        for (const QString &rel : {QStringLiteral("data"), QStringLiteral("../data"), QStringLiteral("../share/norvix-studio/data")})
            if (QFileInfo(exe.filePath(rel)).isDir())
                return QDir::cleanPath(exe.filePath(rel));
    }
    return QStringLiteral(NORVIX_SOURCE_DIR "/data");
}

} // namespace platform
