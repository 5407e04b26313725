#include "dbupdate/DbUpdateEnv.h"

#include "app/SharedState.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
#include "dbupdate/UpdateServerConn.h"
#include "platform/Dialogs.h"
#include "update/HttpDownload.h"

#include <QCoreApplication>

namespace {

// HttpGetFile(file, True), read back through the request-failed flag. The flag is cleared
// first so that an earlier failure does not stop this row; a session that could not be opened
// ("Http not open.") counts as a failure too, so a row is never marked run without its file.
bool httpGetFile(const QString &file)
{
    shared::setRequestFailed(false);
    return HttpGetFile(file, true);
}

std::function<bool(const QString &)> &downloader()
{
    static std::function<bool(const QString &)> d = &httpGetFile;
    return d;
}

} // namespace

void setUpdateFileDownloader(std::function<bool(const QString &file)> download)
{
    downloader() = std::move(download);
}

platform::Dialogs &DbUpdateEnv::ask() const
{
    return dialogs ? *dialogs : platform::dialogs();
}

DbUpdateEnv DbUpdateEnv::standard()
{
    DbUpdateEnv env;
    env.local = &shared::connection();
    env.server = &UpdateServerConn();
    env.log = [](const QString &text) { WriteLog(text); };
    env.yield = [] { QCoreApplication::processEvents(); };
    env.reopenLocal = [] { OpenDB(); };
    env.download = [](const QString &file) {
        if (!downloader()) {
            WriteLog(QStringLiteral("Request Fail"));
            return false;
        }
        return downloader()(file);
    };
    return env;
}
