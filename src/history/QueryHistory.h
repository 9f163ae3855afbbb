// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace history {

// The texts executed from the results panel, oldest first, and the position walked with
// Previous/Next. Right after an execution the pointer is one past the newest entry; after
// Previous/Next it is the index of the entry shown. Never saved.
class QueryHistory
{
public:
    // Appends the executed text; Previous becomes enabled, Next only when an older entry was
    // being shown (the pointer then stays inside the list).
    void add(const QString &text);
    // Step back/forward; return the entry to show in the SQL entry.
    QString prev();
    QString next();
    void clear();

    const QStringList &SQLList() const { return m_list; }
    int SQLListPointer() const { return m_pointer; }
    bool prevEnabled() const { return m_prevEnabled; }
    bool nextEnabled() const { return m_nextEnabled; }

private:
    QStringList m_list;
    int m_pointer = 0;
    bool m_prevEnabled = false;
    bool m_nextEnabled = false;
};

} // namespace history
