/*
 * Holds a whole ResultSet in memory, with a cursor m_pos that runs from -1 (before the first row)
 * to the row count (past the last). Edits go into m_edit, a copy of the current row, and m_changed
 * lists the fields touched. While an edit or addNew is pending, field reads return m_edit. Every
 * move and cancelUpdate drops a pending edit. update writes it through the driver, then replaces
 * or appends the stored row.
 */
#include "db/Recordset.h"
#include "db/DbError.h"

namespace db {

// m_open follows hasRows, so a statement that returned no columns gives a closed recordset.
Recordset::Recordset(Driver *driver, ResultSet result, bool updatable)
    : m_driver(driver), m_result(std::move(result)), m_open(m_result.hasRows()), m_updatable(updatable)
{
}

void Recordset::close()
{
    m_open = false;
    m_result = ResultSet();
    m_adding = false;
    m_changed.clear();
}

// On an open result with no rows, m_pos 0 is already past the end, so eof holds at once.
bool Recordset::eof() const { return !m_open || m_pos >= m_result.rows.size(); }
// An empty result is at bof whatever the position, so both eof and bof hold for it.
bool Recordset::bof() const { return !m_open || m_pos < 0 || m_result.rows.isEmpty(); }

void Recordset::moveNext()
{
    if (m_pos < m_result.rows.size())
        ++m_pos;
    m_changed.clear();
    m_adding = false;
}

void Recordset::movePrevious()
{
    if (m_pos >= 0)
        --m_pos;
    m_changed.clear();
    m_adding = false;
}

void Recordset::moveFirst() { m_pos = 0; m_changed.clear(); m_adding = false; }
// On an empty result this sets m_pos to -1, before any row.
void Recordset::moveLast() { m_pos = int(m_result.rows.size()) - 1; m_changed.clear(); m_adding = false; }

int Recordset::fieldCount() const
{
    // The locator columns trail the visible ones, so subtracting hides them: 5 columns with 2
    // hidden give 3 fields.
    return m_open ? int(m_result.columns.size()) - m_result.target.hiddenColumns : 0;
}

QString Recordset::fieldName(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return m_result.columns.at(index);
}

int Recordset::fieldIndex(const QString &name) const
{
    const int n = fieldCount();
    // Only visible columns are searched, so a locator column cannot be reached by name; with
    // duplicate names the first wins.
    for (int i = 0; i < n; ++i)
        if (m_result.columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Recordset::checkedIndex(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return i;
}

void Recordset::requireRow() const
{
    // While adding there is no stored current row, so the position check is skipped.
    if (!m_adding && (eof() || m_pos < 0))
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."));
}

void Recordset::requireUpdatable() const
{
    if (!m_updatable || !m_open)
        throw DbError(QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."));
}

QVariant Recordset::field(const QString &name) const { return field(checkedIndex(name)); }

QVariant Recordset::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    requireRow();
    // m_edit is valid only while adding or after a setField on this row.
    if (m_adding || !m_changed.isEmpty())
        return m_edit.at(index);
    return m_result.rows.at(m_pos).at(index);
}

void Recordset::setField(const QString &name, const QVariant &value) { setField(checkedIndex(name), value); }

void Recordset::setField(int index, const QVariant &value)
{
    requireUpdatable();
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    requireRow();
    // The first change of a row copies it into m_edit, so later changes keep the earlier ones.
    if (!m_adding && m_changed.isEmpty())
        m_edit = m_result.rows.at(m_pos);
    m_edit[index] = value;
    if (!m_changed.contains(index))
        m_changed.append(index);
}

void Recordset::addNew()
{
    requireUpdatable();
    m_adding = true;
    // The new row spans all columns, hidden ones included, all null until the driver returns the
    // stored row.
    m_edit = Row(m_result.columns.size());
    m_changed.clear();
}

void Recordset::update()
{
    requireUpdatable();
    if (m_adding) {
        // Only the indexes in m_changed are passed as set; the returned row carries defaults and
        // the locator.
        Row stored = m_driver->insertRow(m_result.target, m_result.columns, m_changed, m_edit);
        m_result.rows.append(stored);
        m_pos = int(m_result.rows.size()) - 1;
        m_adding = false;
        m_changed.clear();
        return;
    }
    // With nothing changed there is no driver call at all.
    if (m_changed.isEmpty())
        return;
    requireRow();
    // The original row is passed so the driver finds it by its hidden locator; the stored copy is
    // replaced only after the driver returns, so a DbError leaves the edit pending.
    m_driver->updateRow(m_result.target, m_result.columns, m_result.rows.at(m_pos), m_changed, m_edit);
    m_result.rows[m_pos] = m_edit;
    m_changed.clear();
}

void Recordset::cancelUpdate()
{
    m_adding = false;
    m_changed.clear();
}

} // namespace db
