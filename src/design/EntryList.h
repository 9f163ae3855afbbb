// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace design {

// One row of the Report Fields or the Sort list: a field of a table, or an empty row.
struct Entry
{
    QString database;
    QString table; // as the tree shows it: "dbo.Orders"
    QString field;
    QString alias; // given by the last generation

    bool isEmpty() const { return table.isEmpty() && field.isEmpty(); }
    // What the list shows: "dbo.Orders.OrderDate"; empty for an empty row.
    QString text() const;
};

// The rows of a fixed list, from the first down. There is always at least one row: an empty
// list shows one empty row to drop on.
class EntryList
{
public:
    EntryList();

    int size() const { return m_rows.size(); }
    const Entry &at(int row) const { return m_rows.at(row); }
    const QList<Entry> &rows() const { return m_rows; }
    bool contains(const QString &text) const; // some row shows text

    // Into an empty last row, else after it. Returns the row.
    int append(const Entry &entry);
    // Into row when it is empty, else before it (rows from there down move down one); a row past
    // the end appends. Returns the row filled.
    int insertAt(int row, const Entry &entry);
    // The rows below move up one; the only row is emptied instead.
    void removeAt(int row);
    // row from goes to row to and the others keep their order.
    void move(int from, int to);
    // Back to one empty row.
    void clear();
    // Drops the rows for which drop is true, keeping at least one row.
    template<typename Pred>
    void removeIf(Pred drop)
    {
        for (int r = m_rows.size() - 1; r >= 0; --r) {
            if (!m_rows.at(r).isEmpty() && drop(m_rows.at(r)))
                removeAt(r);
        }
    }
    void setAlias(int row, const QString &alias) { m_rows[row].alias = alias; }

private:
    QList<Entry> m_rows;
};

} // namespace design
