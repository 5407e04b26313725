// Pictures of the admin window as a person sees it, for docs/: run by scripts/shots-admin.sh
// under an X server with a window manager, so that the frames are the real ones. It opens the
// window on a fresh demo site, unlocks it, and saves each tab, the update-server fields, the
// audit report and its print preview.
//
// shots_admin OUTDIR SUFFIX [--font-pt N]

#include "admin/frmAdminTools.h"
#include "app/DemoSite.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

QString g_out, g_suffix;

void settle(int ms = 500)
{
    QTest::qWait(ms);
}

// The window with its frame, from the screen.
void shoot(QWidget *w, const QString &name)
{
    QPixmap picture;
    // The window manager may not have framed the window yet: wait for it.
    for (int attempt = 0; attempt < 10 && picture.width() < 10; ++attempt) {
        settle();
        const QRect frame = w->frameGeometry();
        picture = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    const QString file = QDir(g_out).filePath(name + g_suffix + QStringLiteral(".png"));
    picture.save(file);
    QTextStream(stdout) << file << "\n";
}

template <class T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: shots_admin OUTDIR SUFFIX [--font-pt N]\n";
        return 2;
    }
    g_out = args.at(1);
    g_suffix = args.at(2);
    if (const qsizetype at = args.indexOf(QStringLiteral("--font-pt")); at > 0 && at + 1 < args.size()) {
        QFont f = QApplication::font();
        f.setPointSize(args.at(at + 1).toInt());
        QApplication::setFont(f);
    }
    QTemporaryDir site;
    QString error;
    if (!demo::ensureSite(site.path(), &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    platform::setProgramFolder(site.path());

    frmAdminTools w;
    w.timer1()->stop();
    w.move(20, 20);
    w.show();
    shoot(&w, QStringLiteral("admin-locked"));
    child<QLineEdit>(&w, "txtPW")->setText(QStringLiteral("731"));
    auto *tabs = child<QTabWidget>(&w, "sstab2");

    tabs->setCurrentIndex(0);
    shoot(&w, QStringLiteral("admin-settings"));
    QTest::mouseDClick(child<QLabel>(&w, "lblUpdate"), Qt::LeftButton);
    shoot(&w, QStringLiteral("admin-update-server"));
    QTest::mouseDClick(child<QLabel>(&w, "lblUpdate"), Qt::LeftButton);

    tabs->setCurrentIndex(1);
    child<QListWidget>(&w, "lstJobs")->setCurrentRow(0);
    shoot(&w, QStringLiteral("admin-jobs"));

    tabs->setCurrentIndex(2);
    child<QLineEdit>(&w, "txtStartDate")->setText(QStringLiteral("11/12/2026"));
    child<QLineEdit>(&w, "txtEndDate")->setText(QStringLiteral("12/12/2026"));
    child<QPushButton>(&w, "cmdCancelledTrans")->click();
    w.activateWindow();
    shoot(&w, QStringLiteral("admin-audit"));
    // The preview opens modal: its picture is taken while it shows, then it is closed.
    QTimer::singleShot(1500, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(top); preview && preview->isVisible()) {
                shoot(preview, QStringLiteral("admin-audit-preview"));
                preview->reject();
            }
    });
    child<QPushButton>(&w, "cmdPrintCancelled")->click();
    child<QPushButton>(&w, "cmdRecentLogin")->click();
    shoot(&w, QStringLiteral("admin-audit-logins"));

    tabs->setCurrentIndex(3);
    shoot(&w, QStringLiteral("admin-maintenance"));
    return 0;
}
