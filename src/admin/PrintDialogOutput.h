#pragma once

#include "admin/ReportOutput.h"

// Reports go to the printer the operator picks in Qt's print dialog (which also offers
// printing to a PDF file), landscape by default.
class PrintDialogOutput : public ReportOutput {
public:
    bool print(const QString &title, const Painter &paint, QString *error) override;

    // Makes this the program's default report output (once).
    static void installAsDefault();
};
