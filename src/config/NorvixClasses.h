#pragma once

#include "config/ObjectFactory.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace db { class Connection; }

// The radiology revenue list that the current-user component's NORVIXClasses object offers:
// the rows of RADIOLOGY..tbRadiologyRevenues, read once by LoadRevenues. Columns, whatever
// the table's own column order: 0 RevenueID, 1 ResultTable, 2 RequestTable, 3 Description.
// The maintenance jobs add the result-table columns (StartTime, NumCase) on column 1 and
// the request-table columns (SWFIN, QueueNum, ...) on column 2.
class clsNorvixClasses : public AutomationObject {
public:
    explicit clsNorvixClasses(db::Connection *connection) : m_connection(connection) {}

    // Reads every row, ordered by RevenueID. Database errors reach the caller as db::DbError.
    void LoadRevenues();
    // The highest valid index (rows - 1; -1 when there are none), so that callers walk
    // "for i = 0 to tbRadiologyrevenuesSize".
    int tbRadiologyrevenuesSize() const { return int(m_rows.size()) - 1; }
    // The text of `column` (see above) of row `index`; NULL reads as "". An index or column
    // out of range is a ConfigError.
    QString GetRadiologyRevenue(int index, int column) const;

private:
    db::Connection *m_connection;
    QVector<QVector<QVariant>> m_rows;
};
