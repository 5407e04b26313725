#include "admin/PrintDialogOutput.h"

#include <QApplication>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

namespace {

// The preview draws through a recording engine; the real print through the printer's own.
bool drawsPreview(const QPrinter &printer)
{
    const QPaintEngine *engine = printer.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

} // namespace

void PrintDialogOutput::previewDialog(QPrinter &printer, const std::function<void(QPrinter *)> &paintRequested)
{
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(printer.docName() + QStringLiteral(" - Print Preview"));
    if (const QScreen *screen = dialog.screen()) {
        const QRect room = screen->availableGeometry();
        dialog.resize(room.width() * 4 / 5, room.height() * 4 / 5);
    }
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paintRequested);
    dialog.exec();
}

bool PrintDialogOutput::print(const QString &title, const Painter &paint, QString *error)
{
    m_written.clear();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageOrientation(QPageLayout::Landscape);
    bool printed = false;
    QString why;
    m_preview(printer, [&](QPrinter *target) {
        if (drawsPreview(*target)) {
            paint(*target, nullptr);
            return;
        }
        // "Print to File (PDF)": written whole or not at all, and never through a link, as the
        // command line writes it.
        if (target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty()) {
            PdfReportOutput pdf(target->outputFileName(), target->pageLayout());
            printed = pdf.print(title, paint, &why);
            m_written = pdf.writtenFile();
            return;
        }
        printed = paint(*target, &why);
    });
    // Closing the preview without printing is no error.
    if (error)
        *error = printed ? QString() : why;
    return printed;
}

void PrintDialogOutput::installAsDefault()
{
    static PrintDialogOutput output;
    setDefaultReportOutput(&output);
}
