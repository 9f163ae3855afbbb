// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/QueryHistory.h"

namespace history {

// After an execution the pointer is one past the newest entry. Three entries with the pointer at 3
// become four with the pointer at 4, so Next stays off. With the pointer at 1 (an older entry
// shown), it becomes 2, still inside the list, and Next turns on.
void QueryHistory::add(const QString &text)
{
    m_list.append(text);
    ++m_pointer;
    m_prevEnabled = true;
    m_nextEnabled = m_list.size() > m_pointer;
}

QString QueryHistory::prev()
{
    if (m_pointer > 0)
        --m_pointer;
    if (m_pointer == 0)
        m_prevEnabled = false;
    m_nextEnabled = true;
    // On an empty list, value() returns an empty string instead of failing.
    return m_list.value(m_pointer);
}

QString QueryHistory::next()
{
    if (m_pointer < m_list.size() - 1)
        ++m_pointer;
    if (m_list.size() == m_pointer + 1)
        m_nextEnabled = false;
    m_prevEnabled = true;
    return m_list.value(m_pointer);
}

void QueryHistory::clear()
{
    m_list.clear();
    m_pointer = 0;
    m_prevEnabled = false;
    m_nextEnabled = false;
}

} // namespace history
