#include "dbupdate/FixRefNumsCommand.h"

#include "config/SharedConnection.h"
#include "db/FieldText.h"
#include "dbupdate/RefNumRepair.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The cells of a clash's row, as the window's clash grid shows them.
QString clashLine(const RefNumCheck &check, const RefNumClash &clash)
{
    QStringList cells;
    for (const QVariant &v : check.rows.rows.at(clash.row))
        cells.append(db::fieldText(v));
    return cells.join(u'\t');
}

// "--name VALUE" or "--name=VALUE" at args[i]; moves i past what it took.
bool takeOption(const QStringList &args, int &i, QStringView name, QString *value)
{
    const QString &a = args.at(i);
    if (a == name && i + 1 < args.size()) {
        *value = args.at(++i);
        return true;
    }
    if (a.startsWith(name) && a.mid(name.size()).startsWith(u'=')) {
        *value = a.mid(name.size() + 1);
        return true;
    }
    return false;
}

} // namespace

int runFixRefNumsCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString table;
    QString outFile;
    for (int i = 0; i < args.size(); ++i) {
        if (!takeOption(args, i, u"--table", &table) && !takeOption(args, i, u"--out", &outFile)) {
            table.clear();
            break;
        }
    }
    if (table.isEmpty()) {
        err << "usage: norvix-studio [--app-dir DIR] " << FixRefNumsUsage << "\n";
        return 2;
    }
    // The operator's own choice of file on the command line, taken from the current folder.
    const QString script = outFile.isEmpty() ? refnums::defaultScriptPath() : QFileInfo(outFile).absoluteFilePath();

    // Refused before the database is even opened.
    if (!refnums::isTableName(table)) {
        err << "fix-refnums: " << refnums::notATableNameMessage(table) << "\n";
        return 1;
    }
    OpenDB();
    if (!shared::isConnected()) {
        err << "fix-refnums: cannot open the database\n";
        return 3;
    }
    const RefNumCheck check = CheckRefNums(shared::connection(), table, script);
    if (!check.ok()) {
        err << "fix-refnums: " << check.error << "\n";
        return 1;
    }
    for (const RefNumClash &clash : check.clashes)
        out << clashLine(check, clash) << "\n";
    out << check.clashes.size() << " clash(es); script written to " << QDir::toNativeSeparators(script) << "\n";
    return 0;
}
