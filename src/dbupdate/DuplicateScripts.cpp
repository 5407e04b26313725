#include "dbupdate/DuplicateScripts.h"

#include "db/Connection.h"
#include "db/FieldText.h"

#include <QHash>

int deleteDuplicateScripts(db::Connection &server, const DuplicateScan &scan)
{
    // One reading of the table, oldest first: the first ID seen for a text is the one kept.
    const db::ResultSet rows = server.query(
        QStringLiteral("Select ID,VERSION,SCRIPT,DESCRIPTION   from Build_File.dbo.DBUpdates where 1=1  and type='SCRIPT' "
                       "ORDER BY ID ASC"));
    QHash<QString, QString> kept;   // script text -> ID of the row that stays
    kept.reserve(rows.rows.size());
    int deleted = 0;
    for (const db::Row &row : rows.rows) {
        const QString id = db::fieldText(row.value(0));
        const QString script = db::fieldText(row.value(2));
        const auto first = kept.constFind(script);
        if (first == kept.cend()) {
            kept.insert(script, id);
            continue;
        }
        if (scan.showScript)
            scan.showScript(script);
        // Deleting by ID: a second workstation removing the same row at the same time
        // deletes nothing more.
        server.execute(QStringLiteral("DELETE  from Build_File.dbo.DBUpdates where type='SCRIPT' AND ID = ?"), {row.value(0)});
        ++deleted;
        if (scan.log)
            scan.log(QStringLiteral("Deleted duplicate script ID ") + id + QStringLiteral(" (same text as ID ") + *first
                     + QStringLiteral(")."));
        if (scan.yield)
            scan.yield();
    }
    return deleted;
}
