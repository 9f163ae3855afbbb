// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/BlockValues.h"

#include "core/FineTime.h"
#include "core/TextWriter.h"
#include "db/OdbcResultReader.h"

#include <QDateTime>
#include <cstring>

namespace db {

namespace {

QStringView wide(const char *data, SQLLEN length)
{
    return QStringView(reinterpret_cast<const char16_t *>(data), static_cast<qsizetype>(length / 2));
}

qint64 integerAt(const char *data)
{
    qint64 v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

double floatAt(const char *data)
{
    double v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

SQL_TIMESTAMP_STRUCT timestampAt(const char *data)
{
    SQL_TIMESTAMP_STRUCT ts;
    std::memcpy(&ts, data, sizeof ts);
    return ts;
}

} // namespace

BlockForm blockFormOf(const Field &field, const ColumnType &type)
{
    switch (type.form) {
    case ValueForm::Integer:
        return type.type == core::FieldType::ftBoolean ? BlockForm::Boolean : BlockForm::Integer;
    case ValueForm::Float: return BlockForm::Float;
    case ValueForm::Decimal:
        return type.type == core::FieldType::ftBCD ? BlockForm::FixedPoint : BlockForm::ExactDecimal;
    case ValueForm::Date: return BlockForm::Date;
    case ValueForm::DateTime: return BlockForm::DateTime;
    case ValueForm::Time: return BlockForm::Time;
    case ValueForm::Guid: return BlockForm::Guid;
    case ValueForm::Binary: return BlockForm::Binary;
    case ValueForm::Text:
        return field.serverTypeName == QLatin1String("datetimeoffset") ? BlockForm::OffsetText : BlockForm::Text;
    }
    return BlockForm::Text;
}

void writeBlockText(core::TextWriter &w, BlockForm form, const char *data, SQLLEN length, bool escape)
{
    switch (form) {
    case BlockForm::Boolean:
        w.boolean(integerAt(data) != 0);
        return;
    case BlockForm::Integer:
        w.integer(integerAt(data));
        return;
    case BlockForm::Float:
        w.floating(floatAt(data));
        return;
    case BlockForm::FixedPoint:
        w.fixedPoint(std::string_view(data, static_cast<size_t>(length)));
        return;
    case BlockForm::ExactDecimal:
        w.exactDecimal(std::string_view(data, static_cast<size_t>(length)));
        return;
    case BlockForm::Date:
    case BlockForm::DateTime: {
        const SQL_TIMESTAMP_STRUCT ts = timestampAt(data);
        if (form == BlockForm::Date)
            w.date(ts.year, ts.month, ts.day);
        else
            w.dateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                       static_cast<int>(ts.fraction / 100));
        return;
    }
    case BlockForm::Time: {
        const qint64 ticks = timeOfDayTicks(wide(data, length));
        const qint64 seconds = ticks / core::FineTime::ticksPerSecond;
        w.time(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
               static_cast<int>(ticks % core::FineTime::ticksPerSecond));
        return;
    }
    case BlockForm::Text:
        w.text(reinterpret_cast<const char16_t *>(data), static_cast<size_t>(length / 2), escape);
        return;
    case BlockForm::OffsetText:
    case BlockForm::Guid: {
        const QString s = form == BlockForm::OffsetText ? fourDigitYear(wide(data, length))
                                                        : guidText(wide(data, length));
        w.text(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()), escape);
        return;
    }
    case BlockForm::Binary:
        w.hex(reinterpret_cast<const unsigned char *>(data), static_cast<size_t>(length));
        return;
    }
}

QVariant blockValue(const ColumnBlock &block, int column, int row, const ColumnType &type, BlockForm form)
{
    if (block.isNull(column, row))
        return {};
    const char *data = block.data(column, row);
    const SQLLEN length = block.length(column, row);
    switch (form) {
    case BlockForm::Boolean: return integerAt(data) != 0;
    case BlockForm::Integer:
        if (type.type == core::FieldType::ftLargeint)
            return integerAt(data);
        return static_cast<int>(integerAt(data));
    case BlockForm::Float: return floatAt(data);
    case BlockForm::FixedPoint:
    case BlockForm::ExactDecimal:
        return normalizedDecimal(QString::fromLatin1(data, static_cast<qsizetype>(length)),
                                 form == BlockForm::FixedPoint ? 4 : -1);
    case BlockForm::Date: {
        const SQL_TIMESTAMP_STRUCT ts = timestampAt(data);
        return QDate(ts.year, ts.month, ts.day);
    }
    case BlockForm::DateTime: {
        return timeValue(timestampValue(timestampAt(data), ValueForm::DateTime), type);
    }
    case BlockForm::Time:
        return timeValue(timeOfDayTicks(wide(data, length)), type);
    case BlockForm::Text: return wide(data, length).toString();
    case BlockForm::OffsetText: return fourDigitYear(wide(data, length));
    case BlockForm::Guid: return guidText(wide(data, length));
    case BlockForm::Binary: return QByteArray(data, static_cast<qsizetype>(length));
    }
    return {};
}

} // namespace db
