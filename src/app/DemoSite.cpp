#include "app/DemoSite.h"

#include "config/SharedConnection.h"
#include "db/DbError.h"
#include "db/SampleHospital.h"

#include <QDir>
#include <QFileInfo>

namespace demo {

QString connectionString(const QString &dir)
{
    const QString db = QDir(QFileInfo(dir).absoluteFilePath()).filePath(QStringLiteral("db"));
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=password").arg(db);
}

bool ensureSite(const QString &dir, QString *error)
{
    const QDir root(QFileInfo(dir).absoluteFilePath());
    try {
        if (!root.mkpath(QStringLiteral("db")))
            throw db::DbError(QStringLiteral("Cannot create the folder %1").arg(root.filePath(QStringLiteral("db"))));
        const QString dbFolder = root.filePath(QStringLiteral("db"));
        if (!db::sampleHospitalExists(dbFolder))
            db::createSampleHospital(dbFolder);
        if (!QFileInfo::exists(root.filePath(QStringLiteral("DBServer.txt"))))
            SaveDBServer(root.absolutePath(), connectionString(root.absolutePath()));
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace demo
