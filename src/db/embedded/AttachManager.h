#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace db::embedded {

// The databases of one folder, each the file <folder>/<lower-case name>.sqlite, attached to
// the connection under their lower-case names on first use. SQLite attaches at most 10 at
// once: the least recently used one that neither the statement at hand nor an open
// transaction needs is detached to make room.
class AttachManager {
public:
    AttachManager(sqlite3 *db, QString folder, std::function<void()> beforeDetach);

    // The attached name of a database; throws "Database 'X' does not exist ..." when it has no file.
    QString attach(const QString &written);
    bool exists(const QString &written) const;
    void create(const QString &written);   // CREATE DATABASE
    void drop(const QString &written);     // DROP DATABASE

    // Databases the running statement uses are never detached under it.
    void pin(const QStringList &schemas);
    void unpinAll() { m_pinned.clear(); }
    QStringList attached() const { return m_lru; }

    static QString schemaName(const QString &written) { return written.toLower(); }

private:
    QString fileOf(const QString &schema) const;
    void makeRoom();
    void pinOne(const QString &schema);
    void exec(const QString &sql);

    sqlite3 *m_db;
    QString m_folder;
    std::function<void()> m_beforeDetach;
    QStringList m_lru;        // least recently used first
    QStringList m_pinned;     // a handful: a list, kept allocated between statements
};

} // namespace db::embedded
