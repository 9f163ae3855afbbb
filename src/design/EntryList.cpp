// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/EntryList.h"

#include <algorithm>

namespace design {

QString Entry::text() const
{
    // A row with table "dbo.Orders" and field "OrderDate" shows as "dbo.Orders.OrderDate";
    // database and alias never appear in the text.
    return isEmpty() ? QString() : table + QLatin1Char('.') + field;
}

// One empty row from the start, so a new list already has the row to drop on and at(0) is always
// valid.
EntryList::EntryList() : m_rows(1)
{
}

bool EntryList::contains(const QString &text) const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const Entry &e) { return e.text() == text; });
}

int EntryList::append(const Entry &entry)
{
    // On a fresh list this fills row 0 and returns 0, so no empty row is left above the entry;
    // with rows [A] it adds row 1.
    if (!m_rows.last().isEmpty())
        m_rows.append(Entry());
    m_rows.last() = entry;
    return m_rows.size() - 1;
}

int EntryList::insertAt(int row, const Entry &entry)
{
    if (row < 0 || row >= m_rows.size())
        return append(entry);
    if (m_rows.at(row).isEmpty())
        m_rows[row] = entry;
    else
        m_rows.insert(row, entry);
    return row;
}

void EntryList::removeAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Emptying the last remaining row instead of removing it keeps the list at one row or more.
    if (m_rows.size() == 1)
        m_rows[0] = Entry();
    else
        m_rows.removeAt(row);
}

void EntryList::move(int from, int to)
{
    if (from < 0 || from >= m_rows.size() || to < 0 || to >= m_rows.size())
        return;
    m_rows.move(from, to);
}

void EntryList::clear()
{
    m_rows = QList<Entry>(1);
}

} // namespace design
