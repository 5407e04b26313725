#include "app/modWin.h"

#include "app/WindowRegistry.h"
#include "config/Module1.h"
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "config/Val.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <algorithm>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

const QString kPlacementApp = QStringLiteral("DEZI");
const char *const kBorderStyle = "BorderStyle";

// The stored number, or 0 when it is missing, not numeric, or not positive.
int storedPlacement(const QString &section, const QString &key)
{
    const double v = Val(GetSetting(kPlacementApp, section, key));
    return v > 0 ? int(v) : 0;
}

} // namespace

void setFixedSingleBorder(QWidget *frm)
{
    frm->setProperty(kBorderStyle, 1);
    frm->setFixedSize(frm->size());
}

bool hasFixedSingleBorder(const QWidget *frm) { return frm->property(kBorderStyle).toInt() == 1; }

void RestoreWindowPlacement(QWidget *frm)
{
    const QString section = frm->windowTitle();
    if (!hasFixedSingleBorder(frm)) {
        if (int w = storedPlacement(section, QStringLiteral("Width")))
            frm->resize(w, frm->height());
        if (int h = storedPlacement(section, QStringLiteral("Height")))
            frm->resize(frm->width(), h);
    }
    if (int left = storedPlacement(section, QStringLiteral("Left")))
        frm->move(left, frm->pos().y());
    if (int top = storedPlacement(section, QStringLiteral("Top")))
        frm->move(frm->pos().x(), top);
    keepOnScreen(frm);
    switch (storedPlacement(section, QStringLiteral("WinState"))) {
    case 1: frm->setWindowState(frm->windowState() | Qt::WindowMinimized); break;
    case 2: frm->setWindowState(frm->windowState() | Qt::WindowMaximized); break;
    default: break;
    }
}

void showWithoutFocus(QWidget *frm)
{
    if (!frm->isHidden())
        return;
    QWidget *inUse = QApplication::activeWindow();
    frm->setAttribute(Qt::WA_ShowWithoutActivating);
    frm->show();
    if (inUse && inUse != frm)
        inUse->raise();
}

void keepOnScreen(QWidget *frm)
{
    const QRect frame = frm->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame adds its title bar and borders to the client size. Before the window is first
    // shown the window manager has not framed it yet: reserve a title bar and borders, or a
    // window sized to the whole screen would lose its bottom row below the screen's edge.
    QSize extra = frame.size() - frm->size();
    if (extra.isEmpty() && frm->isWindow() && !frm->isVisible() && !(frm->windowFlags() & Qt::FramelessWindowHint)) {
        const int border = frm->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frm);
        const int title = frm->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frm);
        extra = QSize(2 * border, title + 2 * border);
    }
    if (!hasFixedSingleBorder(frm)) {
        const QSize fits = (area.size() - extra).boundedTo(frm->size()).expandedTo(frm->minimumSize());
        if (fits != frm->size())
            frm->resize(fits);
    }
    const QSize outer = frm->size() + extra;
    const int left = std::clamp(frm->pos().x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int top = std::clamp(frm->pos().y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != frm->pos())
        frm->move(left, top);
}

void keepPlaceWhenHidden(QWidget *w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

void SaveWindowPlacement(QWidget *frm)
{
    if (frm->isMinimized())
        return;
    const QString section = frm->windowTitle();
    // A maximised window stores the normal geometry it will return to. Left and Top are the
    // frame's corner (what move() takes back), so the frame is added to the normal geometry,
    // which is the client area's.
    const QRect normal = frm->isMaximized() ? frm->normalGeometry() : frm->geometry();
    const QPoint topLeft =
        frm->isMaximized() ? normal.topLeft() - (frm->geometry().topLeft() - frm->pos()) : frm->pos();
    const int state = frm->isMaximized() ? 2 : 0;
    SaveSetting(kPlacementApp, section, QStringLiteral("Width"), QString::number(normal.width()));
    SaveSetting(kPlacementApp, section, QStringLiteral("Height"), QString::number(normal.height()));
    SaveSetting(kPlacementApp, section, QStringLiteral("Left"), QString::number(topLeft.x()));
    SaveSetting(kPlacementApp, section, QStringLiteral("Top"), QString::number(topLeft.y()));
    SaveSetting(kPlacementApp, section, QStringLiteral("WinState"), QString::number(state));
}

void SubMain()
{
    if (!windows::show(QStringLiteral("frmLauncherBig"))) {
        // Without a launcher in this build the log window is the console's window.
        WriteLog(QStringLiteral("NORVIX Management Studio " NORVIX_VERSION " started."), false);
    }
    QCoreApplication::processEvents();

    if (settings::autoUpdate() == 1)
        windows::show(QStringLiteral("frmUpdateDB"));

    OpenDB();
}

QString fixedPitchFamily()
{
    static const QString found = [] {
        // The system's "fixed" font is only a name that font matching may resolve to a
        // proportional face; a family the font database itself reports as fixed-pitch is not.
        const QStringList preferred = {QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                                       QStringLiteral("Liberation Mono"), QStringLiteral("Noto Mono"),
                                       QStringLiteral("Courier New")};
        const QStringList installed = QFontDatabase::families();
        for (const QString &family : preferred)
            if (installed.contains(family) && QFontDatabase::isFixedPitch(family))
                return family;
        for (const QString &family : installed)
            if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
                return family;
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return found;
}
