#include "db/embedded/StaleJournals.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace db::embedded {

namespace {

const QString kMainFile = QStringLiteral(".norvix-main.sqlite");
constexpr int kGateByte = 0;    // held exclusively while an engine opens the folder
constexpr int kUsersByte = 1;   // held shared by every open engine

// Reading a file with a hot journal makes SQLite roll the journal back (and delete it).
void readOnce(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A journal's header starts with a magic number that SQLite writes only when it syncs the
// journal, before the first page of the database file is overwritten. Without it the file was
// never changed under the journal: SQLite ignores such a journal (and would overwrite it at the
// next write), so it can go.
bool mayHaveChangedTheFile(const QString &journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray magic = f.read(8);
    return magic.size() == 8 && magic.count('\0') != 8;
}

} // namespace

FolderUsers::FolderUsers(const QString &folder)
{
    if (!m_file.open(QDir(folder).filePath(kMainFile + QStringLiteral("-users"))))
        return;   // a read-only folder: nobody can have left anything there either
    if (!m_file.lock(kGateByte, LockFile::Mode::Exclusive, true))
        return;
    if (m_file.lock(kUsersByte, LockFile::Mode::Exclusive, false))
        clearStaleJournals(folder);
    // From exclusive to shared; other openers wait at the gate meanwhile.
    m_file.lock(kUsersByte, LockFile::Mode::Shared, true);
    m_file.unlock(kGateByte);
}

int clearStaleJournals(const QString &folder)
{
    const QDir dir(folder);
    const QDir::Filters files = QDir::Files | QDir::Hidden;
    int cleared = 0;
    bool journalLeft = false;
    for (const QString &journal : dir.entryList({QStringLiteral("*-journal")}, files)) {
        const QString path = dir.filePath(journal);
        const QString database = path.chopped(int(qstrlen("-journal")));
        if (QFile::exists(database) && mayHaveChangedTheFile(path))
            readOnce(database);
        if (QFile::exists(path) && (!QFile::exists(database) || !mayHaveChangedTheFile(path)))
            QFile::remove(path);
        if (QFile::exists(path))
            journalLeft = true;   // not rolled back: its super-journal must stay
        else
            ++cleared;
    }
    if (journalLeft)
        return cleared;
    for (const QString &super : dir.entryList({kMainFile + QStringLiteral("-mj*")}, files))
        if (QFile::remove(dir.filePath(super)))
            ++cleared;
    return cleared;
}

} // namespace db::embedded
