// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/CursorPosition.h"

#include <QtGlobal>

namespace db {

// Keeps the client-side cursor's row and its start and end flags, with the row count passed in on
// each call rather than stored. Every move goes through moveTo, which reports whether any of the
// three values changed so that callers tell recordMoved only then.
void CursorPosition::reset(int count)
{
    m_current = count > 0 ? 0 : -1;
    m_bof = true;
    m_eof = count <= 0;
}

bool CursorPosition::moveTo(int row, bool atBof, bool atEof)
{
    const bool changed = row != m_current || atBof != m_bof || atEof != m_eof;
    m_current = row;
    m_bof = atBof;
    m_eof = atEof;
    return changed;
}

bool CursorPosition::goTo(int row, int count)
{
    if (count <= 0)
        return false;
    // Clamped into the rows: row 7 among 5 rows lands on 4, row -3 on 0; neither flag is set, even
    // on the first or last row.
    return moveTo(qBound(0, row, count - 1), false, false);
}

bool CursorPosition::first(int count)
{
    return moveTo(count > 0 ? 0 : -1, true, count <= 0);
}

bool CursorPosition::last(int count)
{
    // With no rows, count - 1 is -1, the no-row position, and both flags end up set.
    return moveTo(count - 1, count <= 0, true);
}

int CursorPosition::moveBy(int distance, int count, bool *changed)
{
    if (count <= 0) {
        *changed = moveTo(-1, true, true);
        return 0;
    }
    // Summed in 64 bits so a large distance cannot overflow int before the clamp. Example: current
    // 2, distance 10, count 5 gives target 4, moved 2 < 10, so eof is set.
    const int target = static_cast<int>(qBound<qint64>(0, qint64(m_current) + distance, qint64(count) - 1));
    const int moved = target - m_current;
    const bool hitEnd = distance > 0 && moved < distance;
    const bool hitStart = distance < 0 && moved > distance;
    *changed = moveTo(target, hitStart, hitEnd);
    return moved;
}

} // namespace db
