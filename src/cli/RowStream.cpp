#include "cli/RowStream.h"

#include "cli/CliRunner.h"
#include "core/TextWriter.h"
#include "db/ColumnBlock.h"
#include "db/ForwardQuery.h"
#include "db/OdbcResultReader.h"

#include <QStringList>
#include <cstring>
#include <vector>

namespace cli {

namespace {

// How a column's values become text (the cases of core::valueText for each fetched form).
enum class Shown { Boolean, Integer, Float, FixedPoint, ExactDecimal, Date, DateTime, Time, Text,
                   OffsetText, Guid, Binary };

Shown shownAs(const db::Field &field, const db::ColumnType &type)
{
    switch (type.form) {
    case db::ValueForm::Integer:
        return type.type == core::FieldType::ftBoolean ? Shown::Boolean : Shown::Integer;
    case db::ValueForm::Float: return Shown::Float;
    case db::ValueForm::Decimal:
        return type.type == core::FieldType::ftBCD ? Shown::FixedPoint : Shown::ExactDecimal;
    case db::ValueForm::Date: return Shown::Date;
    case db::ValueForm::DateTime: return Shown::DateTime;
    case db::ValueForm::Time: return Shown::Time;
    case db::ValueForm::Guid: return Shown::Guid;
    case db::ValueForm::Binary: return Shown::Binary;
    case db::ValueForm::Text:
        return field.serverTypeName == QLatin1String("datetimeoffset") ? Shown::OffsetText : Shown::Text;
    }
    return Shown::Text;
}

QStringView wide(const char *data, SQLLEN length)
{
    return QStringView(reinterpret_cast<const char16_t *>(data), static_cast<qsizetype>(length / 2));
}

void writeValue(core::TextWriter &w, Shown shown, const char *data, SQLLEN length, bool escape)
{
    switch (shown) {
    case Shown::Boolean:
    case Shown::Integer: {
        qint64 v;
        std::memcpy(&v, data, sizeof v);
        if (shown == Shown::Boolean)
            w.boolean(v != 0);
        else
            w.integer(v);
        return;
    }
    case Shown::Float: {
        double v;
        std::memcpy(&v, data, sizeof v);
        w.floating(v);
        return;
    }
    case Shown::FixedPoint:
        w.fixedPoint(std::string_view(data, static_cast<size_t>(length)));
        return;
    case Shown::ExactDecimal:
        w.exactDecimal(std::string_view(data, static_cast<size_t>(length)));
        return;
    case Shown::Date:
    case Shown::DateTime: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, data, sizeof ts);
        if (shown == Shown::Date)
            w.date(ts.year, ts.month, ts.day);
        else
            w.dateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                       static_cast<int>(ts.fraction / 1000000));
        return;
    }
    case Shown::Time: {
        const qint64 ms = db::parseTimeOfDay(wide(data, length));
        w.time(static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
               static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
        return;
    }
    case Shown::Text:
        w.text(reinterpret_cast<const char16_t *>(data), static_cast<size_t>(length / 2), escape);
        return;
    case Shown::OffsetText:
    case Shown::Guid: {
        QString s = wide(data, length).toString();
        if (shown == Shown::OffsetText) {
            s = db::fourDigitYear(s);
        } else { // in braces, upper case, as the data sets hand GUIDs out
            s = s.trimmed().toUpper();
            if (!s.startsWith(QLatin1Char('{')))
                s = QLatin1Char('{') + s + QLatin1Char('}');
        }
        w.text(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()), escape);
        return;
    }
    case Shown::Binary:
        w.hex(reinterpret_cast<const unsigned char *>(data), static_cast<size_t>(length));
        return;
    }
}

} // namespace

void streamRows(db::ForwardQuery &query, const QLocale &locale, bool raw,
                const std::function<void(const char *, size_t)> &write)
{
    constexpr size_t flushAt = 1 << 20;
    core::TextWriter w(locale);
    std::string &out = w.buffer();
    out.reserve(flushAt + 64 * 1024);

    QStringList header;
    std::vector<Shown> shown;
    for (qsizetype c = 0; c < query.fields().size(); ++c) {
        const db::Field &f = query.fields().at(c);
        header.append(raw ? f.name : escapedValue(f.name));
        shown.push_back(shownAs(f, query.types().at(c)));
    }
    w.put(header.join(QLatin1Char('\t')));
    w.put('\n');

    const int columns = static_cast<int>(shown.size());
    while (const db::ColumnBlock *block = query.fetchColumns()) {
        for (int row = 0; row < block->rowCount(); ++row) {
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    w.put('\t');
                if (!block->isNull(c, row))
                    writeValue(w, shown[static_cast<size_t>(c)], block->data(c, row), block->length(c, row), !raw);
            }
            w.put('\n');
        }
        if (out.size() >= flushAt) {
            write(out.data(), out.size());
            out.clear();
        }
    }
    query.close(); // an error of a later statement fails the command
    if (!out.empty())
        write(out.data(), out.size());
}

} // namespace cli
