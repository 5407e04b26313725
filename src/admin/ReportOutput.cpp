/*
 * Routes printed reports to an output chosen at run time and supplies a PDF-file output.
 * reportOutput() picks the installed output, else the default, else a built-in one that refuses
 * every print. PdfReportOutput::print opens the output file, lets the caller's painter fill a
 * QPdfWriter on it, and commits the file only when painting succeeded.
 */
#include "admin/ReportOutput.h"

#include "platform/OutputFile.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace {

// Last resort of reportOutput(): it prints nothing and points the operator to PDF instead.
class NoReportOutput : public ReportOutput {
public:
    bool print(const QString &, const Painter &, QString *error) override
    {
        if (error)
            *error = QStringLiteral("No printer is available here; save the report as a PDF file instead.");
        return false;
    }
};

// installed wins over fallback. Neither is owned here, so each object must outlive its use.
ReportOutput *installed = nullptr;
ReportOutput *fallback = nullptr;

} // namespace

PdfReportOutput::PdfReportOutput(QString path, const QPageLayout &layout) : m_path(std::move(path)), m_layout(layout) {}

QPageLayout PdfReportOutput::a4Landscape()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

bool PdfReportOutput::print(const QString &title, const Painter &paint, QString *error)
{
    // Cleared first so a failed print leaves writtenFile() empty rather than naming an earlier
    // file.
    m_written.clear();
    platform::OutputFile file = platform::OutputFile::named(m_path);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The writer is scoped to this block, so it is gone before commit() runs.
        QPdfWriter pdf(&file.device());
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("NORVIX Management Studio"));
        pdf.setResolution(300);
        pdf.setPageLayout(m_layout);
        if (!paint(pdf, error)) {
            // A device that refused the bytes is the reason a page could not be started.
            if (error && file.device().error() != QFileDevice::NoError)
                *error = QDir::toNativeSeparators(m_path) + QStringLiteral(": ") + file.device().errorString();
            // Discards the partial output so the file at m_path is not replaced.
            file.cancel();
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    m_written = m_path;
    return true;
}

ReportOutput &reportOutput()
{
    static NoReportOutput none;
    if (installed)
        return *installed;
    return fallback ? *fallback : none;
}

void setReportOutput(ReportOutput *output)
{
    installed = output;
}

void setDefaultReportOutput(ReportOutput *output)
{
    fallback = output;
}
