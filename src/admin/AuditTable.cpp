/*
 * Keeps an audit report as rows of text cells, each row carrying a parallel list of per-cell
 * colours, and turns the table into CSV or tab-separated text. reset fixes the columns first, and
 * appendRow then forces every row to that column count, so reading a cell or colour by index stays
 * in range for any column below columnCount. Both exports go through joined; they differ only in
 * how a field is escaped and in the separator and line end.
 */
#include "admin/AuditTable.h"

#include <QRegularExpression>

void AuditTable::reset(const QStringList &columnHeaders)
{
    headers = columnHeaders;
    widths = QVector<int>(headers.size(), DefaultWidth);
    amounts = QVector<bool>(headers.size(), false);
    rows.clear();
}

int AuditTable::appendRow(QStringList cells)
{
    // A short row gets empty cells and a long row loses its tail, so every row holds exactly
    // columnCount cells and as many NoColour entries: with three columns, {"a"} becomes {"a", "",
    // ""}.
    const int n = columnCount();
    while (cells.size() < n)
        cells.append(QString());
    if (cells.size() > n)
        cells.resize(n);
    rows.append(AuditRow{std::move(cells), QVector<int>(n, NoColour)});
    return rowCount() - 1;
}

QString AuditTable::cell(int row, int column) const
{
    return rows.at(row).cells.at(column);
}

void AuditTable::setCell(int row, int column, const QString &text)
{
    rows[row].cells[column] = text;
}

int AuditTable::colour(int row, int column) const
{
    return rows.at(row).colours.at(column);
}

void AuditTable::setColour(int row, int column, int colour)
{
    rows[row].colours[column] = colour;
}

void ColourRequestRow(AuditTable &table, int row, int colour, bool wholeStatus)
{
    if (!wholeStatus) {
        table.setColour(row, 0, colour);
        return;
    }
    // Once column 4 carries a colour, a second call paints both status columns with 0 rather than
    // with the new colour.
    const int c = table.colour(row, 4) != AuditTable::NoColour ? 0 : colour;
    table.setColour(row, 4, c);
    table.setColour(row, 5, c);
}

namespace {

// A spreadsheet opens a cell beginning with one of these as a formula. Numbers stay as they
// are ("-150.00", "+5", "-1,234.50"); any other such text gets an apostrophe in front, which
// spreadsheets take as "this is text".
bool readAsFormula(const QString &text)
{
    static const QString leads = QStringLiteral("=+-@");
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?((\d{1,3}(,\d{3})+|\d+)(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    // "-1,234.50" matches the number pattern and is left alone, while "=SUM(A1)" and "@x" do not
    // match, so they count as formulas.
    return !text.isEmpty() && leads.contains(text.front()) && !number.match(text).hasMatch();
}

QString csvField(const QString &text)
{
    const bool formula = readAsFormula(text);
    // Plain text with no comma, quote or line break goes out unquoted.
    if (!formula && !text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = formula ? u'\'' + text : text;
    // Inner quotes are doubled inside the quoted field: a"b becomes "a""b", and =1+1 becomes
    // "'=1+1".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Tabs and line breaks inside a cell would break the line into columns or rows.
QString tsvField(const QString &text)
{
    QString t = text;
    for (QChar &ch : t)
        if (ch == u'\t' || ch == u'\r' || ch == u'\n')
            ch = u' ';
    return t;
}

QString joined(const AuditTable &table, QString (*field)(const QString &), QChar separator, const QString &lineEnd)
{
    // Header-less columns are dropped from the header line and from every row alike, so the
    // remaining columns stay aligned.
    QVector<int> shown;
    for (int c = 0; c < table.columnCount(); ++c)
        if (!table.headers.at(c).isEmpty())
            shown.append(c);
    QString text;
    const auto line = [&](const QStringList &cells) {
        for (int i = 0; i < shown.size(); ++i) {
            if (i > 0)
                text += separator;
            text += field(cells.at(shown.at(i)));
        }
        text += lineEnd;
    };
    line(table.headers);
    for (const AuditRow &r : table.rows)
        line(r.cells);
    return text;
}

} // namespace

QString auditTableCsv(const AuditTable &table)
{
    return joined(table, &csvField, u',', QStringLiteral("\r\n"));
}

QString auditTableTsv(const AuditTable &table)
{
    return joined(table, &tsvField, u'\t', QStringLiteral("\n"));
}
