/*
 * Builds the rows of the manual-update window and checks or downloads them one at a time.
 * ModuleRows turns launcher buttons into module paths, and ManualRowList holds those paths or
 * component names; relativePath turns a row into a path under the root folder, prefixing component
 * names with the component folder, and checkRow and download both go through it. CheckRows drives
 * checkRow and reports each row to the view, sharing the download-cancel flag with the Stop
 * button.
 */
#include "update/ManualUpdateRows.h"

#include "app/ModuleCatalogue.h"
#include "app/SharedState.h"
#include "update/HttpDownload.h"

#include <QCoreApplication>

namespace update {

namespace {
const QString WebAppPackage = QStringLiteral("\\norvixnetapp\\NorvixNetAppBuildUpdate.zip");
const QString ComponentFolder = QStringLiteral("\\dll\\dll\\");
} // namespace

QList<LauncherButton> catalogueButtons(const ModuleCatalogue &catalogue)
{
    QList<LauncherButton> buttons;
    for (const ModuleGroup &group : catalogue.groups)
        for (const ModuleButton &b : group.buttons)
            buttons.append({b.caption, b.tag, true});
    return buttons;
}

QStringList ModuleRows(const QList<LauncherButton> &buttons)
{
    QStringList rows;
    for (const LauncherButton &b : buttons) {
        if (b.caption.isEmpty() || !b.visible)
            continue;
        QString path = b.tag;
        if (path.isEmpty()) {
            // With no tag, a caption "&Lab" gives "\&Lab\&Lab.exe", and removing the "&" markers
            // leaves "\Lab\Lab.exe"; a tag is used as written, markers and all.
            path = u'\\' + b.caption + u'\\' + b.caption + QStringLiteral(".exe");
            ReplaceString(path, QStringLiteral("&"), QString());
        }
        // Any path containing "Internet", whether from a tag or built from a caption, is replaced
        // as a whole by the web-application package.
        if (path.contains(QLatin1String("Internet")))
            path = WebAppPackage;
        rows.append(path);
    }
    // These two rows are added whatever the buttons are, even when no button qualifies.
    rows.append(QStringLiteral("\\1Rodedaduro Studio\\NORVIX Installer.exe"));
    rows.append(QStringLiteral("\\1Rodedaduro Studio\\NORVIX Management Studio.exe"));
    return rows;
}

QString ComponentPath(const QString &name)
{
    return ComponentFolder + name;
}

ManualRowList::ManualRowList(Kind kind, const QStringList &files) : m_kind(kind)
{
    for (const QString &f : files)
        m_rows.append({f, {}, RowColour::None});
}

QString ManualRowList::relativePath(int row) const
{
    const QString &file = m_rows.at(row).file;
    return m_kind == Kind::Components ? ComponentPath(file) : file;
}

void ManualRowList::checkRow(int row, bool CheckRemote)
{
    ManualRow &r = m_rows[row];
    r.dates = GetFileDates(relativePath(row), CheckRemote);
    // Without CheckRemote the colour stays as an earlier check left it.
    if (CheckRemote)
        r.colour = r.dates.serverNotNewer ? RowColour::Green : RowColour::Red;
}

int ManualRowList::CheckRows(int selected, bool allFiles, bool CheckRemote, ManualRowView &view)
{
    shared::setDownloadCancelled(false);
    if (!allFiles) {
        // An out-of-range selection, -1 for none included, checks nothing.
        if (selected < 0 || selected >= m_rows.size())
            return 0;
        checkRow(selected, CheckRemote);
        view.rowChanged(selected);
        return 1;
    }
    int checked = 0;
    for (int row = 0; row < m_rows.size(); ++row) {
        view.selectRow(row);
        checkRow(row, CheckRemote);
        view.rowChanged(row);
        ++checked;
        // The flag is tested only after the row is checked and counted, so Stop ends the loop
        // after the current row.
        QCoreApplication::processEvents();
        if (shared::downloadCancelled())
            break;
    }
    return checked;
}

bool ManualRowList::download(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    // The true argument keeps the old file as a numbered backup.
    return HttpGetFile(relativePath(row), true);
}

} // namespace update
