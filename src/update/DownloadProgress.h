#pragma once

#include <QString>

// What a download shows while it runs: the wait window with the transfer's size and
// progress. The core has no widgets; the window side installs the real display, and
// without one (the command line, unit tests) downloads show nothing.
namespace update {

class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    virtual void setFileSize(const QString &text) = 0;
    virtual void setDownloaded(const QString &text) = 0;
};

// The installed display, or one that shows nothing. The caller keeps ownership;
// nullptr goes back to showing nothing.
DownloadProgress &downloadProgress();
void setDownloadProgress(DownloadProgress *progress);

// Hides the wait window when it goes out of scope, on every way out of a download.
struct HideWaitWindow {
    ~HideWaitWindow() { downloadProgress().hideWindow(); }
};

} // namespace update
