/*
 * Maps database names written in statements to SQLite files in one folder and keeps them attached
 * to one connection. attach() serves every use: it reuses an attached schema and moves it to the
 * most recent end of m_lru, or checks the name and file, makes room and attaches. makeRoom()
 * detaches the oldest entry that is neither pinned nor written in an open transaction, and pins
 * last until unpinAll(). create() and drop() add and remove the files through the same list, and
 * the beforeDetach callback runs before every DETACH.
 */
#include "db/embedded/AttachManager.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

namespace db::embedded {

namespace {

// Quotes the name as the statement wrote it, not lower-cased.
QString doesNotExist(const QString &written)
{
    return QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(written);
}

bool validName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#@ -]{0,120}$"));
    const QString lower = name.toLower();
    return re.match(name).hasMatch() && lower != QLatin1String("main") && lower != QLatin1String("temp");
}

} // namespace

AttachManager::AttachManager(sqlite3 *db, QString folder, std::function<void()> beforeDetach)
    : m_db(db), m_folder(std::move(folder)), m_beforeDetach(std::move(beforeDetach))
{
}

QString AttachManager::fileOf(const QString &schema) const
{
    return QDir(m_folder).filePath(schema + QStringLiteral(".sqlite"));
}

// SQLite's returned message, or the connection's last error when none was returned, becomes a
// DbError; sqlite3_free accepts null.
void AttachManager::exec(const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw DbError(msg);
    }
}

// An attached database counts even when its file is gone.
bool AttachManager::exists(const QString &written) const
{
    const QString schema = schemaName(written);
    return validName(written) && (m_lru.contains(schema) || QFile::exists(fileOf(schema)));
}

QString AttachManager::attach(const QString &written)
{
    // A statement run again names its databases as attached, already in lower case: found as
    // written, without making a lower-case copy for every statement.
    int at = int(m_lru.indexOf(written));
    const QString schema = at >= 0 ? written : schemaName(written);
    if (at < 0)
        at = int(m_lru.indexOf(schema));
    // Found: moved to the most recent end, e.g. [a, b, c] with b used becomes [a, c, b].
    if (at >= 0) {
        if (at != m_lru.size() - 1)
            m_lru.move(at, m_lru.size() - 1);
        pinOne(schema);
        return schema;
    }
    if (!validName(written) || !QFile::exists(fileOf(schema)))
        throw DbError(doesNotExist(written));
    // Room is made before ATTACH so the attach limit is not hit; the path and name go in as bound
    // values, not as SQL text.
    makeRoom();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS ?2", -1, &stmt, nullptr);
    const QByteArray file = fileOf(schema).toUtf8();
    const QByteArray name = schema.toUtf8();
    sqlite3_bind_text(stmt, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    m_lru.append(schema);
    pinOne(schema);
    return schema;
}

void AttachManager::pinOne(const QString &schema)
{
    if (!m_pinned.contains(schema))
        m_pinned.append(schema);
}

void AttachManager::makeRoom()
{
    // A negative new value only reads the current limit.
    const int limit = sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, -1);
    if (m_lru.size() < limit)
        return;
    // Oldest first: with [a, b, c] full and a pinned, b is detached.
    for (int i = 0; i < m_lru.size(); ++i) {
        const QString victim = m_lru.at(i);
        if (m_pinned.contains(victim))
            continue;
        // A database written in the open transaction stays until it ends.
        if (sqlite3_txn_state(m_db, victim.toUtf8().constData()) != SQLITE_TXN_NONE)
            continue;
        if (m_beforeDetach)
            m_beforeDetach();
        exec(QStringLiteral("DETACH DATABASE \"%1\"").arg(victim));
        m_lru.removeAt(i);
        return;
    }
    // Every attached database is pinned or in the transaction, so none can go.
    throw DbError(QStringLiteral("The embedded engine can use at most %1 databases at once in one statement or transaction.")
                      .arg(limit));
}

void AttachManager::create(const QString &written)
{
    if (!validName(written))
        throw DbError(QStringLiteral("Incorrect syntax near '%1'.").arg(written));
    const QString schema = schemaName(written);
    if (exists(written))
        throw DbError(QStringLiteral("Database '%1' already exists. Choose a different database name.").arg(written));
    QDir().mkpath(m_folder);
    QFile f(fileOf(schema));
    // Made exclusively: a name already taken, a planted link included, is never written through.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DbError(QStringLiteral("CREATE DATABASE failed. Could not create the file '%1'.").arg(f.fileName()));
    f.close();
    attach(written);
    // Rollback journal, not WAL: a commit across several database files stays atomic.
    exec(QStringLiteral("PRAGMA \"%1\".journal_mode = DELETE").arg(schema));
    exec(QStringLiteral("CREATE TABLE \"%1\".norvix_database (name TEXT)").arg(schema));
    // Creating and dropping a table makes SQLite write its header into the zero-length file,
    // leaving a database with no tables.
    exec(QStringLiteral("DROP TABLE \"%1\".norvix_database").arg(schema));
}

void AttachManager::drop(const QString &written)
{
    const QString schema = schemaName(written);
    if (!exists(written))
        throw DbError(QStringLiteral("Cannot drop the database '%1', because it does not exist or you do not have permission.")
                          .arg(written));
    // Detached before its files are removed, and dropped from the list so a later attach treats it
    // as new.
    if (m_lru.contains(schema)) {
        if (m_beforeDetach)
            m_beforeDetach();
        exec(QStringLiteral("DETACH DATABASE \"%1\"").arg(schema));
        m_lru.removeAll(schema);
    }
    QFile::remove(fileOf(schema));
    QFile::remove(fileOf(schema) + QStringLiteral("-journal"));
}

void AttachManager::pin(const QStringList &schemas)
{
    for (const QString &s : schemas)
        pinOne(s);
}

} // namespace db::embedded
