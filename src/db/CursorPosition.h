// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace db {

// Where the client-side cursor stands among count rows: the current row (-1 when there is
// none) and whether a move ran into the start (bof) or the end (eof). Moves say whether
// anything changed, so that the data set tells its controls only then.
class CursorPosition
{
public:
    int current() const { return m_current; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    // On the first of count rows (none when count is 0), at the start.
    void reset(int count);
    void grew() { m_eof = false; } // more rows came after the last
    bool moveTo(int row, bool atBof, bool atEof);

    bool goTo(int row, int count); // clamped into the rows; nothing happens without rows
    bool first(int count);
    bool last(int count);
    // Moves by distance, stopping at the first or last row; returns the distance moved.
    int moveBy(int distance, int count, bool *changed);

private:
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
};

} // namespace db
