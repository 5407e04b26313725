/*
 * Passes download progress to the frmPlsWait window through the window registry. showWindow may
 * create the window; hiding and the two text updates act only on a window that already exists and
 * do nothing otherwise.
 */
#include "update/WaitWindowProgress.h"

#include "app/WindowRegistry.h"
#include "app/frmPlsWait.h"

namespace update {

namespace {
const QString WaitWindow = QStringLiteral("frmPlsWait");

// Null when no such window exists or it is not a frmPlsWait, which makes the text updates below do
// nothing.
frmPlsWait *liveWindow() { return qobject_cast<frmPlsWait *>(windows::existing(WaitWindow)); }
} // namespace

void WaitWindowProgress::showWindow()
{
    // windows::get, unlike windows::existing, is the one call here that may make a new window.
    if (QWidget *w = windows::get(WaitWindow))
        w->show();
}

void WaitWindowProgress::hideWindow()
{
    if (QWidget *w = windows::existing(WaitWindow))
        w->hide();
}

void WaitWindowProgress::setFileSize(const QString &text)
{
    if (frmPlsWait *w = liveWindow())
        w->setFileSize(text);
}

void WaitWindowProgress::setDownloaded(const QString &text)
{
    if (frmPlsWait *w = liveWindow())
        w->setDownloaded(text);
}

} // namespace update
