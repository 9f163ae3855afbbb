// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstring>
#include <memory>
#include <vector>

namespace db {

// Compact, append-only storage of result rows, one typed array per column: numbers in as few
// bytes as the column's largest value needs (1, 2, 4 or 8: a bit column costs a byte per row,
// an int column four), text and binary values packed into one buffer per column with an end
// offset per value (4 bytes while the buffer is under 4 GiB), one bit per value for NULL. Text
// whose characters all fit in Latin-1 takes one byte per character (one more bit per value says
// which form a value has). No per-cell objects, so a million rows cost little more than their
// data.
//
// The rows live in segments of at most SegmentRows rows, so that a store never holds more spare
// room than one segment's, growing never copies what is already stored, and the rows a reading
// thread has gathered join a store (append) without being copied. Copies share the full segments;
// a copy that appends rows first takes a copy of its last segment.
class RowStore
{
public:
    enum class Kind { Number, Float, Text, Bytes };
    static constexpr int SegmentRows = 1 << 16;

    RowStore() = default;
    explicit RowStore(const QList<Kind> &kinds);

    int columnCount() const { return static_cast<int>(m_kinds.size()); }
    int rowCount() const { return m_rows; }
    Kind kind(int column) const { return m_kinds.at(column); }
    const QList<Kind> &kinds() const { return m_kinds; }
    void reserve(int rows); // in the segment being written
    void clear();
    void squeeze(); // gives back the spare capacity left by growing

    // Moves the rows of a store with the same column kinds to the end of this one; other is left
    // empty. A row being written in either store is not allowed.
    void append(RowStore &&other);

    // Appending: one call per column of a row, in any order, then finishRow().
    void setNull(int column);
    void setNumber(int column, qint64 value);
    void setFloat(int column, double value);
    void setText(int column, const char16_t *text, qsizetype length);
    void setBytes(int column, const char *data, qsizetype length);
    void finishRow();

    bool isNull(int row, int column) const;
    qint64 number(int row, int column) const;
    double toFloat(int row, int column) const;
    QString text(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    // A text's characters or a byte string's bytes, without making a copy of the value.
    qsizetype length(int row, int column) const;

    qint64 bytesUsed() const;

private:
    static constexpr int PageShift = 12; // rows per entry of the segment directory: 4096
    // Signed integers of one width, widened (every value copied once) when a value needs more.
    class Integers
    {
    public:
        void push(qint64 value);
        qint64 at(size_t index) const
        {
            const char *p = m_bytes.data() + index * static_cast<size_t>(m_width);
            switch (m_width) {
            case 1: return static_cast<qint8>(*p);
            case 2: return load<qint16>(p);
            case 4: return load<qint32>(p);
            default: return load<qint64>(p);
            }
        }
        void reserve(size_t count) { m_bytes.reserve(count * static_cast<size_t>(m_width)); }
        void shrinkToFit() { m_bytes.shrink_to_fit(); }
        size_t capacityBytes() const { return m_bytes.capacity(); }

    private:
        template<typename T>
        static qint64 load(const char *p)
        {
            T v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        void widen(int width);
        std::vector<char> m_bytes;
        int m_width = 1;
    };

    struct Column
    {
        Kind kind = Kind::Number;
        Integers numbers;             // Number
        std::vector<double> floats;   // Float
        std::vector<char> heap;       // Text (UTF-16) and Bytes
        Integers ends;                // end offset in heap per row
        std::vector<bool> nulls;
        std::vector<bool> wide;       // Text: value stored as UTF-16, else Latin-1
        bool written = false;         // this row's value was set

        void squeeze();
        void reserveLike(const Column &full, int rows); // room for rows values sized as in full
        qint64 bytesUsed() const;
    };
    struct Segment
    {
        std::vector<Column> columns;
        int rows = 0;
    };

    // The segment holding a row, and the row's place in it.
    const Column &cell(int row, int column, size_t &local) const
    {
        size_t s = m_pages[static_cast<size_t>(row >> PageShift)];
        while (row >= m_starts[s] + m_segments[s]->rows)
            ++s;
        local = static_cast<size_t>(row - m_starts[s]);
        return m_segments[s]->columns[static_cast<size_t>(column)];
    }
    Segment &writable(); // the segment the next values go to
    Column &start(int column);
    void addSegment();
    void addPages(); // directory entries for the rows added since
    std::shared_ptr<Segment> newSegment() const;

    QList<Kind> m_kinds;
    std::vector<std::shared_ptr<Segment>> m_segments;
    std::vector<int> m_starts; // the first row of each segment
    std::vector<size_t> m_pages; // per 4096 rows: the segment holding the first of them
    int m_rows = 0;
};

} // namespace db
