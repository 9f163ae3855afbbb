// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/RowStore.h"

#include <algorithm>
#include <cstring>

namespace db {

namespace {

// The smallest signed width holding value; example: 127 needs 1 byte, 200 and -129 need 2.
int widthFor(qint64 value)
{
    if (value >= INT8_MIN && value <= INT8_MAX)
        return 1;
    if (value >= INT16_MIN && value <= INT16_MAX)
        return 2;
    if (value >= INT32_MIN && value <= INT32_MAX)
        return 4;
    return 8;
}

// memcpy writes at any byte offset, since values sit packed with no alignment.
template<typename T>
void storeAs(char *p, qint64 value)
{
    const T v = static_cast<T>(value);
    std::memcpy(p, &v, sizeof v);
}

void storeWidth(char *p, int width, qint64 value)
{
    switch (width) {
    case 1: storeAs<qint8>(p, value); break;
    case 2: storeAs<qint16>(p, value); break;
    case 4: storeAs<qint32>(p, value); break;
    default: storeAs<qint64>(p, value); break;
    }
}

} // namespace

// All values share one width; a value needing more widens every stored value first. Example: width
// 1 holding 5 and 7, pushing 300 rewrites them as 2 bytes each, then appends 300 in 2 bytes.
void RowStore::Integers::push(qint64 value)
{
    const int needed = widthFor(value);
    if (needed > m_width)
        widen(needed);
    const size_t at = m_bytes.size();
    m_bytes.resize(at + static_cast<size_t>(m_width));
    storeWidth(m_bytes.data() + at, m_width, value);
}

// The old values are read with at(i) at the old width before the swap; m_width changes only
// afterwards.
void RowStore::Integers::widen(int width)
{
    const size_t count = m_bytes.size() / static_cast<size_t>(m_width);
    std::vector<char> wider;
    // Room for as many values as before, at the new width.
    wider.reserve(std::max(m_bytes.capacity() / static_cast<size_t>(m_width), count + 1) * static_cast<size_t>(width));
    wider.resize(count * static_cast<size_t>(width));
    for (size_t i = 0; i < count; ++i)
        storeWidth(wider.data() + i * static_cast<size_t>(width), width, at(i));
    m_bytes.swap(wider);
    m_width = width;
}

RowStore::RowStore(const QList<Kind> &kinds) : m_kinds(kinds) {}

// One column per kind, in the order of m_kinds.
std::shared_ptr<RowStore::Segment> RowStore::newSegment() const
{
    auto segment = std::make_shared<Segment>();
    segment->columns.resize(static_cast<size_t>(m_kinds.size()));
    for (qsizetype i = 0; i < m_kinds.size(); ++i)
        segment->columns[static_cast<size_t>(i)].kind = m_kinds.at(i);
    return segment;
}

void RowStore::addSegment()
{
    std::shared_ptr<Segment> segment = newSegment();
    if (!m_segments.empty() && m_segments.back()->rows == SegmentRows) {
        // A full segment keeps no spare room; the next is sized as it was, so that it seldom grows.
        Segment &full = *m_segments.back();
        // A full segment also held by a copy of the store is left as it is; only one held here
        // alone is squeezed.
        const bool own = m_segments.back().use_count() == 1;
        for (size_t c = 0; c < full.columns.size(); ++c) {
            if (own)
                full.columns[c].squeeze();
            segment->columns[c].reserveLike(full.columns[c], SegmentRows);
        }
    }
    // m_starts records the store row where the new segment begins.
    m_starts.push_back(m_rows);
    m_segments.push_back(std::move(segment));
}

// Each page of 1 << PageShift rows records the segment holding its first row, until pages cover
// all m_rows; the search starts at the previous page's segment, since segments are in row order.
void RowStore::addPages()
{
    while (static_cast<qint64>(m_pages.size()) << PageShift < m_rows) {
        const int row = static_cast<int>(m_pages.size() << PageShift);
        size_t s = m_pages.empty() ? 0 : m_pages.back();
        while (row >= m_starts[s] + m_segments[s]->rows)
            ++s;
        m_pages.push_back(s);
    }
}

void RowStore::Column::squeeze()
{
    numbers.shrinkToFit();
    floats.shrink_to_fit();
    heap.shrink_to_fit();
    ends.shrinkToFit();
    nulls.shrink_to_fit();
    wide.shrink_to_fit();
}

void RowStore::Column::reserveLike(const Column &full, int rows)
{
    const size_t n = static_cast<size_t>(rows);
    nulls.reserve(n);
    if (kind == Kind::Text)
        wide.reserve(n);
    if (kind == Kind::Number) {
        numbers.reserve(n);
    } else if (kind == Kind::Float) {
        floats.reserve(n);
    } else {
        ends.reserve(n);
        // Text and bytes: an end offset per row and the full segment's heap size plus a sixteenth;
        // example: 16000 heap bytes reserve 17000.
        heap.reserve(full.heap.size() + full.heap.size() / 16);
    }
}

qint64 RowStore::Column::bytesUsed() const
{
    // Counts capacity, not size; null and wide flags count one bit each.
    return static_cast<qint64>(numbers.capacityBytes() + floats.capacity() * sizeof(double) + heap.capacity()
                               + ends.capacityBytes() + (nulls.capacity() + wide.capacity()) / 8);
}

void RowStore::reserve(int rows)
{
    if (m_segments.empty() || m_segments.back()->rows >= SegmentRows)
        addSegment();
    // At most one segment's rows are reserved, in the last segment, which is opened first when
    // there is none or it is full.
    const size_t n = static_cast<size_t>(std::min(rows, SegmentRows));
    for (Column &c : m_segments.back()->columns) {
        c.nulls.reserve(n);
        if (c.kind == Kind::Text)
            c.wide.reserve(n);
        if (c.kind == Kind::Number)
            c.numbers.reserve(n);
        else if (c.kind == Kind::Float)
            c.floats.reserve(n);
        else
            c.ends.reserve(n);
    }
}

void RowStore::clear()
{
    m_segments.clear();
    m_starts.clear();
    m_pages.clear();
    m_rows = 0;
}

void RowStore::squeeze()
{
    // Only the last segment is squeezed, and not while a copy shares it.
    if (m_segments.empty() || m_segments.back().use_count() > 1)
        return;
    for (Column &c : m_segments.back()->columns)
        c.squeeze();
}

void RowStore::append(RowStore &&other)
{
    if (other.m_rows == 0)
        return;
    // A store with no kinds and no rows takes the other's kinds.
    if (m_kinds.isEmpty() && m_rows == 0)
        m_kinds = other.m_kinds;
    Q_ASSERT(other.m_kinds == m_kinds);
    // Segments move over whole without copying rows; empty ones are skipped so each kept segment
    // adds rows after its start.
    for (size_t i = 0; i < other.m_segments.size(); ++i) {
        if (other.m_segments[i]->rows == 0)
            continue;
        m_starts.push_back(m_rows);
        m_rows += other.m_segments[i]->rows;
        m_segments.push_back(std::move(other.m_segments[i]));
    }
    addPages();
    other.clear();
}

RowStore::Segment &RowStore::writable()
{
    // Only the last segment is ever written; earlier ones may stay shared with copies.
    if (m_segments.empty() || m_segments.back()->rows >= SegmentRows)
        addSegment();
    else if (m_segments.back().use_count() > 1) // shared with a copy: write to a copy of our own
        m_segments.back() = std::make_shared<Segment>(*m_segments.back());
    return *m_segments.back();
}

RowStore::Column &RowStore::start(int column)
{
    Column &c = writable().columns[static_cast<size_t>(column)];
    // written tells finishRow the column already has this row's value.
    c.written = true;
    return c;
}

void RowStore::setNull(int column)
{
    Column &c = start(column);
    c.nulls.push_back(true);
    // A NULL still takes a slot in the value arrays so each keeps one entry per row; for text and
    // bytes the end repeats the previous end, a length of zero.
    switch (c.kind) {
    case Kind::Number: c.numbers.push(0); break;
    case Kind::Float: c.floats.push_back(0.0); break;
    default:
        c.ends.push(static_cast<qint64>(c.heap.size()));
        if (c.kind == Kind::Text)
            c.wide.push_back(false);
        break;
    }
}

void RowStore::setNumber(int column, qint64 value)
{
    Column &c = start(column);
    c.nulls.push_back(false);
    c.numbers.push(value);
}

void RowStore::setFloat(int column, double value)
{
    Column &c = start(column);
    c.nulls.push_back(false);
    c.floats.push_back(value);
}

void RowStore::setText(int column, const char16_t *text, qsizetype length)
{
    // Text whose characters are all at most 0xff is kept as Latin-1, one byte each, else as
    // UTF-16, two bytes each; example: U+00E9 stays narrow, U+20AC makes the row wide.
    const bool wide = std::any_of(text, text + length, [](char16_t ch) { return ch > 0xff; });
    Column &c = start(column);
    c.nulls.push_back(false);
    c.wide.push_back(wide);
    if (wide) {
        const char *bytes = reinterpret_cast<const char *>(text);
        c.heap.insert(c.heap.end(), bytes, bytes + length * 2);
    } else {
        const size_t at = c.heap.size();
        c.heap.resize(at + static_cast<size_t>(length));
        for (qsizetype i = 0; i < length; ++i)
            c.heap[at + static_cast<size_t>(i)] = static_cast<char>(text[i]);
    }
    // ends holds the heap offset just past this row's bytes.
    c.ends.push(static_cast<qint64>(c.heap.size()));
}

void RowStore::setBytes(int column, const char *data, qsizetype length)
{
    Column &c = start(column);
    c.nulls.push_back(false);
    c.heap.insert(c.heap.end(), data, data + length);
    c.ends.push(static_cast<qint64>(c.heap.size()));
}

void RowStore::finishRow()
{
    Segment &segment = writable(); // a row of NULLs alone may be the first of a segment
    // A column left unset in this row gets a NULL, and every written mark is cleared for the next
    // row.
    for (size_t i = 0; i < segment.columns.size(); ++i) {
        if (!segment.columns[i].written)
            setNull(static_cast<int>(i));
        segment.columns[i].written = false;
    }
    ++segment.rows;
    ++m_rows;
    // When the finished row is the first of a page the page index grows; example: rows 0, 1 <<
    // PageShift, 2 << PageShift and so on trigger it.
    if (((m_rows - 1) & ((1 << PageShift) - 1)) == 0)
        addPages();
}

bool RowStore::isNull(int row, int column) const
{
    size_t r;
    // cell gives the column in the row's segment and sets r to the row's place within that
    // segment.
    const Column &c = cell(row, column, r);
    return c.nulls[r];
}

qint64 RowStore::number(int row, int column) const
{
    size_t r;
    return cell(row, column, r).numbers.at(r);
}

double RowStore::toFloat(int row, int column) const
{
    size_t r;
    return cell(row, column, r).floats[r];
}

QByteArray RowStore::bytes(int row, int column) const
{
    size_t r;
    const Column &c = cell(row, column, r);
    // Offsets are per segment: a segment's first row starts at heap offset 0, each other at its
    // predecessor's end.
    const qint64 begin = r == 0 ? 0 : c.ends.at(r - 1);
    return QByteArray(c.heap.data() + begin, static_cast<qsizetype>(c.ends.at(r) - begin));
}

QString RowStore::text(int row, int column) const
{
    size_t r;
    const Column &c = cell(row, column, r);
    const qint64 begin = r == 0 ? 0 : c.ends.at(r - 1);
    const qint64 end = c.ends.at(r);
    if (!c.wide[r])
        return QString::fromLatin1(c.heap.data() + begin, static_cast<qsizetype>(end - begin));
    // Wide rows hold two bytes per character.
    const qsizetype chars = static_cast<qsizetype>((end - begin) / 2);
    QString s(chars, Qt::Uninitialized);
    std::memcpy(s.data(), c.heap.data() + begin, static_cast<size_t>(chars) * 2);
    return s;
}

qsizetype RowStore::length(int row, int column) const
{
    size_t r;
    const Column &c = cell(row, column, r);
    const qint64 begin = r == 0 ? 0 : c.ends.at(r - 1);
    const qint64 bytes = c.ends.at(r) - begin;
    // Characters for text, bytes otherwise.
    return static_cast<qsizetype>(c.kind == Kind::Text && c.wide[r] ? bytes / 2 : bytes);
}

qint64 RowStore::bytesUsed() const
{
    qint64 total = 0;
    for (const auto &segment : m_segments)
        for (const Column &c : segment->columns)
            total += c.bytesUsed();
    return total;
}

} // namespace db
