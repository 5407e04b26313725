#pragma once

#include "config/ObjectFactory.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace db { class Connection; }

// The radiology revenue list that the current-user component's NORVIXClasses object offers:
// the rows of RADIOLOGY..tbRadiologyRevenues, read once by LoadRevenues.
class clsNorvixClasses : public AutomationObject {
public:
    explicit clsNorvixClasses(db::Connection *connection) : m_connection(connection) {}

    // Reads every row, ordered by RevenueID. Database errors reach the caller as db::DbError.
    void LoadRevenues();
    // The highest valid index (rows - 1; -1 when there are none), so that callers walk
    // "for i = 0 to tbRadiologyrevenuesSize".
    int tbRadiologyrevenuesSize() const { return int(m_rows.size()) - 1; }
    // The text of field `column` (0 based, in the table's column order) of row `index`;
    // NULL reads as "". An index or column out of range is a ConfigError.
    QString GetRadiologyRevenue(int index, int column) const;

private:
    db::Connection *m_connection;
    QVector<QVector<QVariant>> m_rows;
};
