// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/OdbcResultReader.h"

#include "core/FineTime.h"

#include <QDate>
#include <cstring>

namespace db {

namespace {

struct Binding
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLLEN elementSize = 0;
    std::vector<char> buffer;
    std::vector<SQLLEN> indicators;
};

// A fixed-size value read with SQLGetData: aligned for every C structure the driver writes.
union FixedValue
{
    SQLBIGINT integer;
    double real;
    SQL_TIMESTAMP_STRUCT timestamp;
    char bytes[sizeof(SQL_TIMESTAMP_STRUCT)];
};

SQLLEN elementSizeFor(const ColumnType &t)
{
    switch (t.form) {
    case ValueForm::Integer:
    case ValueForm::Float: return 8;
    case ValueForm::Date:
    case ValueForm::DateTime: return sizeof(SQL_TIMESTAMP_STRUCT);
    case ValueForm::Decimal: return t.fetchLength + 1;
    case ValueForm::Binary: return qMax(t.fetchLength, 1);
    case ValueForm::Time:
    case ValueForm::Text:
    case ValueForm::Guid: return (static_cast<SQLLEN>(t.fetchLength) + 1) * 2;
    }
    return 0;
}

// Stores one fixed-size or bound value. offsetText: a datetimeoffset's text, whose year the
// driver writes without leading zeros ("1-01-01 ..."); every other date shows four digits.
void storeValue(RowStore &store, int column, const ColumnType &t, const char *data, SQLLEN length,
                bool offsetText = false)
{
    if (offsetText && t.form == ValueForm::Text) {
        const QString s = fourDigitYear(QStringView(reinterpret_cast<const char16_t *>(data), length / 2));
        store.setText(column, reinterpret_cast<const char16_t *>(s.utf16()), s.size());
        return;
    }
    switch (t.form) {
    case ValueForm::Integer: {
        qint64 v;
        std::memcpy(&v, data, 8);
        store.setNumber(column, v);
        break;
    }
    case ValueForm::Float: {
        double v;
        std::memcpy(&v, data, 8);
        store.setFloat(column, v);
        break;
    }
    case ValueForm::Date:
    case ValueForm::DateTime: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, data, sizeof ts);
        store.setNumber(column, timestampValue(ts, t.form));
        break;
    }
    case ValueForm::Time:
        store.setNumber(column, timeOfDayTicks(QStringView(reinterpret_cast<const char16_t *>(data), length / 2)));
        break;
    case ValueForm::Decimal: {
        const QString s = normalizedDecimal(QString::fromLatin1(data, length),
                                            t.type == core::FieldType::ftBCD ? 4 : -1);
        store.setText(column, reinterpret_cast<const char16_t *>(s.utf16()), s.size());
        break;
    }
    case ValueForm::Guid: {
        const QString s = guidText(QStringView(reinterpret_cast<const char16_t *>(data), length / 2));
        store.setText(column, reinterpret_cast<const char16_t *>(s.utf16()), s.size());
        break;
    }
    case ValueForm::Text:
        store.setText(column, reinterpret_cast<const char16_t *>(data), length / 2);
        break;
    case ValueForm::Binary:
        store.setBytes(column, data, length);
        break;
    }
}

} // namespace

qint64 timestampValue(const SQL_TIMESTAMP_STRUCT &ts, ValueForm form)
{
    const qint64 day = QDate(ts.year, ts.month, ts.day).toJulianDay();
    if (form == ValueForm::Date)
        return day;
    // The fraction comes in nanoseconds; the server keeps 100-ns steps.
    const qint64 ticks = ((ts.hour * 60LL + ts.minute) * 60 + ts.second) * core::FineTime::ticksPerSecond
                         + ts.fraction / 100;
    return day * core::FineTime::ticksPerDay + ticks;
}

RowStore::Kind OdbcResultReader::storeKind(ValueForm form)
{
    switch (form) {
    case ValueForm::Integer:
    case ValueForm::Date:
    case ValueForm::Time:
    case ValueForm::DateTime: return RowStore::Kind::Number;
    case ValueForm::Float: return RowStore::Kind::Float;
    case ValueForm::Binary: return RowStore::Kind::Bytes;
    default: return RowStore::Kind::Text;
    }
}

qint64 timeOfDayTicks(QStringView text)
{
    const QStringView t = text.trimmed();
    const auto part = [&](qsizetype from, qsizetype n) { return t.mid(from, n).toInt(); };
    if (t.size() < 8)
        return 0;
    qint64 ticks = ((part(0, 2) * 60LL + part(3, 2)) * 60 + part(6, 2)) * core::FineTime::ticksPerSecond;
    if (t.size() > 9 && t.at(8) == QLatin1Char('.'))
        ticks += t.mid(9, 7).toString().leftJustified(7, QLatin1Char('0')).toLongLong();
    return ticks;
}

QString fourDigitYear(QStringView text)
{
    const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
    if (dash <= 0 || dash >= 4)
        return text.toString();
    return QString(4 - dash, QLatin1Char('0')) + text.toString();
}

QString guidText(QStringView raw)
{
    QString s = raw.trimmed().toString().toUpper();
    if (!s.startsWith(QLatin1Char('{')))
        s = QLatin1Char('{') + s + QLatin1Char('}');
    return s;
}

QString normalizedDecimal(QString text, int decimals)
{
    text = text.trimmed();
    bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (decimals >= 0) {
        // Values with more places than a fixed-point field keeps are cut, not rounded, like the
        // driver's own conversion; more places than the server sends only add zeros.
        fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    }
    QString out = whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    const bool zero = out.count(QLatin1Char('0')) + (out.contains(QLatin1Char('.')) ? 1 : 0) == out.size();
    return (negative && !zero ? QStringLiteral("-") : QString()) + out;
}

void OdbcResultReader::describe(QList<Field> &fields, QList<ColumnType> &types)
{
    fields.clear();
    types.clear();
    m_offsetText.clear();
    SQLSMALLINT count = 0;
    odbc::check(SQLNumResultCols(m_stmt.get(), &count), m_stmt, "Reading the result's columns");
    QStringList names;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        odbc::check(SQLDescribeColW(m_stmt.get(), i, name, 511, &nameLength, &sqlType, &size,
                                    &digits, &nullable),
                    m_stmt, "Reading the result's columns");
        SQLWCHAR typeName[130] = {};
        SQLSMALLINT typeLength = 0;
        SQLColAttributeW(m_stmt.get(), i, SQL_DESC_TYPE_NAME, typeName, sizeof(typeName) - 2,
                         &typeLength, nullptr);
        SQLLEN precision = 0, scale = 0;
        SQLColAttributeW(m_stmt.get(), i, SQL_DESC_PRECISION, nullptr, 0, nullptr, &precision);
        SQLColAttributeW(m_stmt.get(), i, SQL_DESC_SCALE, nullptr, 0, nullptr, &scale);

        Field f;
        names.append(odbc::fromWide(name));
        f.precision = static_cast<int>(precision);
        f.scale = static_cast<int>(scale);
        f.serverTypeName = serverTypeName(odbc::fromWide(typeName), f.precision, f.scale);
        f.nullable = nullable != SQL_NO_NULLS;
        m_offsetText.append(f.serverTypeName == QLatin1String("datetimeoffset"));
        const qint64 length = size > 0x7fffffffULL ? 0 : static_cast<qint64>(size);
        ColumnType t = mapColumnType(f.serverTypeName, length, f.precision, f.scale);
        f.type = t.type;
        f.dataSize = t.dataSize;
        fields.append(f);
        types.append(t);
    }
    const QStringList unique = uniqueFieldNames(names);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        fields[i].name = unique.at(i);
        fields[i].displayLabel = unique.at(i);
    }
}

struct OdbcResultReader::Bound
{
    std::vector<Binding> bindings;
    std::vector<SQLUSMALLINT> status;
    SQLULEN fetched = 0;
    SQLULEN arraySize = 1;
};

OdbcResultReader::OdbcResultReader(const odbc::Handle &stmt) : m_stmt(stmt) {}

OdbcResultReader::~OdbcResultReader()
{
    unbind();
}

void OdbcResultReader::fetchAll(const QList<ColumnType> &types, RowStore &store)
{
    while (fetchBlock(types, store)) {
    }
}

bool OdbcResultReader::fetchBlock(const QList<ColumnType> &types, RowStore &store)
{
    if (m_done)
        return false;
    if (!m_bound && !m_unbound) {
        const bool anyLong = std::any_of(types.begin(), types.end(), [](const ColumnType &t) { return t.isLong; });
        if (anyLong)
            m_unbound = true;
        else
            bind(types);
    }
    const bool more = m_unbound ? fetchUnboundRows(types, store, 1000) : fetchBoundBlock(types, store);
    if (!more) {
        m_done = true;
        unbind();
    }
    return more;
}

void OdbcResultReader::bind(const QList<ColumnType> &types)
{
    m_bound = std::make_unique<Bound>();
    SQLLEN rowBytes = 0;
    std::vector<Binding> &bindings = m_bound->bindings;
    bindings.resize(static_cast<size_t>(types.size()));
    for (qsizetype i = 0; i < types.size(); ++i) {
        Binding &b = bindings[static_cast<size_t>(i)];
        b.cType = cTypeFor(types.at(i).form);
        b.elementSize = elementSizeFor(types.at(i));
        rowBytes += b.elementSize + static_cast<SQLLEN>(sizeof(SQLLEN));
    }
    // About a megabyte of buffers per block: few round trips, little memory.
    const SQLULEN arraySize = static_cast<SQLULEN>(qBound<SQLLEN>(SQLLEN(1), SQLLEN(1 << 20) / qMax<SQLLEN>(rowBytes, 1), SQLLEN(1000)));
    m_bound->arraySize = arraySize;
    m_bound->status.resize(arraySize);
    SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    odbc::check(SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize), 0),
                m_stmt, "Setting the row array size");
    SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, &m_bound->fetched, 0);
    SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROW_STATUS_PTR, m_bound->status.data(), 0);
    for (qsizetype i = 0; i < types.size(); ++i) {
        Binding &b = bindings[static_cast<size_t>(i)];
        b.buffer.resize(static_cast<size_t>(b.elementSize) * arraySize);
        b.indicators.resize(arraySize);
        odbc::check(SQLBindCol(m_stmt.get(), static_cast<SQLUSMALLINT>(i + 1), b.cType, b.buffer.data(),
                               b.elementSize, b.indicators.data()),
                    m_stmt, "Binding the result's columns");
    }
}

void OdbcResultReader::unbind()
{
    if (!m_bound)
        return;
    m_bound.reset();
    SQLFreeStmt(m_stmt.get(), SQL_UNBIND);
    SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
}

bool OdbcResultReader::fetchBoundBlock(const QList<ColumnType> &types, RowStore &store)
{
    const SQLRETURN rc = SQLFetch(m_stmt.get());
    if (rc == SQL_NO_DATA)
        return false;
    odbc::checkAll(rc, m_stmt, "Reading the result");
    const std::vector<Binding> &bindings = m_bound->bindings;
    std::vector<char> whole;
    bool cut = false;
    for (SQLULEN r = 0; r < m_bound->fetched; ++r) {
        // A row that failed has failed the fetch already (checkAll). FreeTDS marks every row
        // after a cut binary value as failed too, though its values are there: the indicators
        // below tell what is whole.
        if (m_bound->status[r] == SQL_ROW_NOROW)
            continue;
        for (qsizetype c = 0; c < types.size(); ++c) {
            const Binding &b = bindings[static_cast<size_t>(c)];
            const SQLLEN ind = b.indicators[r];
            const int column = static_cast<int>(c);
            if (ind == SQL_NULL_DATA) {
                store.setNull(column);
                continue;
            }
            const char *data = b.buffer.data() + r * b.elementSize;
            const SQLLEN terminator = (b.cType == SQL_C_WCHAR ? 2 : b.cType == SQL_C_CHAR ? 1 : 0);
            const bool variable = terminator > 0 || b.cType == SQL_C_BINARY;
            const SQLLEN room = b.elementSize - terminator;
            if (variable && (ind == SQL_NO_TOTAL || ind > room)) {
                // Only the driver's current row, the block's last, can still hand over the rest.
                if (r + 1 != m_bound->fetched)
                    throw DbError(QStringLiteral("A value of column %1 is longer than the server declared "
                                                 "and cannot be read whole.").arg(c + 1));
                whole.assign(data, data + room);
                readPieces(m_stmt, static_cast<SQLUSMALLINT>(c + 1), b.cType, whole);
                storeValue(store, column, types.at(c), whole.data(), static_cast<SQLLEN>(whole.size()),
                           isOffsetText(c));
                cut = true;
                continue;
            }
            storeValue(store, column, types.at(c), data, variable ? ind : b.elementSize, isOffsetText(c));
        }
        store.finishRow();
    }
    if (cut && !m_rowByRow) {
        // The declared sizes cannot be trusted: every later row is the current row of its fetch.
        m_rowByRow = true;
        odbc::check(SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0),
                    m_stmt, "Setting the row array size");
    }
    return true;
}

bool OdbcResultReader::fetchUnboundRows(const QList<ColumnType> &types, RowStore &store, int maxRows)
{
    std::vector<char> value;
    for (int row = 0; row < maxRows; ++row) {
        const SQLRETURN rc = SQLFetch(m_stmt.get());
        if (rc == SQL_NO_DATA)
            return false;
        odbc::checkAll(rc, m_stmt, "Reading the result");
        for (qsizetype c = 0; c < types.size(); ++c) {
            const ColumnType &t = types.at(c);
            const SQLSMALLINT cType = cTypeFor(t.form);
            const int column = static_cast<int>(c);
            const auto col = static_cast<SQLUSMALLINT>(c + 1);
            if (cType != SQL_C_WCHAR && cType != SQL_C_CHAR && cType != SQL_C_BINARY) {
                // The driver writes the C structure itself here: the buffer must be aligned for it.
                FixedValue fixed;
                SQLLEN ind = 0;
                odbc::checkAll(SQLGetData(m_stmt.get(), col, cType, &fixed, sizeof fixed, &ind), m_stmt,
                               "Reading a value");
                if (ind == SQL_NULL_DATA)
                    store.setNull(column);
                else
                    storeValue(store, column, t, fixed.bytes, static_cast<SQLLEN>(sizeof fixed));
                continue;
            }
            value.clear();
            if (readPieces(m_stmt, col, cType, value))
                storeValue(store, column, t, value.data(), static_cast<SQLLEN>(value.size()), isOffsetText(c));
            else
                store.setNull(column);
        }
        store.finishRow();
    }
    return true;
}

bool readPieces(const odbc::Handle &stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::vector<char> &out,
                SQLLEN pieceBytes)
{
    const SQLLEN piece = qMax<SQLLEN>(pieceBytes, 4);
    const SQLLEN terminator = cType == SQL_C_WCHAR ? 2 : cType == SQL_C_CHAR ? 1 : 0;
    const SQLLEN room = piece - terminator;
    SQLLEN left = SQL_NO_TOTAL; // what the driver said was left before the last piece
    const auto stalled = [column] {
        return DbError(QStringLiteral("Reading column %1 stopped: the driver says more of the value "
                                      "follows but hands over nothing new.").arg(column));
    };
    for (;;) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(piece));
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt.get(), column, cType, out.data() + at, piece, &ind);
        if (rc == SQL_NO_DATA) { // everything was handed over before
            out.resize(at);
            return true;
        }
        if (!SQL_SUCCEEDED(rc))
            out.resize(at);
        odbc::checkAll(rc, stmt, "Reading a value");
        if (ind == SQL_NULL_DATA) {
            out.resize(at);
            return false;
        }
        const SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
        out.resize(at + static_cast<size_t>(got));
        // The rest fitted: done, whatever the return code says (for sql_variant the driver
        // answers "success with info" for ever, handing over the same value).
        if (rc == SQL_SUCCESS || (ind != SQL_NO_TOTAL && ind <= room))
            return true;
        // "More to come" must hand over something, and what is left must shrink by it.
        if (got <= 0 || (ind != SQL_NO_TOTAL && left != SQL_NO_TOTAL && ind > left - room))
            throw stalled();
        left = ind;
    }
}

QVariant storedCellValue(const RowStore &store, int row, int column, const ColumnType &t)
{
    if (row < 0 || store.isNull(row, column))
        return {};
    switch (t.form) {
    case ValueForm::Integer: {
        const qint64 n = store.number(row, column);
        if (t.type == core::FieldType::ftBoolean)
            return n != 0;
        if (t.type == core::FieldType::ftLargeint)
            return n;
        return static_cast<int>(n);
    }
    case ValueForm::Float:
        return store.toFloat(row, column);
    case ValueForm::Date:
        return QDate::fromJulianDay(store.number(row, column));
    case ValueForm::Time:
    case ValueForm::DateTime:
        return timeValue(store.number(row, column), t);
    case ValueForm::Binary:
        return store.bytes(row, column);
    case ValueForm::Decimal:
    case ValueForm::Text:
    case ValueForm::Guid:
        return store.text(row, column);
    }
    return {};
}

QVariant timeValue(qint64 stored, const ColumnType &t)
{
    if (t.form == ValueForm::Time) {
        if (t.fine)
            return QVariant::fromValue(core::FineTime::timeOfDay(stored));
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(stored / core::FineTime::ticksPerMs));
    }
    const QDate day = QDate::fromJulianDay(stored / core::FineTime::ticksPerDay);
    const qint64 ticks = stored % core::FineTime::ticksPerDay;
    if (t.fine)
        return QVariant::fromValue(core::FineTime(day, ticks));
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ticks / core::FineTime::ticksPerMs)),
                     Qt::UTC);
}

qint64 storedTimeValue(const QVariant &value, const ColumnType &t)
{
    const core::FineTime v = core::fineTimeOf(value);
    if (t.form == ValueForm::Time)
        return v.ticks();
    return v.date().toJulianDay() * core::FineTime::ticksPerDay + v.ticks();
}

SQLSMALLINT cTypeFor(ValueForm form)
{
    switch (form) {
    case ValueForm::Integer: return SQL_C_SBIGINT;
    case ValueForm::Float: return SQL_C_DOUBLE;
    case ValueForm::Decimal: return SQL_C_CHAR;
    case ValueForm::Date:
    case ValueForm::DateTime: return SQL_C_TYPE_TIMESTAMP;
    case ValueForm::Binary: return SQL_C_BINARY;
    case ValueForm::Time:
    case ValueForm::Text:
    case ValueForm::Guid: return SQL_C_WCHAR;
    }
    return SQL_C_WCHAR;
}

} // namespace db
