#pragma once

#include <QWidget>
#include <memory>

namespace Ui { class frmPlsWait; }

// "Please wait" window of file downloads: size, progress and Cancel, which sets the
// download-cancel flag that every download loop tests before its next read.
class frmPlsWait : public QWidget {
    Q_OBJECT
public:
    explicit frmPlsWait(QWidget *parent = nullptr);
    ~frmPlsWait() override;

    void setFileSize(const QString &text);
    void setDownloaded(const QString &text);

private:
    void cmdCancel_Click();

    std::unique_ptr<Ui::frmPlsWait> m_ui;
};

// Registers the wait window (the update folder makes it the display of download progress).
void installWaitWindow();
