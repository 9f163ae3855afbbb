#include "db/RowStore.h"

#include <algorithm>
#include <cstring>

namespace db {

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
        c.numbers.shrink_to_fit();
        c.floats.shrink_to_fit();
        c.heap.shrink_to_fit();
        c.ends.shrink_to_fit();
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
    case Kind::Number: c.numbers.push_back(0); break;
    case Kind::Float: c.floats.push_back(0.0); break;
    default:
        c.ends.push_back(c.heap.size());
        if (c.kind == Kind::Text)
            c.wide.push_back(false);
        break;
    }
}

void RowStore::setNumber(int column, qint64 value)
{
    Column &c = start(column);
    c.nulls.push_back(false);
    c.numbers.push_back(value);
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
    c.ends.push_back(c.heap.size());
}

void RowStore::setBytes(int column, const char *data, qsizetype length)
{
    Column &c = start(column);
    c.nulls.push_back(false);
    c.heap.insert(c.heap.end(), data, data + length);
    c.ends.push_back(c.heap.size());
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
    return col(column).numbers[static_cast<size_t>(row)];
}

double RowStore::toFloat(int row, int column) const
{
    return col(column).floats[static_cast<size_t>(row)];
}

QByteArray RowStore::bytes(int row, int column) const
{
    const Column &c = col(column);
    const size_t r = static_cast<size_t>(row);
    const quint64 begin = r == 0 ? 0 : c.ends[r - 1];
    return QByteArray(c.heap.data() + begin, static_cast<qsizetype>(c.ends[r] - begin));
}

QString RowStore::text(int row, int column) const
{
    const Column &c = col(column);
    const size_t r = static_cast<size_t>(row);
    const quint64 begin = r == 0 ? 0 : c.ends[r - 1];
    if (!c.wide[r])
        return QString::fromLatin1(c.heap.data() + begin, static_cast<qsizetype>(c.ends[r] - begin));
    const qsizetype chars = static_cast<qsizetype>((c.ends[r] - begin) / 2);
    QString s(chars, Qt::Uninitialized);
    std::memcpy(s.data(), c.heap.data() + begin, static_cast<size_t>(chars) * 2);
    return s;
}

qint64 RowStore::bytesUsed() const
{
    qint64 total = 0;
    for (const Column &c : m_columns) {
        total += static_cast<qint64>(c.numbers.capacity() * sizeof(qint64)
                                     + c.floats.capacity() * sizeof(double) + c.heap.capacity()
                                     + c.ends.capacity() * sizeof(quint64)
                                     + (c.nulls.capacity() + c.wide.capacity()) / 8);
    }
    return total;
}

} // namespace db
