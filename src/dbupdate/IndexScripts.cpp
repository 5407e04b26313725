/*
 * Names the index-script categories and reads the shipped text file behind each one, either from a
 * given folder or from the default indexscripts folder under the data directory.
 */
#include "dbupdate/IndexScripts.h"

#include "config/TextFile.h"
#include "platform/DataDir.h"

#include <QDir>
#include <iterator>

namespace indexscripts {

namespace {

struct Category {
    const char *title;
    const char *file;   // nullptr: nothing to show
};

// The array order is the grid's row order, so scriptLines(1) reads inventory.sql.
const Category kCategories[] = {
    {"Inventory - Drop Indexes", "inventory-drop-indexes.sql"},
    {"Inventory", "inventory.sql"},
    {"Billing - Drop Indexes", "billing-drop-indexes.sql"},
    {"Billing", "billing.sql"},
    {"Station", "station.sql"},
    {"Others", nullptr},
};

QStringList readShipped(const QString &folder, const char *file)
{
    // An empty folder argument means defaultFolder().
    return textfile::readLines(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(QLatin1String(file)));
}

} // namespace

QString defaultFolder()
{
    return QDir(platform::dataDir()).filePath(QStringLiteral("indexscripts"));
}

QStringList categories()
{
    QStringList titles;
    for (const Category &c : kCategories)
        titles << QLatin1String(c.title);
    return titles;
}

QStringList instructions(const QString &folder)
{
    return readShipped(folder, "instructions.txt");
}

QStringList scriptLines(int row, const QString &folder)
{
    // A negative or past-the-end row, and the fileless "Others" entry (row 5), all give an empty
    // list without reading any file.
    if (row < 0 || row >= int(std::size(kCategories)) || !kCategories[row].file)
        return {};
    return readShipped(folder, kCategories[row].file);
}

} // namespace indexscripts
