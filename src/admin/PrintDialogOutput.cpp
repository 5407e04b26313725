#include "admin/PrintDialogOutput.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

bool PrintDialogOutput::print(const QString &title, const Painter &paint, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted) {
        if (error)
            error->clear();
        return false;
    }
    return paint(printer, error);
}

void PrintDialogOutput::installAsDefault()
{
    static PrintDialogOutput output;
    setDefaultReportOutput(&output);
}
