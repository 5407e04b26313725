#pragma once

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
};

// An A4 landscape PDF at `path`, replaced only when the whole report was written; a pipe or a
// device there is written in place.
class PdfReportOutput : public ReportOutput {
public:
    explicit PdfReportOutput(QString path) : m_path(std::move(path)) {}
    bool print(const QString &title, const Painter &paint, QString *error) override;
private:
    QString m_path;
};

// The output reports go to: the one installed with setReportOutput, else the program's
// default (the window side installs the print dialog), else none, which refuses to print.
ReportOutput &reportOutput();
// The caller keeps ownership; nullptr removes it.
void setReportOutput(ReportOutput *output);
void setDefaultReportOutput(ReportOutput *output);
