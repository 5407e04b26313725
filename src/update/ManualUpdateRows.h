#pragma once

#include "update/FileDates.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ModuleCatalogue;

// The rows of the manual-update window without its widgets: module executables taken from
// the launcher's buttons, the shared components, their dates and colours, checking them one
// by one (Stop ends a check after its current row) and downloading one of them.
namespace update {

// What the manual-update window reads of one launcher button.
struct LauncherButton {
    QString caption;
    QString tag;
    bool visible = true;
};

// The catalogue's buttons in button order, all visible (the launcher is not open).
QList<LauncherButton> catalogueButtons(const ModuleCatalogue &catalogue);

// One path per visible button with a caption: its tag, else "\caption\caption.exe" without
// the "&" markers; a path holding "Internet" becomes the web-application package. Then the
// installer and this program.
QStringList ModuleRows(const QList<LauncherButton> &buttons);

// "\dll\dll\" & name: where a component lives on disk and on the server.
QString ComponentPath(const QString &name);

enum class RowColour { None, Green, Red };

struct ManualRow {
    QString file;             // column 0: a module path, or a component's file name
    FileDates dates;          // columns 1 to 3, once checked
    RowColour colour = RowColour::None;
};

// What a check shows while it runs; the window follows the row being checked.
class ManualRowView {
public:
    virtual ~ManualRowView() = default;
    virtual void selectRow(int row) { Q_UNUSED(row); }
    virtual void rowChanged(int row) { Q_UNUSED(row); }
};

class ManualRowList {
public:
    enum class Kind { Modules, Components };
    ManualRowList(Kind kind, const QStringList &files);

    const QList<ManualRow> &rows() const { return m_rows; }
    // The row's path relative to the installation's root folder.
    QString relativePath(int row) const;

    // Clears the download-cancel flag, then checks the selected row, or with allFiles every
    // row in order, letting window events run after each and stopping as soon as the flag
    // is set again (by Stop). Returns the number of rows checked.
    int CheckRows(int selected, bool allFiles, bool CheckRemote, ManualRowView &view);
    // Local dates and, with CheckRemote, the server date and the row's colour.
    void checkRow(int row, bool CheckRemote);

    // HttpGetFile of the row with a numbered backup of the old file; true when the file
    // arrived.
    bool download(int row);

private:
    Kind m_kind;
    QList<ManualRow> m_rows;
};

} // namespace update
