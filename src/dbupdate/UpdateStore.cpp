#include "dbupdate/UpdateStore.h"

#include "dbupdate/DbUpdateEnv.h"
#include "config/Val.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"

#include <QDateTime>
#include <QVariant>

#include <cmath>

QString UpdatesDBName(int index)
{
    switch (index) {
    case 0: return QStringLiteral("Build_FILE");
    case 1: return QStringLiteral("UPDATES");
    default: return QString();
    }
}

void ListFilters::resetForCycle()
{
    searchString.clear();
    showAll = false;
    missing = false;
    executed = false;
    descending = false;
    showPending = true;
    top50 = true;
}

bool isNumericText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The number parser also takes "inf" and "nan"; to someone searching scripts they are words.
    return ok && std::isfinite(value);
}

namespace {
// The numeric value of a text box as it is written into SQL: "100" stays "100", "" gives "0".
QString numericValue(const QString &text)
{
    return QString::number(Val(text), 'g', 17);
}

// Every script is found by its version, twice per run: without this index each look-up reads
// the whole store, and a night's run grows with the square of its size.
QString versionIndexSql(const QString &database)
{
    return QStringLiteral("create index DBUpdates_byVersion on ") + database + QStringLiteral(".dbo.DBUpdates (Version)");
}
} // namespace

QString listQuery(int index, ListFilters &f, const QString &lastLocalVersion)
{
    QString sql = (!f.missing && f.top50) ? QStringLiteral("Select top 20 * ") : QStringLiteral("Select * ");
    sql += QStringLiteral(" from ") + UpdatesDBName(index) + QStringLiteral(".dbo.DBUpdates where 1=1 ");

    if (!f.searchString.isEmpty()) {
        if (isNumericText(f.searchString)) {
            if (index == 0) {
                sql += QStringLiteral(" and version = '") + f.searchString + u'\'';
                f.executed = true;
            } else {
                sql += QStringLiteral(" and id = '") + f.searchString + u'\'';
                f.showAll = true;
            }
        } else {
            sql += QStringLiteral(" and script like '%") + f.searchString + QStringLiteral("%'");
        }
    }

    if (index == 0) {
        sql += QStringLiteral("and (1=0 ");
        if (f.executed)
            sql += QStringLiteral(" or runstatus=1");
        if (f.showPending)
            sql += QStringLiteral(" or runstatus=0 or runstatus is null ");
        sql += QStringLiteral(") ");
        sql += f.descending ? QStringLiteral(" order by cast(version as bigint) desc   ")
                            : QStringLiteral(" order by cast(version as bigint) asc   ");
    } else {
        if (!f.missing && !f.showAll)
            sql += QStringLiteral(" and id>") + numericValue(lastLocalVersion);
        if (!f.startDate.isEmpty())
            sql += QStringLiteral(" and [datetime]  > convert(datetime,'") + f.startDate + QStringLiteral("') ");
        sql += QStringLiteral("  ");
        sql += f.descending ? QStringLiteral(" order by cast(id as bigint) desc  ")
                            : QStringLiteral(" order by cast(id as bigint) asc  ");
    }
    return sql;
}

QString gridCellText(const QVariant &value)
{
    QString text = db::fieldText(value);
    if (text.contains(u'\t'))
        text.replace(u'\t', QStringLiteral("     "));
    return text;
}

void createUpdatesTables(db::Connection &conn, int index)
{
    static const QString columns = QStringLiteral(" Version  varchar(88),") + QStringLiteral("DateTime DateTime,")
        + QStringLiteral("TYPE     varchar(50),") + QStringLiteral("Module   varchar(88),")
        + QStringLiteral("Description  varchar(250),") + QStringLiteral("Script text,")
        + QStringLiteral("[BY] varchar(50),") + QStringLiteral("[RunStatus] varchar(1),")
        + QStringLiteral("[Success] varchar(1)");
    const QString name = UpdatesDBName(index);
    for (const char *table : {".dbo.DBUpdates (ID bigint IDENTITY (1, 1) NOT NULL, ",
                              ".dbo.DBUpdates_History (ID bigint IDENTITY (1, 1) NOT NULL, "}) {
        try {
            conn.execute(QStringLiteral("create table ") + name + QLatin1String(table) + columns + u')');
        } catch (const std::exception &) {
            // A store that already has its tables stays as it is.
            continue;
        }
        if (QLatin1String(table).startsWith(QLatin1String(".dbo.DBUpdates ("))) {
            try {
                conn.execute(versionIndexSql(name));
            } catch (const std::exception &) {
                // The store works without it, only slower.
            }
        }
    }
}

void updateLogDB(db::Connection &local, const std::function<void(const QString &)> &log)
{
    const auto say = [&](const QString &text) {
        if (log)
            log(text);
    };
    const auto run = [&](const QString &sql) {
        try {
            local.execute(sql);
            return true;
        } catch (const std::exception &e) {
            say(errorDescription(e));
            return false;
        }
    };
    // Asked before anything is changed, so that a store fixed earlier is told so in words
    // instead of the engine's complaints. A question that fails (no table at all) answers
    // "not there", and the statement then says what is wrong.
    const auto has = [&](const QString &sql, const QString &name) {
        try {
            return local.scalar(sql, {name}).toLongLong() > 0;
        } catch (const std::exception &) {
            return false;
        }
    };
    const QString table = QStringLiteral("Build_File.dbo.DBUpdates");
    // A store from before the status columns ran every script it held, so the new columns
    // start as run and successful. Only a column added now is filled: on a store that has it
    // already, the same update would mark the pending and failed scripts as done, and the
    // night would never run them.
    for (const char *name : {"RunStatus", "Success"}) {
        const QString column = QLatin1String(name);
        if (has(QStringLiteral("select count(*) from Build_File.INFORMATION_SCHEMA.COLUMNS "
                               "where TABLE_NAME = 'DBUpdates' and COLUMN_NAME = ?"),
                column)) {
            say(QStringLiteral("%1 already has the column %2.").arg(table, column));
            continue;
        }
        if (run(QStringLiteral("alter table Build_File.dbo.DBUpdates add  [%1] varchar(1)  NULL ").arg(column))
            && run(QStringLiteral("update Build_File.dbo.DBUpdates set %1=1").arg(column)))
            say(QStringLiteral("Added %1.%2, set to 1 for every script in it.").arg(table, column));
    }
    // A store made before the runner looked scripts up by version lacks the index.
    const QString index = QStringLiteral("DBUpdates_byVersion");
    if (has(QStringLiteral("select count(*) from Build_File.sys.indexes "
                           "where object_id = object_id('Build_File.dbo.DBUpdates') and name = ?"),
            index))
        say(QStringLiteral("%1 already has the index %2.").arg(table, index));
    else if (run(versionIndexSql(QStringLiteral("Build_File"))))
        say(QStringLiteral("Added the index %2 to %1.").arg(table, index));
}
