#pragma once

#include <QDateTime>
#include <QString>

// A local file's dates beside its copy on the update server, and whether the server copy is
// newer. Dates are shown as "mm/dd/yyyy hh:mm:ss", the form the server date arrives in.
namespace update {

// "mm/dd/yyyy hh:mm:ss" of a local date-time; "" for an invalid one.
QString fileDateText(const QDateTime &when);

// The colour rule: true when a server date was read ("mm/dd/yyyy hh:mm:ss") and it lies on
// the same calendar day as the local modification date or on an earlier one. A later time
// on the same day does not count as newer; an empty or unreadable date does.
bool serverNotNewer(const QDateTime &localModified, const QString &serverDate);

struct FileDates {
    QString modified;         // local modification date-time
    QString created;          // local creation date-time ("" where the file system keeps none)
    QString remote;           // the server copy's date; "" when not asked for or not read
    bool serverNotNewer = false;

    // modified | created | remote
    QString text() const;
};

// The dates of RelativePath below the installation's root folder, and with CheckRemote the
// server copy's date through HttpGetFileDate. A missing local file is logged as
// RelativePath & " Does not exist." and gives no dates; a path that leaves the root folder
// is logged and treated as missing.
FileDates GetFileDates(const QString &RelativePath, bool CheckRemote);

} // namespace update
