#include "app/DemoSite.h"

#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "db/DbError.h"
#include "db/SampleHospital.h"

#include <QDir>
#include <QFileInfo>

namespace demo {

namespace {

// A folder that `demo` made: DIR/db beside DIR/DBServer.txt, holding the sample hospital.
bool isDemoStore(const QString &folder)
{
    const QFileInfo db(folder);
    return db.fileName() == u"db" && QFileInfo::exists(db.absolutePath() + QStringLiteral("/DBServer.txt"))
        && db::sampleHospitalExists(db.absoluteFilePath());
}

// The database-update window connects to the host of the "UpdateServer" setting. The sample
// hospital carries an Updates store of its own, and the demo uses it for this run, unless the
// operator chose a server. The setting is per user, so it is not stored: a second demo site
// of the same user, even one running at the same time, keeps to its own store. A setting that
// names a demo's store (one an earlier version stored) or a folder since removed counts as
// unchosen.
void pointUpdateServerAt(const QString &dbFolder)
{
    const QString current = settings::updateServer();
    const QString embedded = QStringLiteral("embedded:");
    const QString folder = current.startsWith(embedded) ? current.mid(embedded.size()) : QString();
    const bool chosen = current != settings::DefaultUpdateServer
        && !(!folder.isEmpty() && (!QFileInfo(folder).isDir() || isDemoStore(folder)));
    if (!chosen)
        settings::overrideForThisRun(settings::UpdateServer, embedded + dbFolder);
}

} // namespace

void useOwnStoreWhenDemo(const QString &programFolder)
{
    // The sample hospital in DIR/db is enough: a demo whose DBServer.txt went missing still
    // has its own store, and the doctor says what is wrong with the connection file alone.
    const QString dbFolder = QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral("db")));
    if (db::sampleHospitalExists(dbFolder))
        pointUpdateServerAt(dbFolder);
}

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
        if (!db::sampleHospitalExists(dbFolder)) {
            // Some databases but not all: a site made by an earlier version, before the sample
            // hospital grew. Building over it would fail half-way; rebuilding it would throw
            // away what was done on it. The operator decides.
            if (!QDir(dbFolder).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty())
                throw db::DbError(QStringLiteral("The demo site in %1 was made by an earlier version of the program and "
                                                 "lacks some of the sample hospital's databases. Delete the folder to "
                                                 "make a new demo site.")
                                      .arg(QDir::toNativeSeparators(root.absolutePath())));
            db::createSampleHospital(dbFolder);
        }
        if (!QFileInfo::exists(root.filePath(QStringLiteral("DBServer.txt"))))
            SaveDBServer(root.absolutePath(), connectionString(root.absolutePath()));
        pointUpdateServerAt(QDir::cleanPath(dbFolder));
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace demo
