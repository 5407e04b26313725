/*
 * Keeps one global pointer to the installed progress display and hands out a display that does
 * nothing while none is installed.
 */
#include "update/DownloadProgress.h"

namespace update {

namespace {
class NoProgress : public DownloadProgress {
public:
    void showWindow() override {}
    void hideWindow() override {}
    void setFileSize(const QString &) override {}
    void setDownloaded(const QString &) override {}
};
DownloadProgress *g_progress = nullptr;
} // namespace

DownloadProgress &downloadProgress()
{
    // A static instance, so the reference returned always stays valid.
    static NoProgress none;
    return g_progress ? *g_progress : none;
}

void setDownloadProgress(DownloadProgress *progress) { g_progress = progress; }

} // namespace update
