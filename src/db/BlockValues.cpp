// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/BlockValues.h"

#include "core/FineTime.h"
#include "core/TextWriter.h"
#include "db/OdbcResultReader.h"

#include <QDateTime>
#include <cstring>

namespace db {

namespace {

// Length is in bytes and each UTF-16 unit takes two, so 10 bytes view as 5 characters; the view
// points into the block's buffer and owns nothing.
QStringView wide(const char *data, SQLLEN length)
{
    return QStringView(reinterpret_cast<const char16_t *>(data), static_cast<qsizetype>(length / 2));
}

qint64 integerAt(const char *data)
{
    // memcpy reads the eight bytes wherever they sit in the buffer, without needing them aligned
    // for qint64; floatAt and timestampAt read the same way.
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

// A text the reader made of the driver's (a GUID in braces, a four-digit year), written as text.
void writeText(core::TextWriter &w, const QString &s, bool escape)
{
    w.text(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()), escape);
}

} // namespace

BlockForm blockFormOf(const Field &field, const ColumnType &type)
{
    // offsetText is set only when the server type's entry rule is Offset; the form and text rule
    // are taken as they are.
    const core::ServerType &server = serverTypeOf(field);
    return BlockForm{type.form, server.text, server.entry == core::EntryRule::Offset};
}

void writeBlockText(core::TextWriter &w, const BlockForm &form, const char *data, SQLLEN length, bool escape)
{
    // The switch handles each ValueForm and returns directly, so no text is written for a form
    // outside these cases.
    switch (form.form) {
    case ValueForm::Integer:
        w.number(form.text, integerAt(data));
        return;
    case ValueForm::Float:
        w.floating(floatAt(data));
        return;
    case ValueForm::Decimal:
        w.digits(form.text, std::string_view(data, static_cast<size_t>(length)));
        return;
    case ValueForm::Date:
    case ValueForm::DateTime: {
        const SQL_TIMESTAMP_STRUCT ts = timestampAt(data);
        // ODBC gives the fraction in nanoseconds, and dividing by 100 gives 100 ns units:
        // 123456700 ns becomes 1234567.
        w.moment(form.text, ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 100));
        return;
    }
    case ValueForm::Time: {
        const qint64 ticks = timeOfDayTicks(wide(data, length));
        // The tick count is split into clock fields: 45296 seconds give hour 12, minute 34 (754 %
        // 60) and second 56, and the remainder of ticks goes in as the fraction.
        const qint64 seconds = ticks / core::FineTime::ticksPerSecond;
        w.moment(form.text, 0, 0, 0, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                 static_cast<int>(seconds % 60), static_cast<int>(ticks % core::FineTime::ticksPerSecond));
        return;
    }
    case ValueForm::Text:
        // The datetimeoffset's text goes through fourDigitYear before it is written; other text is
        // written straight from the buffer, with no QString built.
        if (form.offsetText)
            writeText(w, fourDigitYear(wide(data, length)), escape);
        else
            w.text(reinterpret_cast<const char16_t *>(data), static_cast<size_t>(length / 2), escape);
        return;
    case ValueForm::Guid:
        writeText(w, guidText(wide(data, length)), escape);
        return;
    case ValueForm::Binary:
        // All length bytes of the value are written as hex, with no terminator to leave out.
        w.hex(reinterpret_cast<const unsigned char *>(data), static_cast<size_t>(length));
        return;
    }
}

QVariant blockValue(const ColumnBlock &block, int column, int row, const ColumnType &type, const BlockForm &form)
{
    // The NULL check comes first, because data and length are only read for a value that is there.
    if (block.isNull(column, row))
        return {};
    const char *data = block.data(column, row);
    const SQLLEN length = block.length(column, row);
    switch (form.form) {
    case ValueForm::Integer:
        // Every integer is read as eight bytes; a Boolean text rule gives bool, ftLargeint keeps
        // qint64, and every other integer type is narrowed to int.
        if (form.text == core::TextRule::Boolean)
            return integerAt(data) != 0;
        if (type.type == core::FieldType::ftLargeint)
            return integerAt(data);
        return static_cast<int>(integerAt(data));
    case ValueForm::Float: return floatAt(data);
    case ValueForm::Decimal:
        return normalizedDecimal(QString::fromLatin1(data, static_cast<qsizetype>(length)),
                                 form.text == core::TextRule::FixedPoint ? 4 : -1);
    case ValueForm::Date: {
        const SQL_TIMESTAMP_STRUCT ts = timestampAt(data);
        // The timestamp's time fields are dropped; only year, month and day are kept.
        return QDate(ts.year, ts.month, ts.day);
    }
    case ValueForm::DateTime: return timeValue(timestampValue(timestampAt(data), ValueForm::DateTime), type);
    case ValueForm::Time: return timeValue(timeOfDayTicks(wide(data, length)), type);
    case ValueForm::Text:
        if (form.offsetText)
            return fourDigitYear(wide(data, length));
        return wide(data, length).toString();
    case ValueForm::Guid: return guidText(wide(data, length));
    case ValueForm::Binary: return QByteArray(data, static_cast<qsizetype>(length));
    }
    // Reached only for a form outside the switch's cases, and gives an invalid value, the same as
    // NULL.
    return {};
}

} // namespace db
