// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/FieldValue.h"

#include "core/FineTime.h"
#include "db/DbError.h"
#include "db/OdbcResultReader.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cfloat>
#include <cmath>
#include <limits>

namespace db {

namespace {

using core::FieldType;

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QString rangeText(const core::ServerType &type)
{
    return QStringLiteral("it holds whole numbers from %1 to %2").arg(type.low).arg(type.high);
}

// A money amount counted in ten-thousandths: "-214748.3648".
QString moneyText(qint64 units)
{
    const quint64 magnitude = units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    return QStringLiteral("%1%2.%3")
        .arg(units < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

QString given(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

QVariant booleanValue(const Field &field, const QVariant &value, const QString &shown)
{
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
        refuseValue(field, shown, QStringLiteral("it holds True or False"));
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok || (n != 0 && n != 1) || (value.typeId() == QMetaType::Double && value.toDouble() != double(n)))
        refuseValue(field, shown, QStringLiteral("it holds True or False"));
    return n != 0;
}

QVariant integerValue(const Field &field, const core::ServerType &type, const QVariant &value, const QString &shown)
{
    const QString &text = shown;
    qint64 n = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = value.toDouble();
        if (!std::isfinite(x) || x != std::trunc(x))
            refuseValue(field, text);
        // 2^63 is the first double above the qint64 range; converting it would be undefined.
        if (x < -9223372036854775808.0 || x >= 9223372036854775808.0)
            refuseValue(field, text, rangeText(type));
        n = static_cast<qint64>(x);
        break;
    }
    case QMetaType::Bool: n = value.toBool() ? 1 : 0; break;
    case QMetaType::ULongLong: {
        const quint64 u = value.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            refuseValue(field, text, rangeText(type));
        n = static_cast<qint64>(u);
        break;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar: n = value.toLongLong(); break;
    default: {
        const QString s = value.toString().trimmed();
        bool ok = false;
        n = s.toLongLong(&ok);
        if (!ok) {
            // All digits but too many for 64 bits: out of range rather than malformed.
            static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
            refuseValue(field, text, digits.match(s).hasMatch() ? rangeText(type) : QString());
        }
    }
    }
    if (n < type.low || n > type.high)
        refuseValue(field, text, rangeText(type));
    if (type.field == FieldType::ftLargeint)
        return n;
    return static_cast<int>(n);
}

QVariant floatValue(const Field &field, const core::ServerType &type, const QVariant &value, const QString &shown)
{
    bool ok = false;
    const double x = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                          : value.toDouble(&ok);
    // The server keeps no infinities or NaN.
    if (!ok || !std::isfinite(x))
        refuseValue(field, shown);
    if (type.entry == core::EntryRule::Real) {
        // Up to half a step above the largest real still rounds to it ("3.4028235e+38").
        if (std::fabs(x) >= double(FLT_MAX) + std::ldexp(1.0, 103))
            refuseValue(field, shown, QStringLiteral("it holds numbers up to 3.40282347E+38 in size"));
        if (std::fabs(x) > double(FLT_MAX))
            return std::copysign(double(FLT_MAX), x);
        // What the column will keep, so that a comparison with the value read back holds.
        return static_cast<double>(static_cast<float>(x));
    }
    return x;
}

QVariant decimalValue(const Field &field, const core::ServerType &type, const QVariant &value, const QString &shown)
{
    // Kept as exact digits; a double or "1e3" becomes plain digits first.
    QString s = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'f', qMax(field.scale, 4))
                                                    : value.toString().trimmed();
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(s).hasMatch()) {
        bool ok = false;
        const double x = s.toDouble(&ok);
        if (!ok || !std::isfinite(x))
            refuseValue(field, shown);
        s = QString::number(x, 'f', qMax(field.scale, 4));
    }
    const QString digits = normalizedDecimal(s, -1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    whole.remove(QLatin1Char('-'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A type of its own precision and scale (money) keeps those, any other the column's.
    const bool ownDigits = type.precision > 0;
    const int scale = ownDigits ? type.scale : field.scale;
    const int wholeDigits = ownDigits ? type.precision - type.scale : qMax(field.precision, 1) - field.scale;
    const int usedWhole = whole == QLatin1String("0") ? 0 : int(whole.size());
    if (usedWhole > wholeDigits)
        refuseValue(field, shown,
                    QStringLiteral("it holds %1 digits before the decimal point").arg(wholeDigits));
    if (fraction.size() > scale)
        refuseValue(field, shown,
                    scale == 0 ? QStringLiteral("it holds whole numbers")
                               : QStringLiteral("it holds %1 digits after the decimal point").arg(scale));
    if (type.high > 0) {
        // Money ranges are not whole powers of ten: compared exactly, in ten-thousandths (a double
        // cannot tell 922337203685477.5808 from the largest value). At most 15 whole digits and
        // four places, checked above, fit 64 bits.
        const quint64 units = whole.toULongLong() * 10000u + fraction.leftJustified(4, QLatin1Char('0')).toULongLong();
        const quint64 largest = static_cast<quint64>(type.high);
        if (units > largest + (digits.startsWith(QLatin1Char('-')) ? 1u : 0u))
            refuseValue(field, shown, QStringLiteral("it holds %1 to %2").arg(moneyText(type.low), moneyText(type.high)));
    }
    // A fixed-point field shows four places.
    return normalizedDecimal(digits, type.text == core::TextRule::FixedPoint ? 4 : -1);
}

// A time or date-time in the form the column keeps: core::FineTime for datetime2 and time,
// QTime or QDateTime (milliseconds) for the others. More fraction digits than the column keeps
// are refused: the server would round them, and the row would no longer match what was sent.
QVariant timeFieldValue(const Field &field, const ColumnType &type, const QVariant &value, const QString &shown)
{
    const bool time = type.form == ValueForm::Time;
    core::FineTime t = core::fineTimeOf(value);
    if (t.isValid() && time && t.hasDate())
        t = core::FineTime::timeOfDay(t.ticks());
    if (!t.isValid() || (!time && !t.hasDate()))
        refuseValue(field, shown);
    const int kept = type.fine ? fractionDigits(field) : 3;
    qint64 step = 1;
    for (int i = kept; i < 7; ++i)
        step *= 10;
    if (t.ticks() % step != 0)
        refuseValue(field, shown, fractionDigitsText(kept));
    if (type.fine)
        return QVariant::fromValue(t);
    if (time)
        return t.time();
    return t.toDateTime();
}

// A datetimeoffset (kept as text) in the form the server writes it, "yyyy-MM-dd hh:mm:ss" with
// the column's fraction digits and " +hh:mm", so that it reads back as typed. A date, time or
// offset that does not exist, or more fraction digits than the column keeps, are refused.
QVariant offsetValue(const Field &field, const QVariant &value, const QString &shown)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?\\s*(?:([+-])(\\d{2}):(\\d{2})|Z)?$"));
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) // not text to the server: nothing entered is NULL, as for a date
        return {};
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        refuseValue(field, shown);
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    const int offset = m.captured(7).toInt() * 60 + m.captured(8).toInt();
    if (!date.isValid() || !time.isValid() || m.captured(8).toInt() > 59 || offset > 14 * 60)
        refuseValue(field, shown);
    const bool west = m.captured(6) == QLatin1String("-") && offset != 0;
    // The server keeps the instant in UTC, which must be a date of years 1 to 9999 too.
    const QDate utc = QDateTime(date, time, Qt::UTC).addSecs((west ? offset : -offset) * 60LL).date();
    if (utc.year() < 1 || utc.year() > 9999)
        refuseValue(field, shown, QStringLiteral("in UTC it falls outside the years 1 to 9999"));
    QString digits = m.captured(5);
    const int kept = fractionDigits(field);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.size() > kept)
        refuseValue(field, shown, fractionDigitsText(kept));
    QString out = m.captured(1) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    if (kept > 0)
        out += QLatin1Char('.') + digits.leftJustified(kept, QLatin1Char('0'));
    return out + (west ? QStringLiteral(" -") : QStringLiteral(" +")) + QStringLiteral("%1:%2")
                      .arg(offset / 60, 2, 10, QLatin1Char('0'))
                      .arg(offset % 60, 2, 10, QLatin1Char('0'));
}

// A GUID as the readers hand it out, in braces and upper case; the server reads 32 hex digits in
// groups of 8-4-4-4-12, with or without braces. Nothing entered is NULL.
QVariant guidValue(const Field &field, const QVariant &value, const QString &shown)
{
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        text = text.mid(1, text.size() - 2);
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(text).hasMatch())
        refuseValue(field, shown, QStringLiteral("it holds a GUID such as {6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    return guidText(text);
}

QVariant textValue(const Field &field, const QVariant &value)
{
    const QString s = value.toString();
    const int length = declaredLength(field);
    if (length > 0 && s.size() > length)
        refuseValue(field, s.size() > 40 ? s.left(37) + QStringLiteral("...") : s,
                    QStringLiteral("it holds %1 characters, the text has %2").arg(length).arg(s.size()));
    return s;
}

} // namespace

int fractionDigits(const Field &field)
{
    const int kept = serverTypeOf(field).fraction;
    return kept < 0 ? qBound(0, field.scale, 7) : kept;
}

QString fractionDigitsText(int kept)
{
    return kept == 0 ? QStringLiteral("it keeps no fraction of a second")
                     : QStringLiteral("it keeps %1 digits after the seconds").arg(kept);
}

QString declaredType(const Field &field)
{
    if (field.serverTypeName.isEmpty())
        return core::fieldTypeText(field.type);
    const QString &name = field.serverTypeName;
    switch (serverTypeOf(field).declared) {
    case core::Declared::Plain: break;
    case core::Declared::PrecisionScale:
        return QStringLiteral("%1(%2,%3)").arg(name).arg(field.precision).arg(field.scale);
    case core::Declared::Scale: return QStringLiteral("%1(%2)").arg(name).arg(field.scale);
    case core::Declared::Length: {
        const int length = declaredLength(field);
        return length > 0 ? QStringLiteral("%1(%2)").arg(name).arg(length) : name + QStringLiteral("(max)");
    }
    }
    return name;
}

void refuseValue(const Field &field, const QString &text, const QString &why)
{
    QString message = QStringLiteral("\"%1\" is not a valid value for the column \"%2\" (%3)")
                          .arg(text, field.name, declaredType(field));
    message += why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why + QLatin1Char('.');
    throw DbError(message);
}

QVariant fieldValue(const Field &field, const ColumnType &type, const QVariant &value, const QString &typed)
{
    if (isNullValue(value))
        return {};
    const QString shown = typed.isEmpty() ? given(value) : typed;
    const core::ServerType &server = serverTypeOf(field);
    switch (server.entry) {
    case core::EntryRule::Boolean: return booleanValue(field, value, shown);
    case core::EntryRule::Integer: return integerValue(field, server, value, shown);
    case core::EntryRule::Real:
    case core::EntryRule::Float: return floatValue(field, server, value, shown);
    case core::EntryRule::Decimal: return decimalValue(field, server, value, shown);
    case core::EntryRule::Date: {
        QVariant v = value;
        if (v.convert(QMetaType::fromType<QDate>()) && v.toDate().isValid())
            return v;
        break;
    }
    case core::EntryRule::Time:
    case core::EntryRule::DateTime: return timeFieldValue(field, type, value, shown);
    case core::EntryRule::Bytes: {
        const QByteArray bytes = value.toByteArray();
        const int length = declaredLength(field);
        if (length > 0 && bytes.size() > length)
            refuseValue(field, QStringLiteral("0x") + QString::fromLatin1(bytes.left(16).toHex()),
                        QStringLiteral("it holds %1 bytes, the value has %2").arg(length).arg(bytes.size()));
        return bytes;
    }
    case core::EntryRule::Offset: return offsetValue(field, value, shown);
    case core::EntryRule::Text: return textValue(field, value);
    case core::EntryRule::Guid: return guidValue(field, value, shown);
    }
    refuseValue(field, shown);
}

} // namespace db
