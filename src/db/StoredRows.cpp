// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/StoredRows.h"

#include "db/OdbcResultReader.h"

#include <QDate>
#include <cmath>
#include <limits>


namespace db {

StoredRows::StoredRows(QList<ColumnType> types)
{
    QList<RowStore::Kind> kinds;
    for (const ColumnType &t : types)
        kinds.append(OdbcResultReader::storeKind(t.form));
    m_store = RowStore(kinds);
    m_types = std::move(types);
}

StoredRows::StoredRows(QList<ColumnType> types, RowStore store)
    : m_types(std::move(types)), m_store(std::move(store))
{
}

QVariant StoredRows::value(int storeRow, int column) const
{
    return storedCellValue(m_store, storeRow, column, m_types.at(column));
}

QList<QVariant> StoredRows::row(int storeRow) const
{
    QList<QVariant> values;
    values.reserve(m_types.size());
    for (int c = 0; c < columnCount(); ++c)
        values.append(value(storeRow, c));
    return values;
}

int StoredRows::append(const QList<QVariant> &values)
{
    for (int c = 0; c < columnCount(); ++c) {
        const QVariant v = values.value(c);
        if (!v.isValid() || v.isNull()) {
            m_store.setNull(c);
            continue;
        }
        switch (m_types.at(c).form) {
        case ValueForm::Integer: m_store.setNumber(c, v.toLongLong()); break;
        case ValueForm::Float: m_store.setFloat(c, v.toDouble()); break;
        case ValueForm::Date: m_store.setNumber(c, v.toDate().toJulianDay()); break;
        case ValueForm::Time:
        case ValueForm::DateTime: m_store.setNumber(c, storedTimeValue(v, m_types.at(c))); break;
        case ValueForm::Binary: {
            const QByteArray b = v.toByteArray();
            m_store.setBytes(c, b.constData(), b.size());
            break;
        }
        default: {
            const QString s = v.toString();
            m_store.setText(c, reinterpret_cast<const char16_t *>(s.utf16()), s.size());
            break;
        }
        }
    }
    m_store.finishRow();
    return m_store.rowCount() - 1;
}

int StoredRows::widestRow(int column, int first, int count) const
{
    const ValueForm form = m_types.at(column).form;
    int best = -1;
    qint64 bestSize = -1;
    for (int r = first; r < first + count; ++r) {
        if (m_store.isNull(r, column))
            continue;
        qint64 size = 0;
        switch (form) {
        case ValueForm::Integer: {
            const qint64 v = m_store.number(r, column);
            // A minus sign counts as one more digit.
            size = v < 0 ? (v == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -v) * 10
                         : v;
            break;
        }
        case ValueForm::Float: {
            const double v = std::abs(m_store.toFloat(r, column));
            size = v >= 9e18 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(v);
            break;
        }
        case ValueForm::Decimal:
        case ValueForm::Text:
        case ValueForm::Guid:
        case ValueForm::Binary:
            size = m_store.length(r, column);
            break;
        default:
            return r; // every value of the kind is written as wide
        }
        if (size > bestSize) {
            bestSize = size;
            best = r;
        }
    }
    return best;
}

} // namespace db
