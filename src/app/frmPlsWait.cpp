/*
 * Shows a download's file size and progress in two labels with a Cancel button; creating the
 * window shows it, and Cancel or Escape sets the shared download-cancel flag and closes it.
 */
#include "app/frmPlsWait.h"
#include "ui_frmPlsWait.h"

#include "app/SharedState.h"
#include "app/WindowRegistry.h"

#include <QCoreApplication>
#include <QShortcut>

frmPlsWait::frmPlsWait(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::frmPlsWait>())
{
    m_ui->setupUi(this);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &frmPlsWait::cmdCancel_Click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_ui->cmdCancel, &QPushButton::click);
    // Form_Load: show, let the window paint, and start with no cancel pending.
    show();
    // Lets the window paint before the caller's download loop starts, and clears any cancel left
    // over from an earlier download.
    QCoreApplication::processEvents();
    shared::setDownloadCancelled(false);
}

frmPlsWait::~frmPlsWait() = default;

void frmPlsWait::setFileSize(const QString &text) { m_ui->lblFileSize->setText(text); }
void frmPlsWait::setDownloaded(const QString &text) { m_ui->lblDownloaded->setText(text); }

void frmPlsWait::cmdCancel_Click()
{
    shared::setDownloadCancelled(true);
    close();
}

void installWaitWindow()
{
    windows::registerWindow(QStringLiteral("frmPlsWait"), [] { return new frmPlsWait; });
}
