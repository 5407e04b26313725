#pragma once

#include "db/Driver.h"

namespace db {

class Connection;

enum class CursorType { ForwardOnly, Dynamic };
enum class LockType { ReadOnly, Optimistic };

// A result read into memory: move through rows, read fields by name (case-insensitive)
// or position, and on an updatable result change the current row or add one.
class Recordset {
public:
    Recordset() = default;
    Recordset(Driver *driver, ResultSet result, bool updatable);

    bool isOpen() const { return m_open; }
    void close();

    bool eof() const;
    bool bof() const;
    void moveNext();
    void movePrevious();
    void moveFirst();
    void moveLast();
    int recordCount() const { return m_open ? int(m_result.rows.size()) : 0; }
    int position() const { return m_pos; }

    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString &name) const;   // -1 when absent
    QVariant field(const QString &name) const;   // throws DbError for an unknown name or no current row
    QVariant field(int index) const;
    bool isNull(const QString &name) const { return field(name).isNull(); }

    // Updatable results only.
    void setField(const QString &name, const QVariant &value);
    void setField(int index, const QVariant &value);
    void addNew();
    void update();
    void cancelUpdate();

private:
    void requireRow() const;
    void requireUpdatable() const;
    int checkedIndex(const QString &name) const;

    Driver *m_driver = nullptr;
    ResultSet m_result;
    bool m_open = false;
    bool m_updatable = false;
    int m_pos = 0;
    bool m_adding = false;
    Row m_edit;                 // the current row as being edited
    QVector<int> m_changed;     // field indexes set since the last update
};

} // namespace db
