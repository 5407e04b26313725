#pragma once

#include <QString>

namespace db::embedded {

// Copies each database of an embedded site folder (<name>.sqlite) into `into`, every file as
// one consistent state. The originals are opened read-only and only read: nothing in the
// site folder is created, written or cleared, and a writer waits at most for one file's copy.
// Throws DbError when a database cannot be read (also when a killed run left a journal that
// only a writer may roll back). Returns the number of databases copied.
int snapshotSite(const QString &folder, const QString &into);

} // namespace db::embedded
