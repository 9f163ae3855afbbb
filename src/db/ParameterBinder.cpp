// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ParameterBinder.h"

#include "core/FineTime.h"
#include "db/FieldValue.h"

#include <QDateTime>
#include <cstring>

namespace db {

namespace {

namespace code = core::OdbcCode;
// The server's time(n) type, which ODBC's headers do not name.
constexpr SQLSMALLINT SQL_SS_TIME2 = -154;
// The type table names ODBC's codes as plain numbers.
static_assert(code::CBit == SQL_C_BIT && code::CSBigInt == SQL_C_SBIGINT && code::CDouble == SQL_C_DOUBLE
              && code::CChar == SQL_C_CHAR && code::CTypeDate == SQL_C_TYPE_DATE
              && code::CTypeTimestamp == SQL_C_TYPE_TIMESTAMP && code::CBinary == SQL_C_BINARY
              && code::CWChar == SQL_C_WCHAR);
static_assert(code::Bit == SQL_BIT && code::TinyInt == SQL_TINYINT && code::SmallInt == SQL_SMALLINT
              && code::Integer == SQL_INTEGER && code::BigInt == SQL_BIGINT && code::Real == SQL_REAL
              && code::Double == SQL_DOUBLE && code::Decimal == SQL_DECIMAL && code::Numeric == SQL_NUMERIC
              && code::TypeDate == SQL_TYPE_DATE && code::SsTime2 == SQL_SS_TIME2
              && code::TypeTimestamp == SQL_TYPE_TIMESTAMP && code::Binary == SQL_BINARY
              && code::VarBinary == SQL_VARBINARY && code::LongVarBinary == SQL_LONGVARBINARY
              && code::Char == SQL_CHAR && code::VarChar == SQL_VARCHAR && code::LongVarChar == SQL_LONGVARCHAR
              && code::WChar == SQL_WCHAR && code::WVarChar == SQL_WVARCHAR
              && code::WLongVarChar == SQL_WLONGVARCHAR && code::Guid == SQL_GUID);

// The date and t's time of day, the fraction in nanoseconds (the server keeps 100-ns steps).
SQL_TIMESTAMP_STRUCT timestampStruct(const QDate &date, const core::FineTime &t)
{
    SQL_TIMESTAMP_STRUCT ts{};
    const QTime hms = t.time();
    ts.year = static_cast<SQLSMALLINT>(date.year());
    ts.month = static_cast<SQLUSMALLINT>(date.month());
    ts.day = static_cast<SQLUSMALLINT>(date.day());
    ts.hour = static_cast<SQLUSMALLINT>(hms.hour());
    ts.minute = static_cast<SQLUSMALLINT>(hms.minute());
    ts.second = static_cast<SQLUSMALLINT>(hms.second());
    ts.fraction = static_cast<SQLUINTEGER>(t.ticks() % core::FineTime::ticksPerSecond * 100);
    return ts;
}

// FreeTDS counts the days of a date or timestamp structure with C's division, which cuts towards
// zero: before 1601 the day it sends is off by one (0001-01-01 even becomes a day the server
// cannot read). Such dates go as text.
bool countsDaysWrongly(const QDate &date)
{
    return date.year() <= 1600;
}

void put(std::vector<char> &buffer, const void *data, qsizetype length)
{
    buffer.resize(static_cast<size_t>(qMax<qsizetype>(length, 1)));
    if (length > 0)
        std::memcpy(buffer.data(), data, static_cast<size_t>(length));
}

} // namespace

void ParameterBinder::bind(SQLUSMALLINT index, const QVariant &value, const Field &field)
{
    const bool isNull = !value.isValid() || value.isNull();
    const core::ServerType &type = serverTypeOf(field);
    SQLSMALLINT cType = static_cast<SQLSMALLINT>(type.cType);
    SQLSMALLINT sqlType = static_cast<SQLSMALLINT>(type.sqlType);
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    std::vector<char> &buffer = m_buffers.emplace_back();
    SQLLEN &indicator = m_indicators.emplace_back(0);
    // A value longer than the column's own SQL type takes goes as its long sibling.
    const auto sqlTypeFor = [&](qsizetype length) {
        return type.longFrom > 0 && length > type.longFrom ? static_cast<SQLSMALLINT>(type.longSqlType) : sqlType;
    };
    // A value the server converts from its ISO text (nvarchar converts to the column's type, so
    // the column is still compared as it is).
    const auto putIsoText = [&](const QString &text) {
        cType = SQL_C_WCHAR;
        sqlType = SQL_WVARCHAR;
        size = static_cast<SQLULEN>(text.size());
        put(buffer, text.utf16(), (text.size() + 1) * 2);
        indicator = text.size() * 2;
    };

    switch (cType) {
    case SQL_C_BIT: {
        const unsigned char b = isNull ? 0 : (value.toBool() ? 1 : 0);
        put(buffer, &b, 1);
        break;
    }
    case SQL_C_SBIGINT: {
        const qint64 n = isNull ? 0 : value.toLongLong();
        put(buffer, &n, 8);
        break;
    }
    case SQL_C_DOUBLE: {
        const double x = isNull ? 0.0 : value.toDouble();
        put(buffer, &x, 8);
        break;
    }
    case SQL_C_CHAR: {
        const QByteArray text = isNull ? QByteArray("0") : value.toString().trimmed().toLatin1();
        // The column's own precision and scale (money is decimal(19,4), smallmoney (10,4)); the
        // data set has refused every value that does not fit them.
        const int precision = type.precision > 0 ? type.precision : field.precision;
        digits = static_cast<SQLSMALLINT>(type.precision > 0 ? type.scale : field.scale);
        if (precision <= 0) { // a column of unknown precision: as many digits as the value has
            const qsizetype point = text.indexOf('.');
            digits = static_cast<SQLSMALLINT>(qMax(field.scale, point < 0 ? 0 : int(text.size() - point - 1)));
        }
        size = static_cast<SQLULEN>(qBound(1, precision > 0 ? precision : int(text.size()), 38));
        put(buffer, text.constData(), text.size() + 1);
        indicator = text.size();
        break;
    }
    case SQL_C_TYPE_DATE: {
        const QDate date = isNull ? QDate(1900, 1, 1) : value.toDate();
        if (!isNull && countsDaysWrongly(date)) {
            putIsoText(date.toString(QStringLiteral("yyyy-MM-dd")));
            break;
        }
        SQL_DATE_STRUCT ds{};
        ds.year = static_cast<SQLSMALLINT>(date.year());
        ds.month = static_cast<SQLUSMALLINT>(date.month());
        ds.day = static_cast<SQLUSMALLINT>(date.day());
        size = 10;
        put(buffer, &ds, sizeof ds);
        break;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        // time(n) and datetime2(n) with their n digits, datetime with milliseconds, smalldatetime
        // without fractions of seconds; the fraction goes in nanoseconds.
        digits = static_cast<SQLSMALLINT>(fractionDigits(field));
        if (type.form == ValueForm::Time) {
            const core::FineTime t = isNull ? core::FineTime::timeOfDay(0) : core::fineTimeOf(value);
            const SQL_TIMESTAMP_STRUCT ts = timestampStruct(QDate(1900, 1, 1), t);
            size = digits > 0 ? 9u + static_cast<SQLULEN>(digits) : 8u;
            put(buffer, &ts, sizeof ts);
            break;
        }
        const core::FineTime dt = isNull ? core::FineTime(QDate(1900, 1, 1), 0) : core::fineTimeOf(value);
        if (!isNull && countsDaysWrongly(dt.date())) {
            digits = 0;
            putIsoText(dt.isoText());
            break;
        }
        const SQL_TIMESTAMP_STRUCT ts = timestampStruct(dt.date(), dt);
        size = digits > 0 ? 20u + static_cast<SQLULEN>(digits) : 19u; // "yyyy-mm-dd hh:mm:ss.fffffff"
        put(buffer, &ts, sizeof ts);
        break;
    }
    case SQL_C_BINARY: {
        const QByteArray bytes = isNull ? QByteArray() : value.toByteArray();
        const int declared = declaredLength(field);
        sqlType = sqlTypeFor(bytes.size());
        size = static_cast<SQLULEN>(qMax<qsizetype>(qMax<qsizetype>(bytes.size(), declared), 1));
        put(buffer, bytes.constData(), bytes.size());
        indicator = bytes.size();
        break;
    }
    default: {
        // Character columns as their own type and declared length: a varchar key is matched by a
        // varchar value, not an nvarchar one the server would convert every row of the column for.
        // A datetimeoffset goes as text too: the driver sends no offset from a structure.
        QString text;
        if (!isNull) {
            text = value.toString();
            if (type.entry == core::EntryRule::Guid) // the server reads GUIDs without braces
                text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        }
        const int declared = declaredLength(field);
        sqlType = sqlTypeFor(text.size());
        size = static_cast<SQLULEN>(qMax<qsizetype>(qMax<qsizetype>(text.size(), declared), 1));
        put(buffer, text.utf16(), (text.size() + 1) * 2);
        indicator = text.size() * 2;
        break;
    }
    }
    if (isNull)
        indicator = SQL_NULL_DATA;
    if (buffer.empty())
        buffer.resize(1);
    odbc::check(m_stmt.calls().bindParameter(m_stmt.call(), index, SQL_PARAM_INPUT, cType, sqlType, size,
                                 digits, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator),
                m_stmt, "Binding a value");
}

} // namespace db
