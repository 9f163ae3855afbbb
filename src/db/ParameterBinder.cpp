// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ParameterBinder.h"

#include "core/FineTime.h"

#include <QDateTime>
#include <cstring>

namespace db {

namespace {

// The server's time(n) type, which ODBC's headers do not name.
constexpr SQLSMALLINT SQL_SS_TIME2 = -154;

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

// Declared length in characters of a character column; 0 for (max) and the long types.
int textLength(const Field &field)
{
    switch (field.type) {
    case core::FieldType::ftString:
    case core::FieldType::ftFixedChar: return field.dataSize - 1;
    case core::FieldType::ftWideString:
    case core::FieldType::ftFixedWideChar: return field.dataSize / 2 - 1;
    default: return 0;
    }
}

} // namespace

void ParameterBinder::bind(SQLUSMALLINT index, const QVariant &value, const Field &field)
{
    const bool isNull = !value.isValid() || value.isNull();
    const QString &name = field.serverTypeName;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    std::vector<char> &buffer = m_buffers.emplace_back();
    SQLLEN &indicator = m_indicators.emplace_back(0);
    // A value the server converts from its ISO text (nvarchar converts to the column's type, so
    // the column is still compared as it is).
    const auto putIsoText = [&](const QString &text) {
        cType = SQL_C_WCHAR;
        sqlType = SQL_WVARCHAR;
        size = static_cast<SQLULEN>(text.size());
        put(buffer, text.utf16(), (text.size() + 1) * 2);
        indicator = text.size() * 2;
    };

    switch (field.type) {
    case core::FieldType::ftBoolean: {
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        const unsigned char b = isNull ? 0 : (value.toBool() ? 1 : 0);
        put(buffer, &b, 1);
        break;
    }
    case core::FieldType::ftWord:
    case core::FieldType::ftSmallint:
    case core::FieldType::ftInteger:
    case core::FieldType::ftAutoInc:
    case core::FieldType::ftLargeint: {
        cType = SQL_C_SBIGINT;
        sqlType = name == QLatin1String("tinyint")    ? SQL_TINYINT
                  : name == QLatin1String("smallint") ? SQL_SMALLINT
                  : name == QLatin1String("int")      ? SQL_INTEGER
                                                      : SQL_BIGINT;
        const qint64 n = isNull ? 0 : value.toLongLong();
        put(buffer, &n, 8);
        break;
    }
    case core::FieldType::ftFloat: {
        cType = SQL_C_DOUBLE;
        sqlType = name == QLatin1String("real") ? SQL_REAL : SQL_DOUBLE;
        const double x = isNull ? 0.0 : value.toDouble();
        put(buffer, &x, 8);
        break;
    }
    case core::FieldType::ftBCD:
    case core::FieldType::ftFMTBcd: {
        const QByteArray text = isNull ? QByteArray("0") : value.toString().trimmed().toLatin1();
        cType = SQL_C_CHAR;
        sqlType = name == QLatin1String("numeric") ? SQL_NUMERIC : SQL_DECIMAL;
        // The column's own precision and scale (money is decimal(19,4), smallmoney (10,4)); the
        // data set has refused every value that does not fit them.
        const bool money = name.endsWith(QLatin1String("money"));
        const int precision = money ? (name == QLatin1String("smallmoney") ? 10 : 19) : field.precision;
        digits = static_cast<SQLSMALLINT>(money ? 4 : field.scale);
        if (precision <= 0) { // a column of unknown precision: as many digits as the value has
            const qsizetype point = text.indexOf('.');
            digits = static_cast<SQLSMALLINT>(qMax(field.scale, point < 0 ? 0 : int(text.size() - point - 1)));
        }
        size = static_cast<SQLULEN>(qBound(1, precision > 0 ? precision : int(text.size()), 38));
        put(buffer, text.constData(), text.size() + 1);
        indicator = text.size();
        break;
    }
    case core::FieldType::ftDate: {
        const QDate date = isNull ? QDate(1900, 1, 1) : value.toDate();
        if (!isNull && countsDaysWrongly(date)) {
            putIsoText(date.toString(QStringLiteral("yyyy-MM-dd")));
            break;
        }
        cType = SQL_C_TYPE_DATE;
        sqlType = SQL_TYPE_DATE;
        SQL_DATE_STRUCT ds{};
        ds.year = static_cast<SQLSMALLINT>(date.year());
        ds.month = static_cast<SQLUSMALLINT>(date.month());
        ds.day = static_cast<SQLUSMALLINT>(date.day());
        size = 10;
        put(buffer, &ds, sizeof ds);
        break;
    }
    case core::FieldType::ftTime: {
        // time(n) as its own type with n digits, from a timestamp structure (the driver takes no
        // time structure with a fraction); the fraction goes in nanoseconds.
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_SS_TIME2;
        const core::FineTime t = isNull ? core::FineTime::timeOfDay(0) : core::fineTimeOf(value);
        const SQL_TIMESTAMP_STRUCT ts = timestampStruct(QDate(1900, 1, 1), t);
        digits = static_cast<SQLSMALLINT>(qBound(0, field.scale, 7));
        size = digits > 0 ? 9u + static_cast<SQLULEN>(digits) : 8u;
        put(buffer, &ts, sizeof ts);
        break;
    }
    case core::FieldType::ftDateTime: {
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        const core::FineTime dt = isNull ? core::FineTime(QDate(1900, 1, 1), 0) : core::fineTimeOf(value);
        if (!isNull && countsDaysWrongly(dt.date())) {
            putIsoText(dt.isoText());
            break;
        }
        const SQL_TIMESTAMP_STRUCT ts = timestampStruct(dt.date(), dt);
        // datetime2(n) with its n digits (size "yyyy-mm-dd hh:mm:ss.fffffff"), datetime with
        // milliseconds, smalldatetime without seconds' fractions.
        digits = static_cast<SQLSMALLINT>(name == QLatin1String("datetime2")       ? qBound(0, field.scale, 7)
                                          : name == QLatin1String("smalldatetime") ? 0
                                                                                   : 3);
        size = digits > 0 ? 20u + static_cast<SQLULEN>(digits) : 19u;
        put(buffer, &ts, sizeof ts);
        break;
    }
    case core::FieldType::ftBytes:
    case core::FieldType::ftVarBytes:
    case core::FieldType::ftBlob: {
        const QByteArray bytes = isNull ? QByteArray() : value.toByteArray();
        cType = SQL_C_BINARY;
        const int declared = field.type == core::FieldType::ftBlob ? 0 : field.dataSize - 1;
        sqlType = declared <= 0 || bytes.size() > 8000 ? SQL_LONGVARBINARY
                  : name == QLatin1String("binary")   ? SQL_BINARY
                                                      : SQL_VARBINARY;
        size = static_cast<SQLULEN>(qMax<qsizetype>(qMax<qsizetype>(bytes.size(), declared), 1));
        put(buffer, bytes.constData(), bytes.size());
        indicator = bytes.size();
        break;
    }
    default: {
        QString text;
        if (!isNull) {
            text = value.toString();
            if (field.type == core::FieldType::ftGuid) // the server reads GUIDs without braces
                text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        }
        // Character columns as their own type and declared length: a varchar key is matched by a
        // varchar value, not an nvarchar one the server would convert every row of the column for.
        const int declared = textLength(field);
        const bool narrow = name == QLatin1String("varchar") || name == QLatin1String("char")
                            || name == QLatin1String("text");
        if (narrow)
            sqlType = declared <= 0 || text.size() > 8000 ? SQL_LONGVARCHAR
                      : name == QLatin1String("char")     ? SQL_CHAR
                                                          : SQL_VARCHAR;
        else if (name == QLatin1String("nchar") || name == QLatin1String("nvarchar") || name == QLatin1String("ntext"))
            sqlType = declared <= 0 || text.size() > 4000 ? SQL_WLONGVARCHAR
                      : name == QLatin1String("nchar")    ? SQL_WCHAR
                                                          : SQL_WVARCHAR;
        else if (field.type == core::FieldType::ftGuid)
            sqlType = SQL_GUID;
        else // datetimeoffset too: the driver sends no offset from a text, and takes no structure
            sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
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
    odbc::check(SQLBindParameter(m_stmt.get(), index, SQL_PARAM_INPUT, cType, sqlType, size,
                                 digits, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator),
                m_stmt, "Binding a value");
}

} // namespace db
