#pragma once

#include <QDateTime>
#include <QString>

class QAbstractItemModel;
class QPagedPaintDevice;

// The heading of a printed grid: the title, an optional line under it (a date range) and
// the moment it was printed.
struct GridReportHeading {
    QString title;
    QString subtitle;
    QDateTime printed;
};

// Prints every row of a grid model on a paged device (a printer or a PDF file): on each page
// the heading, the column headers and as many rows as fit, with the cells' background
// colours, and "Page n of m" at the foot. Columns without a header are left out; the others
// are as wide as their widest text, printed smaller (down to 5 points) when the grid is
// wider than the page; text that still does not fit is cut with an ellipsis. Returns the number of pages, or 0 with *error when the device cannot be
// painted on.
int renderGridReport(QPagedPaintDevice &device, const QAbstractItemModel &model, const GridReportHeading &heading,
                     QString *error = nullptr);
