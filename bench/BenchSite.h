#pragma once

// What the benchmarks share: where their sites live, and the bare SQLite connection they are
// measured against.

#include "db/Connection.h"
#include "db/SampleHospital.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVector>
#include <sqlite3.h>

#include <initializer_list>

namespace bench {

// A QTemporaryDir template in /dev/shm when it can be written: on a disk every commit waits for
// its sync, which both sides of a ratio pay alike and which would hide the cost of the layers
// above SQLite that the ratios measure. The variable `chooser`, when set, names another folder.
inline QString scratchTemplate(const char *chooser = nullptr)
{
    QString root = chooser ? qEnvironmentVariable(chooser) : QString();
    if (root.isEmpty()) {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        root = shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    }
    return root + QStringLiteral("/norvix-bench-XXXXXX");
}

// One SQLite connection on a site's folder with the named database files attached under their
// names, statements prepared once and finalized with it.
class BareSite {
public:
    BareSite(const QString &folder, std::initializer_list<const char *> databases)
    {
        sqlite3_open(QDir(folder).filePath(QStringLiteral(".norvix-main.sqlite")).toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 30000);
        for (const char *name : databases)
            exec(QStringLiteral("ATTACH DATABASE '%1/%2.sqlite' AS %2").arg(folder, QLatin1String(name)));
    }
    ~BareSite()
    {
        for (sqlite3_stmt *s : std::as_const(m_prepared))
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    BareSite(const BareSite &) = delete;
    BareSite &operator=(const BareSite &) = delete;

    sqlite3 *db() const { return m_db; }
    void exec(const QString &sql) { sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
        m_prepared.append(s);
        return s;
    }
    // Steps a statement to its end and resets it.
    static void done(sqlite3_stmt *s)
    {
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
    }
    static QString text(sqlite3_stmt *s, int c)
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)));
    }

private:
    sqlite3 *m_db = nullptr;
    QVector<sqlite3_stmt *> m_prepared;
};

// A store "demo" in `folder` with the table d of the ten digits 0..9 (or only `digits` of them),
// through the program's own connection; returns its connection string.
inline QString digitsStore(const QString &folder, const QString &digits = QStringLiteral("(0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"))
{
    QFile(folder + QStringLiteral("/demo.sqlite")).open(QIODevice::WriteOnly);
    const QString cs = db::embeddedConnectionString(folder, QStringLiteral("demo"));
    db::Connection c;
    c.open(cs);
    c.execute(QStringLiteral("CREATE TABLE d (i int)"));
    c.execute(QStringLiteral("INSERT INTO d VALUES ") + digits);
    return cs;
}

} // namespace bench
