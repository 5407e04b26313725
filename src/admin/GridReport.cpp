/*
 * Prints a table model as a paged grid report. layOut measures every shown column at the body
 * font, shrinks the font when the grid is wider than the page, shares the page width among the
 * columns and works out how many rows fit on a page. drawPage then paints the heading, a grey
 * header row, that page's slice of rows and a page number. renderGridReport opens the painter and
 * calls drawPage once per page. Text, alignment and colours all come from the model's roles, so
 * the printout follows whatever the model reports.
 */
#include "admin/GridReport.h"

#include "platform/TextContrast.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

const QColor HeaderBackground(225, 225, 225);

struct Layout {
    QVector<int> columns;       // model columns shown
    QVector<int> left, width;   // per shown column, device pixels
    int pageWidth = 0;
    int pageHeight = 0;
    int rowHeight = 0;
    int headingHeight = 0;      // title, subtitle and printed lines
    int footHeight = 0;
    int rowsPerPage = 1;
    int pages = 1;
    QFont body, bold, title;
};

// The widths the shown columns want at the current fonts: `least` holds the header,
// `more` what the widest cell needs beyond that.
struct Wanted {
    QVector<double> least, more;
    double total() const
    {
        double t = 0;
        for (int i = 0; i < least.size(); ++i)
            t += least.at(i) + more.at(i);
        return t;
    }
};

Wanted measure(QPagedPaintDevice &device, const QAbstractItemModel &model, const Layout &l)
{
    const QFontMetrics bodyMetrics(l.body, &device);
    const QFontMetrics boldMetrics(l.bold, &device);
    // A third of a row height is added as padding to both the header width and the body width of
    // every column.
    const int pad = l.rowHeight / 3;
    Wanted w;
    for (int c : l.columns) {
        int widest = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            widest = std::max(widest, bodyMetrics.horizontalAdvance(model.data(model.index(r, c), Qt::DisplayRole).toString()));
        w.least.append(boldMetrics.horizontalAdvance(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + pad);
        // Example: a 50-pixel header plus a 10-pixel pad gives least 60, and a widest cell of 100
        // pixels gives more 50. Every row is measured, so the cost grows with rows times columns.
        w.more.append(std::max(0.0, double(widest + pad) - w.least.last()));
    }
    return w;
}

void setBodySize(QPagedPaintDevice &device, Layout &l, double points)
{
    l.body = QFont(QStringLiteral("Sans Serif"));
    l.body.setPointSizeF(points);
    l.bold = l.body;
    l.bold.setBold(true);
    // Rows are one and a half line heights tall, rounded up to whole pixels.
    l.rowHeight = int(std::ceil(QFontMetrics(l.body, &device).height() * 1.5));
}

Layout layOut(QPagedPaintDevice &device, const QAbstractItemModel &model, const QRect &area)
{
    constexpr double BodyPoints = 7.0;
    constexpr double SmallestPoints = 5.0;
    Layout l;
    l.pageWidth = area.width();
    l.pageHeight = area.height();
    // Columns with an empty header are not printed, matching the exports.
    for (int c = 0; c < model.columnCount(); ++c)
        if (!model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
            l.columns.append(c);

    // A grid wider than the page is printed smaller, down to a size still legible; only
    // then are long cells cut.
    setBodySize(device, l, BodyPoints);
    Wanted w = measure(device, model, l);
    if (w.total() > l.pageWidth) {
        // The 7-point size is scaled by how far the grid overflows, with 2% slack: a 1200-pixel
        // grid on a 1000-pixel page gives 7 × 1000 / 1200 × 0.98 ≈ 5.7 points, and the size never
        // goes below 5. The columns are measured again because text widths do not scale exactly
        // with the point size.
        setBodySize(device, l, std::max(SmallestPoints, BodyPoints * l.pageWidth / w.total() * 0.98));
        w = measure(device, model, l);
    }

    // Each column gets room for its header first; what the page has left goes to the columns
    // in proportion to what they want beyond that.
    double leastTotal = 0, moreTotal = 0;
    for (int i = 0; i < w.least.size(); ++i) {
        leastTotal += w.least.at(i);
        moreTotal += w.more.at(i);
    }
    // If the headers alone are wider than the page, they are all squeezed by the same factor, and
    // no spare space remains for any more.
    const double leastScale = leastTotal > l.pageWidth ? l.pageWidth / leastTotal : 1.0;
    const double spare = std::max(0.0, l.pageWidth - leastTotal);
    const double moreScale = moreTotal > spare ? spare / moreTotal : 1.0;
    // When every column's extra width fits, the leftover is split equally: a 1000-pixel page with
    // least 600 and more 200 over 4 columns gives each column an extra 50.
    const double extra = moreTotal > spare ? 0.0 : (spare - moreTotal) / std::max<qsizetype>(1, w.least.size());
    double x = 0;
    for (int i = 0; i < w.least.size(); ++i) {
        // Each edge is rounded from the running total rather than each width on its own, so the
        // widths add up to the total without gaps or drift.
        const int from = int(std::lround(x));
        x += w.least.at(i) * leastScale + w.more.at(i) * moreScale + extra;
        l.left.append(from);
        l.width.append(int(std::lround(x)) - from);
    }

    l.title = QFont(QStringLiteral("Sans Serif"), 14, QFont::Bold);
    // The heading is the title plus three rows: subtitle, printed line and one blank row before
    // the header row.
    l.headingHeight = QFontMetrics(l.title, &device).height() + 3 * l.rowHeight;
    l.footHeight = 2 * l.rowHeight;
    // The column header row takes one row on every page as well.
    const int bodySpace = l.pageHeight - l.headingHeight - l.footHeight - l.rowHeight;
    l.rowsPerPage = std::max(1, bodySpace / l.rowHeight);
    // Rounds up, and a model with no rows still prints one page with its heading: 250 rows at 40 a
    // page gives 7 pages.
    l.pages = std::max(1, (int(model.rowCount()) + l.rowsPerPage - 1) / l.rowsPerPage);
    return l;
}

// What a cell shows: its text, where the text sits, and the colours (an invalid background
// leaves the paper white).
struct CellLook {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor background;
    QColor foreground;
};

CellLook look(const QVariant &text, const QVariant &alignment, const QVariant &background, const QVariant &foreground)
{
    CellLook c;
    c.text = text.toString();
    if (alignment.isValid())
        c.alignment = Qt::Alignment(alignment.toInt());
    if (background.isValid() && background.canConvert<QColor>())
        c.background = background.value<QColor>();
    // The model's text colour, else the one that reads on the background.
    c.foreground = foreground.isValid() && foreground.canConvert<QColor>()
        ? foreground.value<QColor>()
        : platform::readableTextColour(c.background.isValid() ? c.background : QColor(Qt::white));
    return c;
}

void drawCell(QPainter &p, const Layout &l, int i, int top, const CellLook &c)
{
    const QRect cell(l.left.at(i), top, l.width.at(i), l.rowHeight);
    if (c.background.isValid())
        p.fillRect(cell, c.background);
    // A pen width of 0 draws a one-pixel cosmetic border at any device resolution.
    p.setPen(QPen(QColor(96, 96, 96), 0));
    p.drawRect(cell);
    p.setPen(QPen(c.foreground, 0));
    const int pad = l.rowHeight / 6;
    const QRect inner = cell.adjusted(pad, 0, -pad, 0);
    // Uses the painter's current font, so callers set the bold or body font first; text wider than
    // the cell is cut with an ellipsis on the right.
    p.drawText(inner, c.alignment, p.fontMetrics().elidedText(c.text, Qt::ElideRight, inner.width()));
}

void drawPage(QPainter &p, const Layout &l, const QAbstractItemModel &model, const GridReportHeading &heading,
              int page)
{
    int y = 0;
    p.setFont(l.title);
    const int titleHeight = p.fontMetrics().height();
    p.drawText(QRect(0, y, l.pageWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, heading.title);
    y += titleHeight;
    p.setFont(l.body);
    if (!heading.subtitle.isEmpty())
        p.drawText(QRect(0, y, l.pageWidth, l.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, heading.subtitle);
    // y advances even without a subtitle, so the printed line keeps its place.
    y += l.rowHeight;
    p.drawText(QRect(0, y, l.pageWidth, l.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Printed ") + heading.printed.toString(QStringLiteral("MM/dd/yyyy hh:mm")));
    // Rows start at headingHeight, which leaves the blank row below the printed line.
    y = l.headingHeight;

    p.setFont(l.bold);
    for (int i = 0; i < l.columns.size(); ++i) {
        const int c = l.columns.at(i);
        drawCell(p, l, i, y, look(model.headerData(c, Qt::Horizontal, Qt::DisplayRole),
                                  model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole), HeaderBackground, {}));
    }
    y += l.rowHeight;

    p.setFont(l.body);
    const int first = page * l.rowsPerPage;
    // The last page holds only the rows that remain.
    const int last = std::min(model.rowCount(), first + l.rowsPerPage);
    for (int r = first; r < last; ++r, y += l.rowHeight) {
        for (int i = 0; i < l.columns.size(); ++i) {
            const QModelIndex at = model.index(r, l.columns.at(i));
            drawCell(p, l, i, y, look(model.data(at, Qt::DisplayRole), model.data(at, Qt::TextAlignmentRole),
                                      model.data(at, Qt::BackgroundRole), model.data(at, Qt::ForegroundRole)));
        }
    }
    // The page number sits in the bottom row, and footHeight keeps the row above it blank.
    p.drawText(QRect(0, l.pageHeight - l.rowHeight, l.pageWidth, l.rowHeight), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Page %1 of %2").arg(page + 1).arg(l.pages));
}

} // namespace

int renderGridReport(QPagedPaintDevice &device, const QAbstractItemModel &model, const GridReportHeading &heading,
                     QString *error)
{
    QPainter p;
    if (!p.begin(&device)) {
        if (error)
            *error = QStringLiteral("The report cannot be printed: the printer or file did not open.");
        return 0;
    }
    // Only the size of the paintable area, in pixels at the device's logical resolution, goes into
    // the layout.
    const QRect area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const Layout l = layOut(device, model, QRect(0, 0, area.width(), area.height()));
    for (int page = 0; page < l.pages; ++page) {
        // Every page after the first needs a new page from the device; if the device refuses,
        // printing stops and 0 is returned.
        if (page > 0 && !device.newPage()) {
            if (error)
                *error = QStringLiteral("The report cannot be printed: no new page after page %1.").arg(page);
            return 0;
        }
        drawPage(p, l, model, heading, page);
    }
    p.end();
    // Returns at least 1 on success, so 0 always means failure.
    return l.pages;
}
