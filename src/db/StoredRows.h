// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/FieldTypeMapping.h"
#include "db/RowStore.h"

#include <QList>
#include <QVariant>

namespace db {

// The rows as read from the server (and as last written back), in their compact store, read and
// appended as values of each column's field type. Store rows never change once written; a row
// that is written back is appended as a new store row.
class StoredRows
{
public:
    StoredRows() = default;
    explicit StoredRows(QList<ColumnType> types); // no rows yet
    StoredRows(QList<ColumnType> types, RowStore store);

    int rowCount() const { return m_store.rowCount(); }
    int columnCount() const { return static_cast<int>(m_types.size()); }
    const ColumnType &type(int column) const { return m_types.at(column); }
    const QList<ColumnType> &types() const { return m_types; }
    const RowStore &store() const { return m_store; }

    // The value in the field type's form (see DataSet::value); invalid for NULL and for row -1.
    QVariant value(int storeRow, int column) const;
    QList<QVariant> row(int storeRow) const;
    // Stores values (in the field types' forms) as a new row; returns its number.
    int append(const QList<QVariant> &values);
    // Of the store rows first .. first + count - 1, the one whose value in the column is likely
    // the widest as text: the largest number, the longest text, or any value for kinds whose
    // texts are all as wide (dates, times); -1 when all are NULL. Reads no value whole.
    int widestRow(int column, int first, int count) const;
    // Rows read in the columns' stored forms join at the end, without a copy.
    void appendRows(RowStore &&rows) { m_store.append(std::move(rows)); }

private:
    QList<ColumnType> m_types;
    RowStore m_store;
};

} // namespace db
