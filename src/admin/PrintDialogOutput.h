#pragma once

#include "admin/ReportOutput.h"

#include <functional>

class QPrinter;

// Reports go first to a print preview, from which the operator prints to the printer of
// Qt's print dialog or to a PDF file (landscape by default). A PDF is written like the
// command line's, whole or not at all, and writtenFile() then names it.
class PrintDialogOutput : public ReportOutput {
public:
    // Shows the pages that `paintRequested` draws on `printer` and returns once the operator
    // printed from the preview or closed it; printing asks `paintRequested` once more, with
    // `printer` set to what the operator chose. Qt's print preview dialog in the program.
    using Preview = std::function<void(QPrinter &printer, const std::function<void(QPrinter *)> &paintRequested)>;
    static void previewDialog(QPrinter &printer, const std::function<void(QPrinter *)> &paintRequested);

    explicit PrintDialogOutput(Preview preview = &previewDialog) : m_preview(std::move(preview)) {}
    bool print(const QString &title, const Painter &paint, QString *error) override;
    QString writtenFile() const override { return m_written; }

    // Makes this the program's default report output (once).
    static void installAsDefault();

private:
    Preview m_preview;
    QString m_written;
};
