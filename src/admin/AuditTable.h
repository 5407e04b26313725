#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The rows of an audit report as the grid, the printed report and the exported files show
// them: a header row, column widths in twips, text cells and per-cell background colours.
// Colours are colour numbers as the system stores them (0xBBGGRR: 255 red, 65280 green);
// NoColour leaves the cell unpainted.
struct AuditRow {
    QStringList cells;
    QVector<int> colours;
};

struct AuditTable {
    static constexpr int NoColour = -1;
    static constexpr int DefaultWidth = 1200;   // twips, a column nobody widened

    QStringList headers;
    QVector<int> widths;
    QVector<bool> amounts;   // per column: money amounts (two decimals), shown right-aligned
    QVector<AuditRow> rows;

    int columnCount() const { return int(headers.size()); }
    int rowCount() const { return int(rows.size()); }

    // Empties the table and gives it these columns, each DefaultWidth wide and holding text.
    void reset(const QStringList &columnHeaders);
    bool isAmount(int column) const { return amounts.value(column, false); }
    // Appends a row, padded or cut to the table's columns, with no colours; returns its index.
    int appendRow(QStringList cells);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    int colour(int row, int column) const;
    void setColour(int row, int column, int colour);
};

// Paints a cancelled-transaction row: with wholeStatus false the background of column 0;
// with true columns 4 and 5, using colour 0 instead when column 4 is already painted.
void ColourRequestRow(AuditTable &table, int row, int colour, bool wholeStatus);

// The table as CSV (RFC 4180: fields quoted where needed, CR LF line ends) or as
// tab-separated lines; both start with the header row and leave out columns without a header.
QString auditTableCsv(const AuditTable &table);
QString auditTableTsv(const AuditTable &table);
