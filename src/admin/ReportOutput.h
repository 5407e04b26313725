#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;

// Where a printed report goes. The window asks the operator through the print dialog; the
// command line and the tests write a PDF file instead.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    // Opens the paged device for the report titled `title` and lets `paint` fill it. Returns
    // false when nothing was printed: *error says why, and stays empty when the operator
    // cancelled.
    using Painter = std::function<bool(QPagedPaintDevice &device, QString *error)>;
    virtual bool print(const QString &title, const Painter &paint, QString *error) = 0;
    // The PDF file the last successful print wrote; empty when it went to a printer.
    virtual QString writtenFile() const { return {}; }
};

// A PDF at `path` (A4 landscape unless another page layout is given), replaced only when the
// whole report was written; a pipe or a device there is written in place.
class PdfReportOutput : public ReportOutput {
public:
    explicit PdfReportOutput(QString path, const QPageLayout &layout = a4Landscape());
    bool print(const QString &title, const Painter &paint, QString *error) override;
    QString writtenFile() const override { return m_written; }
    static QPageLayout a4Landscape();
private:
    QString m_path;
    QPageLayout m_layout;
    QString m_written;
};

// The output reports go to: the one installed with setReportOutput, else the program's
// default (the window side installs the print dialog), else none, which refuses to print.
ReportOutput &reportOutput();
// The caller keeps ownership; nullptr removes it.
void setReportOutput(ReportOutput *output);
void setDefaultReportOutput(ReportOutput *output);
