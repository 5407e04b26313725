#pragma once

#include "db/embedded/LockFile.h"

#include <QString>

namespace db::embedded {

// Who has a folder of databases open, across processes. Every open engine holds a shared lock
// on <folder>/.norvix-main.sqlite-users for its life; an engine that opens the folder while
// no other holds it clears what killed runs left behind (see clearStaleJournals) before it
// takes its own shared lock. Opening is serialised by a second lock on the same file, so no
// engine can start a commit while another is clearing.
class FolderUsers {
public:
    explicit FolderUsers(const QString &folder);
    FolderUsers(const FolderUsers &) = delete;
    FolderUsers &operator=(const FolderUsers &) = delete;

private:
    LockFile m_file;
};

// A commit that changes several database files first writes a super-journal (<main file>-mjN)
// naming the files' journals, then writes its name into each journal as it syncs it, and
// deletes it as its commit point. A process killed before that point leaves it behind. SQLite
// rolls a hot journal back when its file is next read, and deletes the super-journal with the
// last journal that names it; but a super-journal that no journal names yet (the kill came
// before the journals were synced, which is most of the time) is never deleted, and neither is
// a journal that was never synced (its header is still zero, so SQLite ignores it until the
// next write to that file).
// With no other process using the folder: reads every file whose journal may have changed it
// (SQLite rolls it back), removes the journals that never changed their file or whose file is
// gone, and then, when no journal is left, the super-journals. Returns the files cleared.
int clearStaleJournals(const QString &folder);

} // namespace db::embedded
