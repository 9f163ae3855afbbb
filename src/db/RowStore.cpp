// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/RowStore.h"

#include <algorithm>
#include <cstring>

namespace db {

namespace {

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

void RowStore::Integers::push(qint64 value)
{
    const int needed = widthFor(value);
    if (needed > m_width)
        widen(needed);
    const size_t at = m_bytes.size();
    m_bytes.resize(at + static_cast<size_t>(m_width));
    storeWidth(m_bytes.data() + at, m_width, value);
}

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

RowStore::RowStore(const QList<Kind> &kinds)
{
    m_columns.resize(static_cast<size_t>(kinds.size()));
    for (qsizetype i = 0; i < kinds.size(); ++i)
        m_columns[static_cast<size_t>(i)].kind = kinds.at(i);
}

void RowStore::reserve(int rows)
{
    for (Column &c : m_columns) {
        c.nulls.reserve(static_cast<size_t>(rows));
        if (c.kind == Kind::Text)
            c.wide.reserve(static_cast<size_t>(rows));
        if (c.kind == Kind::Number)
            c.numbers.reserve(static_cast<size_t>(rows));
        else if (c.kind == Kind::Float)
            c.floats.reserve(static_cast<size_t>(rows));
        else
            c.ends.reserve(static_cast<size_t>(rows));
    }
}

void RowStore::clear()
{
    for (Column &c : m_columns) {
        const Kind k = c.kind;
        c = Column();
        c.kind = k;
    }
    m_rows = 0;
}

void RowStore::squeeze()
{
    for (Column &c : m_columns) {
        c.numbers.shrinkToFit();
        c.floats.shrink_to_fit();
        c.heap.shrink_to_fit();
        c.ends.shrinkToFit();
        c.nulls.shrink_to_fit();
        c.wide.shrink_to_fit();
    }
}

RowStore::Column &RowStore::start(int column)
{
    Column &c = m_columns[static_cast<size_t>(column)];
    c.written = true;
    return c;
}

void RowStore::setNull(int column)
{
    Column &c = start(column);
    c.nulls.push_back(true);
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
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (!m_columns[i].written)
            setNull(static_cast<int>(i));
        m_columns[i].written = false;
    }
    ++m_rows;
}

bool RowStore::isNull(int row, int column) const
{
    return col(column).nulls[static_cast<size_t>(row)];
}

qint64 RowStore::number(int row, int column) const
{
    return col(column).numbers.at(static_cast<size_t>(row));
}

double RowStore::toFloat(int row, int column) const
{
    return col(column).floats[static_cast<size_t>(row)];
}

QByteArray RowStore::bytes(int row, int column) const
{
    const Column &c = col(column);
    const size_t r = static_cast<size_t>(row);
    const qint64 begin = r == 0 ? 0 : c.ends.at(r - 1);
    return QByteArray(c.heap.data() + begin, static_cast<qsizetype>(c.ends.at(r) - begin));
}

QString RowStore::text(int row, int column) const
{
    const Column &c = col(column);
    const size_t r = static_cast<size_t>(row);
    const qint64 begin = r == 0 ? 0 : c.ends.at(r - 1);
    const qint64 end = c.ends.at(r);
    if (!c.wide[r])
        return QString::fromLatin1(c.heap.data() + begin, static_cast<qsizetype>(end - begin));
    const qsizetype chars = static_cast<qsizetype>((end - begin) / 2);
    QString s(chars, Qt::Uninitialized);
    std::memcpy(s.data(), c.heap.data() + begin, static_cast<size_t>(chars) * 2);
    return s;
}

qint64 RowStore::bytesUsed() const
{
    qint64 total = 0;
    for (const Column &c : m_columns) {
        total += static_cast<qint64>(c.numbers.capacityBytes()
                                     + c.floats.capacity() * sizeof(double) + c.heap.capacity()
                                     + c.ends.capacityBytes()
                                     + (c.nulls.capacity() + c.wide.capacity()) / 8);
    }
    return total;
}

} // namespace db
