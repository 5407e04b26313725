/*
 * Formats file dates as "MM/dd/yyyy HH:mm:ss" in local time and compares a local file with the
 * server copy by calendar day only; GetFileDates gathers a file's modified and created dates and,
 * when asked, the server's date and that comparison.
 */
#include "update/FileDates.h"

#include "config/WriteLog.h"
#include "update/HttpDownload.h"

#include <QFileInfo>
#include <QLocale>

namespace update {

namespace {
const QString DateFormat = QStringLiteral("MM/dd/yyyy HH:mm:ss");
} // namespace

QString fileDateText(const QDateTime &when)
{
    return when.isValid() ? when.toLocalTime().toString(DateFormat) : QString();
}

bool serverNotNewer(const QDateTime &localModified, const QString &serverDate)
{
    // The server's time is taken as it was written, without a zone: both sides are compared
    // by their calendar day only.
    const QDateTime server = QLocale::c().toDateTime(serverDate.trimmed(), DateFormat);
    // An unreadable date never counts as "not newer", so callers go ahead with the download.
    if (!server.isValid() || !localModified.isValid())
        return false;
    // A local file of 03/05 23:00 against a server date of 03/05 08:00 gives 0 days: not newer. A
    // server date of 03/06 gives 1: newer.
    return localModified.toLocalTime().date().daysTo(server.date()) <= 0;
}

QString FileDates::text() const
{
    // Empty fields keep their places between the pipes.
    return modified + u'|' + created + u'|' + remote;
}

FileDates GetFileDates(const QString &RelativePath, bool CheckRemote)
{
    FileDates dates;
    const QString target = localTarget(RelativePath);
    // An empty target means the path leads outside the installation, so every date stays empty.
    if (target.isEmpty()) {
        WriteLog(RelativePath + QStringLiteral(" is outside the installation folder."));
        return dates;
    }
    const QFileInfo local(target);
    if (!local.isFile()) {
        WriteLog(RelativePath + QStringLiteral(" Does not exist."));
        return dates;
    }
    dates.modified = fileDateText(local.lastModified());
    dates.created = fileDateText(local.birthTime());
    if (CheckRemote) {
        dates.remote = HttpGetFileDate(RelativePath);
        dates.serverNotNewer = serverNotNewer(local.lastModified(), dates.remote);
    }
    return dates;
}

} // namespace update
