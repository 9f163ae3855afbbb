// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QVariant>
#include <map>
#include <vector>

namespace db {

class StoredRows;

// A change kept in the client copy until it is written back.
struct PendingChange
{
    enum Kind { Modified, Inserted, Deleted };
    Kind kind = Modified;
    int storeRow = -1;      // the row's original values; -1 for an inserted row
    QList<QVariant> values; // current values (Modified, Inserted)
};

// The rows the user sees, in order, over the stored rows: the record being edited or inserted
// (the edit buffer), posted changes waiting to be written back (in the order they were made),
// and the order of the rows as last read or written back, to return to when changes are
// cancelled. Knows nothing of the server.
class RowChanges
{
public:
    enum class Editing { None, Edit, Insert };

    // Rows 0 .. storeRows-1 of the store, nothing pending, nothing being edited.
    void reset(int storeRows);
    // More rows came into the store (0 .. storeRows-1 now): they are shown after the others.
    void grow(int storeRows);

    int rowCount() const { return m_plain ? m_plainRows : static_cast<int>(m_rows.size()); }
    Editing editing() const { return m_editing; }
    int editRow() const { return m_editRow; } // -1 when nothing is being edited

    // The row's values as the user sees them: the edit buffer, a posted change or the store.
    QVariant value(const StoredRows &stored, int row, int column) const;

    void beginEdit(int row, QList<QVariant> values);
    void beginInsert(int position, int columnCount); // a new row of NULLs at position
    void setEditValue(int column, const QVariant &value);
    // Keeps the edit buffer as the row's pending change; an edit that changed nothing leaves
    // none. Nothing happens when nothing is being edited.
    void post(const StoredRows &stored);
    // Drops the edit buffer; an inserted row goes away again.
    void cancelEdit();
    // Marks the row deleted (an edit of it is dropped first); a row inserted since the last
    // write-back simply goes.
    void deleteRow(int row);

    bool hasPending() const { return !m_pending.empty(); }
    const std::map<int, PendingChange> &pending() const { return m_pending; }
    void setPendingValue(int id, int column, const QVariant &value);
    // The pending changes were written back: every changed row's values become a stored row.
    void commit(StoredRows &stored);
    // Back to the rows as last read or written back; the edit and the pending changes dropped.
    void revert();

private:
    // One visible row: its original values in the store and, when changed, its pending change.
    struct Slot
    {
        int storeRow = -1;
        int pendingId = -1;
    };
    void endEdit();
    // Until the first change the rows are the store's in order, and no list of them is kept:
    // ten million rows would cost twelve bytes each for nothing.
    void materialize();

    bool m_plain = true;
    int m_plainRows = 0;
    std::vector<Slot> m_rows;
    std::vector<int> m_committedRows; // store rows in order as last read or written back
    std::map<int, PendingChange> m_pending;
    int m_nextPendingId = 0;

    Editing m_editing = Editing::None;
    int m_editRow = -1;
    QList<QVariant> m_editBuffer;
};

} // namespace db
