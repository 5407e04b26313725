#include "dbupdate/RefNumRepair.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "db/SqlLiteral.h"
#include "platform/OutputFile.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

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

QString clashBlock(const QString &table, const QString &refNum, const QString &idNum, const QString &newRefNum)
{
    // Literals that a batch splitter cannot cut, whatever lines the numbers hold.
    const QString r = db::batchSafeLiteral(refNum);
    const QString i = db::batchSafeLiteral(idNum);
    const QString n = db::batchSafeLiteral(newRefNum);
    // SET <column> = 'new' WHERE <column> = 'R' AND idnum = 'I'
    const auto rename = [&](const QString &head, const QString &setColumn, const QString &whereColumn) {
        return head + QStringLiteral("SET ") + setColumn + QStringLiteral(" = ") + n + QStringLiteral(" WHERE ") + whereColumn
            + QStringLiteral(" = ") + r + QStringLiteral(" AND idnum = ") + i + QStringLiteral("\r\n");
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

QString collationKey(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end).toUpper();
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

// A transaction date as the check orders by it: NULL first, then by time.
QString dateKey(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return u' ' + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return u' ' + db::fieldText(v);
}

// The next free number of a shared one: R & "XW", then R & "XW2", "XW3" ... skipping any that
// `taken` says the table already holds or an earlier admission was given.
QString nextFreeNumber(const QString &refNum, int &suffix, const std::function<bool(const QString &)> &taken)
{
    QString base = refNum;
    while (base.endsWith(u' '))
        base.chop(1);
    for (;;) {
        const QString candidate = base + QStringLiteral("XW") + (suffix > 1 ? QString::number(suffix) : QString());
        ++suffix;
        if (!taken(refnums::collationKey(candidate)))
            return candidate;
    }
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

    // The rows of each reference number as the database compares them (letter case and
    // trailing blanks ignored), whatever order the engine sorted the variants in. The rows of
    // a number mostly come one after the other, so the look-up is skipped while the key stays;
    // each group is a chain through `next`, so a number used once costs no list of its own.
    const int count = int(check.rows.rows.size());
    struct Group {
        int first = -1;
        int last = -1;
        int size = 0;
        bool repairable = false;
    };
    QHash<QString, int> groupOf;   // every number the table holds, by key
    QVector<Group> groups;
    QVector<int> next(count, -1);
    groupOf.reserve(count);
    QString previousKey;
    int current = -1;
    for (int row = 0; row < count; ++row) {
        if (yield && (row & 0x3fff) == 0x3fff)
            yield();
        const QString ref = db::fieldText(check.rows.rows.at(row).value(0));
        QString key = refnums::collationKey(ref);
        if (current < 0 || key != previousKey) {
            auto it = groupOf.constFind(key);
            if (it == groupOf.cend()) {
                it = groupOf.insert(key, int(groups.size()));
                groups.append({row, row, 0, !key.trimmed().isEmpty() && !isReceiptNumber(ref)});
            }
            current = it.value();
            previousKey = std::move(key);
        }
        Group &g = groups[current];
        if (g.size > 0)
            next[g.last] = row;
        g.last = row;
        ++g.size;
    }

    QSet<QString> given;   // new numbers handed out so far
    const auto taken = [&](const QString &key) { return groupOf.contains(key) || given.contains(key); };
    const auto cell = [&](int row, int column) { return db::fieldText(check.rows.rows.at(row).value(column)); };
    QString script;
    for (const Group &g : std::as_const(groups)) {
        if (!g.repairable || g.size < 2)
            continue;
        QVector<int> rows;
        rows.reserve(g.size);
        for (int row = g.first; row >= 0; row = next[row])
            rows.append(row);
        // The earliest transaction's admission keeps the number.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return dateKey(check.rows.rows.at(a).value(3)) < dateKey(check.rows.rows.at(b).value(3));
        });
        const QString owner = refnums::collationKey(cell(rows.first(), 1));
        QHash<QString, QString> renamed;   // admission -> its new number
        QSet<QString> written;             // admission and number as written, one block each
        int suffix = 1;
        for (int row : std::as_const(rows)) {
            const QString ref = cell(row, 0);
            const QString id = cell(row, 1);
            const QString admission = refnums::collationKey(id);
            if (admission == owner)
                continue;
            auto it = renamed.find(admission);
            if (it == renamed.end()) {
                const QString number = nextFreeNumber(ref, suffix, taken);
                given.insert(refnums::collationKey(number));
                it = renamed.insert(admission, number);
            }
            check.clashes.append({row, ref, id, it.value()});
            if (!written.contains(id + u'\n' + ref)) {
                written.insert(id + u'\n' + ref);
                script += refnums::clashBlock(name, ref, id, it.value());
            }
        }
    }

    check.error = writeScript(scriptPath, script.toUtf8());
    return check;
}
