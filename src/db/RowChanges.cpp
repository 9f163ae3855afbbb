// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/RowChanges.h"

#include "db/BatchStatement.h"
#include "db/StoredRows.h"

namespace db {

// Nothing is built per row here: the rows count as the store's in order until the first change.
// Pending ids are not reset and keep counting.
void RowChanges::reset(int storeRows)
{
    m_rows = {};
    m_committedRows = {};
    m_plain = true;
    m_plainRows = storeRows;
    m_pending.clear();
    endEdit();
}

// Once materialized, store rows from the length of m_committedRows up to storeRows-1 go after the
// visible rows and into the committed order; example: 100 committed and storeRows 150 adds store
// rows 100 to 149.
void RowChanges::grow(int storeRows)
{
    if (m_plain) {
        m_plainRows = storeRows;
        return;
    }
    for (int r = static_cast<int>(m_committedRows.size()); r < storeRows; ++r) {
        m_rows.push_back({r, -1});
        m_committedRows.push_back(r);
    }
}

// Turns the implicit order into slots 0 .. m_plainRows-1 with no pending change; nothing here
// returns to plain mode.
void RowChanges::materialize()
{
    if (!m_plain)
        return;
    m_rows.reserve(static_cast<size_t>(m_plainRows));
    m_committedRows.reserve(static_cast<size_t>(m_plainRows));
    for (int r = 0; r < m_plainRows; ++r) {
        m_rows.push_back({r, -1});
        m_committedRows.push_back(r);
    }
    m_plain = false;
}

QVariant RowChanges::value(const StoredRows &stored, int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= stored.columnCount())
        return {};
    // The row being edited or inserted shows its edit buffer before anything else, in plain mode
    // too.
    if (m_editing != Editing::None && row == m_editRow)
        return m_editBuffer.value(column);
    if (m_plain)
        return stored.value(row, column);
    const Slot &slot = m_rows[static_cast<size_t>(row)];
    if (slot.pendingId >= 0) {
        const auto it = m_pending.find(slot.pendingId);
        // A pending id missing from the map falls back to the stored values.
        if (it != m_pending.end())
            return it->second.values.value(column);
    }
    return stored.value(slot.storeRow, column);
}

void RowChanges::beginEdit(int row, QList<QVariant> values)
{
    m_editing = Editing::Edit;
    m_editRow = row;
    m_editBuffer = std::move(values);
}

void RowChanges::beginInsert(int position, int columnCount)
{
    // Plain mode has no slot list to insert into, so it is built first; the new slot has no store
    // row and no pending change until post.
    materialize();
    m_rows.insert(m_rows.begin() + position, Slot{});
    m_editing = Editing::Insert;
    m_editRow = position;
    m_editBuffer = QList<QVariant>(columnCount);
}

void RowChanges::setEditValue(int column, const QVariant &value)
{
    m_editBuffer[column] = value;
}

void RowChanges::post(const StoredRows &stored)
{
    if (m_editing == Editing::None)
        return;
    // In plain mode an unchanged edit ends here without building the slot list.
    if (m_plain) {
        bool changed = false;
        for (int c = 0; c < m_editBuffer.size() && !changed; ++c)
            changed = !sameValue(m_editBuffer.at(c), stored.value(m_editRow, c));
        if (!changed) {
            endEdit();
            return;
        }
        materialize();
    }
    Slot &slot = m_rows[static_cast<size_t>(m_editRow)];
    if (m_editing == Editing::Insert) {
        const int id = m_nextPendingId++;
        m_pending[id] = PendingChange{PendingChange::Inserted, -1, m_editBuffer};
        slot.pendingId = id;
    } else if (slot.pendingId >= 0) {
        m_pending[slot.pendingId].values = m_editBuffer;
    } else {
        bool changed = false;
        for (int c = 0; c < m_editBuffer.size() && !changed; ++c)
            changed = !sameValue(m_editBuffer.at(c), stored.value(slot.storeRow, c));
        if (changed) {
            const int id = m_nextPendingId++;
            m_pending[id] = PendingChange{PendingChange::Modified, slot.storeRow, m_editBuffer};
            slot.pendingId = id;
        }
    }
    endEdit();
}

void RowChanges::cancelEdit()
{
    // An inserted row has only its slot, which goes; an edited row had nothing but the buffer.
    if (m_editing == Editing::Insert)
        m_rows.erase(m_rows.begin() + m_editRow);
    endEdit();
}

void RowChanges::deleteRow(int row)
{
    if (m_editing == Editing::Insert && row == m_editRow) {
        cancelEdit();
        return;
    }
    endEdit();
    materialize();
    // Copied, since the slot is erased from m_rows at the end.
    const Slot slot = m_rows[static_cast<size_t>(row)];
    if (slot.pendingId >= 0 && m_pending[slot.pendingId].kind == PendingChange::Inserted) {
        m_pending.erase(slot.pendingId); // never sent: nothing to delete on the server
    } else if (slot.pendingId >= 0) {
        PendingChange &change = m_pending[slot.pendingId];
        change.kind = PendingChange::Deleted;
        change.values.clear();
    } else {
        m_pending[m_nextPendingId++] = PendingChange{PendingChange::Deleted, slot.storeRow, {}};
    }
    m_rows.erase(m_rows.begin() + row);
}

void RowChanges::setPendingValue(int id, int column, const QVariant &value)
{
    m_pending[id].values[column] = value;
}

void RowChanges::commit(StoredRows &stored)
{
    if (m_plain)
        return; // nothing was changed
    m_committedRows.clear();
    for (Slot &slot : m_rows) {
        if (slot.pendingId >= 0) {
            // Each changed row's values become a new store row and its slot points there; deleted
            // rows have no slot and so drop out of the committed order.
            slot.storeRow = stored.append(m_pending[slot.pendingId].values);
            slot.pendingId = -1;
        }
        m_committedRows.push_back(slot.storeRow);
    }
    m_pending.clear();
}

void RowChanges::revert()
{
    // cancelEdit first removes a slot being inserted; the rebuilt slots stay materialized.
    cancelEdit();
    if (m_plain)
        return;
    m_rows.clear();
    for (int storeRow : m_committedRows)
        m_rows.push_back({storeRow, -1});
    m_pending.clear();
}

void RowChanges::endEdit()
{
    m_editing = Editing::None;
    m_editRow = -1;
    m_editBuffer.clear();
}

} // namespace db
