#include "dbupdate/RefNumRepair.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "platform/OutputFile.h"
#include "platform/ProgramFolder.h"

#include <QRegularExpression>

namespace refnums {

const QStringList &candidateTables()
{
    static const QStringList tables{
        QStringLiteral("Station..tbnursecommunicationfile"),
        QStringLiteral("Station..tbnurselogbook"),
        QStringLiteral("Billing..tbbillopdailyout"),
        QStringLiteral("Billing..tbbilldailybill"),
        QStringLiteral("Radiology..tbobulRequest"),
    };
    return tables;
}

QString defaultScriptPath()
{
    return platform::programFolder() + u'/' + ScriptFileName;
}

bool isTableName(const QString &text)
{
    // A part is a plain identifier or one in brackets holding no bracket and no line break;
    // the name is the table alone, schema.table, db.schema.table or db..table.
    static const QString part = QStringLiteral(R"((?:[A-Za-z_#@][A-Za-z0-9_#@$]*|\[[^\[\]\x00-\x1f]+\]))");
    static const QRegularExpression name(QStringLiteral("^(?:%1\\.(?:%1?\\.)?)?%1$").arg(part));
    return name.match(text.trimmed()).hasMatch();
}

QString notATableNameMessage(const QString &text)
{
    return QStringLiteral("\"%1\" is not a table name. Type a table name such as %2 or Billing..tbbilldailybill.")
        .arg(text.trimmed(), DefaultTable);
}

QString checkQuery(const QString &table)
{
    return QStringLiteral("Select  refnum,idnum,idnum,transdate from ") + table
        + QStringLiteral(" order by refnum,TRANSDATE asc");
}

namespace {

QString quoted(QString value)
{
    return value.replace(u'\'', QStringLiteral("''"));
}

} // namespace

QString clashBlock(const QString &table, const QString &refNum, const QString &idNum)
{
    const QString r = quoted(refNum);
    const QString i = quoted(idNum);
    // SET <column> = 'RXW' WHERE <column> = 'R' AND idnum = 'I'
    const auto rename = [&](const QString &head, const QString &setColumn, const QString &whereColumn) {
        return head + QStringLiteral("SET ") + setColumn + QStringLiteral(" = '") + r + QStringLiteral("XW' WHERE ")
            + whereColumn + QStringLiteral(" = '") + r + QStringLiteral("' AND idnum = '") + i + QStringLiteral("'\r\n");
    };
    const QString refNumCol = QStringLiteral("Refnum");
    const QString refNumWhere = QStringLiteral("RefNum");
    const QString referenceNum = QStringLiteral("ReferenceNum");
    return rename(QStringLiteral("UPDATE ") + table + QStringLiteral("  "), refNumCol, refNumWhere)
        + rename(QStringLiteral("UPDATE Station..tbnursecommunicationfile  "), referenceNum, referenceNum)
        + rename(QStringLiteral("UPDATE Station..tbnurselogbook            "), referenceNum, referenceNum)
        + rename(QStringLiteral("UPDATE Billing..tbbillopdailyout          "), refNumCol, refNumWhere)
        + rename(QStringLiteral("UPDATE Radiology..tbobulRequest           "), refNumCol, refNumWhere)
        + QStringLiteral("\r\n----\r\n");
}

} // namespace refnums

namespace {

bool isReceiptNumber(const QString &refNum)
{
    return refNum.startsWith(QLatin1String("OR"), Qt::CaseInsensitive);
}

// Replaces the file only once the whole script is on disk. The program folder's own
// Update.SQL is a file of the installation; any other name is the operator's choice of output,
// which may be a pipe or a device.
QString writeScript(const QString &path, const QByteArray &script)
{
    return path == refnums::defaultScriptPath() ? platform::writeInstalledFile(path, platform::programFolder(), script)
                                                : platform::writeNamedFile(path, script);
}

} // namespace

RefNumCheck CheckRefNums(db::Connection &conn, const QString &table, const QString &scriptPath,
                         const std::function<void()> &yield)
{
    RefNumCheck check;
    if (!refnums::isTableName(table)) {
        check.error = refnums::notATableNameMessage(table);
        return check;
    }
    const QString name = table.trimmed();
    try {
        check.rows = conn.query(refnums::checkQuery(name));
    } catch (const db::DbError &e) {
        check.error = e.description();
        return check;
    }

    QString script;
    QString previousRef;
    QString previousId;
    bool havePrevious = false;
    const int count = int(check.rows.rows.size());
    for (int row = 0; row < count; ++row) {
        if (yield && (row & 0x3fff) == 0x3fff)
            yield();
        const db::Row &r = check.rows.rows.at(row);
        const QString ref = db::fieldText(r.value(0));
        if (ref.trimmed().isEmpty() || isReceiptNumber(ref))
            continue;
        const QString id = db::fieldText(r.value(1));
        if (!havePrevious || ref != previousRef) {
            previousRef = ref;
            previousId = id;
            havePrevious = true;
        } else if (id != previousId) {
            check.clashes.append({row, ref, id});
            script += refnums::clashBlock(name, ref, id);
        }
    }

    check.error = writeScript(scriptPath, script.toUtf8());
    return check;
}
