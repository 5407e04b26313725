#pragma once

#include "update/DownloadProgress.h"

namespace update {

// Downloads shown in the wait window (frmPlsWait). Only showWindow creates the window:
// a fresh one clears the cancel flag as it loads, so a window closed by Cancel must not be
// recreated by the progress updates of the transfer it just stopped.
class WaitWindowProgress : public DownloadProgress {
public:
    void showWindow() override;
    void hideWindow() override;
    void setFileSize(const QString &text) override;
    void setDownloaded(const QString &text) override;
};

} // namespace update
