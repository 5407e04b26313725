/*
 * Copies each *.sqlite database of a folder, in name order and skipping dot-prefixed names, into
 * another folder through SQLite's online backup. For each file, a read-only source connection and
 * a read-write copy connection live in Handle objects, so both close on every path, including when
 * a DbError is thrown. The first file that fails stops the loop, and copies made before it stay in
 * place.
 */
#include "db/embedded/SiteSnapshot.h"
#include "db/DbError.h"

#include <QDir>
#include <sqlite3.h>

namespace db::embedded {

namespace {

// Owns one connection and closes it when it leaves scope. A failed open usually still leaves a
// handle whose message error() reads; only a null handle means allocation failed.
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
    QString error() const { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); }
};

} // namespace

int snapshotSite(const QString &folder, const QString &into)
{
    const QDir site(folder);
    if (!site.exists())
        throw DbError(QStringLiteral("Cannot open the embedded database folder '%1': the folder does not exist.")
                          .arg(QDir::toNativeSeparators(folder)));
    int copied = 0;
    // The engine's own main file holds no tables and is not a database of the site.
    for (const QString &name : site.entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name)) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QByteArray from = site.filePath(name).toUtf8();
        const QByteArray to = QDir(into).filePath(name).toUtf8();
        Handle source, copy;
        if (sqlite3_open_v2(from.constData(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("Cannot read %1: %2").arg(name, source.error()));
        // While a writer holds the source, the read is retried for up to 30 seconds before the
        // step fails as busy.
        sqlite3_busy_timeout(source.db, 30000);
        if (sqlite3_open_v2(to.constData(), &copy.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("Cannot create the copy of %1: %2").arg(name, copy.error()));
        sqlite3_backup *backup = sqlite3_backup_init(copy.db, "main", source.db, "main");
        if (!backup)
            throw DbError(QStringLiteral("Cannot copy %1: %2").arg(name, copy.error()));
        // All pages in one step: one read transaction, so the copy is one committed state.
        const int rc = sqlite3_backup_step(backup, -1);
        // Finished before rc is checked, so the backup object is released even when the step
        // failed.
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw DbError(QStringLiteral("Cannot read %1: %2").arg(name, QString::fromUtf8(sqlite3_errstr(rc))));
        ++copied;
    }
    return copied;
}

} // namespace db::embedded
