#include "db/embedded/StaleJournals.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace db::embedded {

namespace {

const QString kMainFile = QStringLiteral(".norvix-main.sqlite");
constexpr int kGateByte = 0;    // held exclusively while an engine opens the folder
constexpr int kUsersByte = 1;   // held shared by every open engine

#ifdef Q_OS_WIN
bool lockByte(void *h, int byte, bool exclusive, bool wait)
{
    OVERLAPPED o = {};
    o.Offset = DWORD(byte);
    const DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(HANDLE(h), flags, 0, 1, 0, &o) != 0;
}
void unlockByte(void *h, int byte)
{
    OVERLAPPED o = {};
    o.Offset = DWORD(byte);
    UnlockFileEx(HANDLE(h), 0, 1, 0, &o);
}
#else
// Open-file-description locks: they belong to this engine's descriptor, so two engines of
// one process see each other, and closing one descriptor leaves the other's locks alone.
bool lockByte(int fd, int byte, short type, bool wait)
{
    struct flock l = {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = 1;
#ifdef F_OFD_SETLK
    const int cmd = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
    const int cmd = wait ? F_SETLKW : F_SETLK;
#endif
    for (;;) {
        if (fcntl(fd, cmd, &l) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}
#endif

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
    const QString path = QDir(folder).filePath(kMainFile + QStringLiteral("-users"));
#ifdef Q_OS_WIN
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    m_handle = h;
    if (!lockByte(h, kGateByte, true, true))
        return;
    if (lockByte(h, kUsersByte, true, false)) {
        m_alone = true;
        clearStaleJournals(folder);
        unlockByte(h, kUsersByte);
    }
    lockByte(h, kUsersByte, false, true);
    unlockByte(h, kGateByte);
#else
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return;   // a read-only folder: nobody can have left anything there either
    if (!lockByte(m_fd, kGateByte, F_WRLCK, true))
        return;
    if (lockByte(m_fd, kUsersByte, F_WRLCK, false)) {
        m_alone = true;
        clearStaleJournals(folder);
    }
    // From exclusive to shared in one step; other openers wait at the gate meanwhile.
    lockByte(m_fd, kUsersByte, F_RDLCK, true);
    lockByte(m_fd, kGateByte, F_UNLCK, false);
#endif
}

FolderUsers::~FolderUsers()
{
#ifdef Q_OS_WIN
    if (m_handle)
        CloseHandle(HANDLE(m_handle));
#else
    if (m_fd >= 0)
        ::close(m_fd);   // releases this descriptor's locks
#endif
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
