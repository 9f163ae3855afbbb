// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/OdbcResultReader.h"

#include "core/FineTime.h"

#include <QDate>
#include <cstring>

namespace db {

namespace {

// Stores one value of a column block in its column's stored form. offsetText: a datetimeoffset's
// text, whose year the driver writes without leading zeros ("1-01-01 ..."); every other date
// shows four digits.
void storeValue(RowStore &store, int column, const ColumnType &t, const char *data, SQLLEN length,
                bool offsetText)
{
    // A datetimeoffset column arrives as UTF-16 text, so this branch runs before the switch and
    // stores the text with its year padded. length counts bytes, and halving it gives the number
    // of char16_t units.
    if (offsetText && t.form == ValueForm::Text) {
        const QString s = fourDigitYear(QStringView(reinterpret_cast<const char16_t *>(data), length / 2));
        store.setText(column, reinterpret_cast<const char16_t *>(s.utf16()), s.size());
        return;
    }
    switch (t.form) {
    case ValueForm::Integer: {
        qint64 v;
        // Copying the 8 bytes, instead of dereferencing a cast pointer, reads the value without
        // needing data to be aligned for qint64; the same holds for the double and the timestamp
        // structure below.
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
        // A time value arrives as text, and its length in bytes is halved to count UTF-16 units;
        // timeOfDayTicks turns it into 100-ns ticks since midnight.
        store.setNumber(column, timeOfDayTicks(QStringView(reinterpret_cast<const char16_t *>(data), length / 2)));
        break;
    case ValueForm::Decimal: {
        // A decimal arrives as single-byte text, so length is taken as a character count here.
        // ftBCD keeps exactly 4 places; every other decimal keeps its digits as sent. For example,
        // "-007.50" becomes "-7.5000" for ftBCD and "-7.50" otherwise.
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
        // Plain text is handed to the store straight from the block's buffer, with no QString made
        // in between.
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
    // The date becomes its Julian day number, for example 2000-01-01 gives 2451545, and a Date
    // column stores only that number.
    const qint64 day = QDate(ts.year, ts.month, ts.day).toJulianDay();
    if (form == ValueForm::Date)
        return day;
    // The fraction comes in nanoseconds; the server keeps 100-ns steps.
    const qint64 ticks = ((ts.hour * 60LL + ts.minute) * 60 + ts.second) * core::FineTime::ticksPerSecond
                         + ts.fraction / 100;
    // For example, 12:30:15 with a fraction of 123456700 ns gives 45015 seconds of ticks plus
    // 1234567. The day goes in front by multiplying by ticksPerDay, which is the layout timeValue
    // takes apart with / and %.
    return day * core::FineTime::ticksPerDay + ticks;
}

RowStore::Kind OdbcResultReader::storeKind(ValueForm form)
{
    // Date, Time and DateTime all go into the number kind, as a Julian day or ticks. Decimal and
    // Guid fall through to text.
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
    // Text shorter than "hh:mm:ss" gives 0, which is midnight. A field that is not a number reads
    // as 0 through toInt.
    const QStringView t = text.trimmed();
    const auto part = [&](qsizetype from, qsizetype n) { return t.mid(from, n).toInt(); };
    if (t.size() < 8)
        return 0;
    qint64 ticks = ((part(0, 2) * 60LL + part(3, 2)) * 60 + part(6, 2)) * core::FineTime::ticksPerSecond;
    // The fraction counts only when a point sits at index 8 and at least one digit follows it. At
    // most 7 digits are taken and padded on the right, so "10:00:00.5" adds 5000000 ticks, which
    // is half a second.
    if (t.size() > 9 && t.at(8) == QLatin1Char('.'))
        ticks += t.mid(9, 7).toString().leftJustified(7, QLatin1Char('0')).toLongLong();
    return ticks;
}

QString fourDigitYear(QStringView text)
{
    // The search starts at index 1. A dash found at index 1 to 3 means a year of 1 to 3 digits,
    // which is padded with 4 - dash zeros: "1-01-01" gets "000" in front. Any other text comes
    // back unchanged.
    const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
    if (dash <= 0 || dash >= 4)
        return text.toString();
    return QString(4 - dash, QLatin1Char('0')) + text.toString();
}

QString guidText(QStringView raw)
{
    // Braces are added only when the trimmed text does not already start with one.
    QString s = raw.trimmed().toString().toUpper();
    if (!s.startsWith(QLatin1Char('{')))
        s = QLatin1Char('{') + s + QLatin1Char('}');
    return s;
}

QString normalizedDecimal(QString text, int decimals)
{
    // The sign is taken off first and added back at the end, so the zero trimming below sees
    // digits only.
    text = text.trimmed();
    bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // A value with no whole digits, such as ".5", gets "0", which makes "0.5".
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
    // The text counts as zero when it holds only zeros and one point. This drops the sign, so
    // "-0.00" comes back as "0.00".
    const bool zero = out.count(QLatin1Char('0')) + (out.contains(QLatin1Char('.')) ? 1 : 0) == out.size();
    return (negative && !zero ? QStringLiteral("-") : QString()) + out;
}

void OdbcResultReader::describe(QList<Field> &fields, QList<ColumnType> &types)
{
    // All three lists are cleared, so after the loop they hold this result's columns in column
    // order.
    fields.clear();
    types.clear();
    m_offsetText.clear();
    SQLSMALLINT count = 0;
    odbc::check(m_stmt.calls().numResultCols(m_stmt.call(), &count), m_stmt, "Reading the result's columns");
    QStringList names;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        // Only 511 of the 512 zeroed characters are offered to the driver, so the last one stays a
        // terminator for fromWide.
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        odbc::check(m_stmt.calls().describeCol(m_stmt.call(), i, name, 511, &nameLength, &sqlType, &size,
                                    &digits, &nullable),
                    m_stmt, "Reading the result's columns");
        SQLWCHAR typeName[130] = {};
        SQLSMALLINT typeLength = 0;
        // The buffer size is given in bytes, two less than the array, so the last SQLWCHAR stays
        // zero. The three attribute calls are not checked; whatever they leave unset stays empty
        // or 0.
        m_stmt.calls().colAttribute(m_stmt.call(), i, SQL_DESC_TYPE_NAME, typeName, sizeof(typeName) - 2,
                         &typeLength, nullptr);
        SQLLEN precision = 0, scale = 0;
        m_stmt.calls().colAttribute(m_stmt.call(), i, SQL_DESC_PRECISION, nullptr, 0, nullptr, &precision);
        m_stmt.calls().colAttribute(m_stmt.call(), i, SQL_DESC_SCALE, nullptr, 0, nullptr, &scale);

        Field f;
        names.append(odbc::fromWide(name));
        f.precision = static_cast<int>(precision);
        f.scale = static_cast<int>(scale);
        f.serverTypeName = serverTypeName(odbc::fromWide(typeName), f.precision, f.scale);
        f.nullable = nullable != SQL_NO_NULLS;
        // A size beyond the signed 32-bit range is passed on as 0.
        const qint64 length = size > 0x7fffffffULL ? 0 : static_cast<qint64>(size);
        ColumnType t = mapColumnType(f.serverTypeName, length, f.precision, f.scale);
        f.type = t.type;
        f.dataSize = t.dataSize;
        // This is appended in column order, so isOffsetText(c) matches column c of the result.
        m_offsetText.append(serverTypeOf(f).entry == core::EntryRule::Offset);
        fields.append(f);
        types.append(t);
    }
    // The names are made unique only once all are known, because whether one clashes depends on
    // the others.
    const QStringList unique = uniqueFieldNames(names);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        fields[i].name = unique.at(i);
        fields[i].displayLabel = unique.at(i);
    }
}

OdbcResultReader::OdbcResultReader(const odbc::Handle &stmt) : m_stmt(stmt) {}

qint64 OdbcResultReader::fetchAll(const QList<ColumnType> &types, RowStore &store, int rowsPerBlock,
                                  odbc::BatchDiagnostics *said, const std::function<void(RowStore &)> &afterBlock)
{
    ColumnBlock block;
    // types must be the list describe returned for this result, since column c of the block, of
    // types and of the store are taken as the same column.
    block.attach(m_stmt, types, rowsPerBlock, said);
    const int columns = block.columnCount();
    while (block.fetch()) {
        for (int row = 0; row < block.rowCount(); ++row) {
            for (int c = 0; c < columns; ++c) {
                if (block.isNull(c, row))
                    store.setNull(c);
                else
                    storeValue(store, c, types.at(c), block.data(c, row), block.length(c, row), isOffsetText(c));
            }
            // The row is finished only after every column has been set or marked NULL.
            store.finishRow();
        }
        // afterBlock runs once per fetched block, after all of that block's rows are finished.
        if (afterBlock)
            afterBlock(store);
    }
    return block.serverCount();
}

QVariant storedCellValue(const RowStore &store, int row, int column, const ColumnType &t)
{
    // A negative row gives the same invalid value as NULL.
    if (row < 0 || store.isNull(row, column))
        return {};
    switch (t.form) {
    case ValueForm::Integer: {
        const qint64 n = store.number(row, column);
        // The Integer form is handed out by field type: bool for ftBoolean, qint64 for ftLargeint,
        // and otherwise narrowed to int.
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
        // The coarse time form drops the ticks below a millisecond, so 123456789 ticks become
        // 12345 ms.
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(stored / core::FineTime::ticksPerMs));
    }
    // Division and remainder undo timestampValue: the quotient is the Julian day and the remainder
    // is the ticks into that day.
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
    // A Time stores only the ticks of the day; any date the value carries is dropped.
    if (t.form == ValueForm::Time)
        return v.ticks();
    return v.date().toJulianDay() * core::FineTime::ticksPerDay + v.ticks();
}

} // namespace db
