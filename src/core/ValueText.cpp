// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ValueText.h"

#include "core/FineTime.h"

#include <QRegularExpression>
#include <cmath>

namespace core {

using core::FieldType;

ValueGroup valueGroup(FieldType type)
{
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftWideString: return ValueGroup::String;
    case FieldType::ftMemo:
    case FieldType::ftWideMemo: return ValueGroup::Memo;
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc: return ValueGroup::Integer;
    case FieldType::ftBoolean: return ValueGroup::Boolean;
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD: return ValueGroup::Float;
    case FieldType::ftDate: return ValueGroup::Date;
    case FieldType::ftTime: return ValueGroup::Time;
    case FieldType::ftDateTime: return ValueGroup::DateTime;
    default: return ValueGroup::Other;
    }
}

QDateTime zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

namespace {

struct LocaleFormats
{
    QString date;
    QString time;
};

LocaleFormats computeFormats(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
    LocaleFormats f;
    f.date = locale.dateFormat(QLocale::ShortFormat);
    if (!f.date.contains(QLatin1String("yyyy")))
        f.date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // Time-zone names ("t", "tttt") mean nothing for a database value.
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
    f.time = locale.timeFormat(QLocale::LongFormat);
    f.time.remove(zone);
    f.time = f.time.trimmed();
    return f;
}

// Formats are asked for once per value of a large export: keep the last locale's.
const LocaleFormats &formatsFor(const QLocale &locale)
{
    thread_local QLocale cachedLocale = QLocale::c();
    thread_local LocaleFormats cached = computeFormats(QLocale::c());
    if (!(locale == cachedLocale)) {
        cachedLocale = locale;
        cached = computeFormats(locale);
    }
    return cached;
}

} // namespace

QString shortDateFormat(const QLocale &locale)
{
    return formatsFor(locale).date;
}

QString longTimeFormat(const QLocale &locale)
{
    return formatsFor(locale).time;
}

QString floatText(double value, const QLocale &locale)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0");
    // 15 significant digits in scientific form give the digits and the exponent exactly.
    const QString sci = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde[+-]xx
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(ePos);
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return generalFloatLayout(value < 0, digits, sci.mid(ePos + 1).toInt(), locale.decimalPoint());
}

QString generalFloatLayout(bool negative, const QString &digits, int exponent, const QString &point)
{
    const int e = exponent + 1; // places before the point
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (e >= -3 && e <= 15) {
        QString integer, fraction;
        if (e <= 0) {
            integer = QStringLiteral("0");
            fraction = QString(-e, QLatin1Char('0')) + digits;
        } else {
            integer = digits.left(e).leftJustified(e, QLatin1Char('0'));
            fraction = digits.mid(e);
        }
        return sign + integer + (fraction.isEmpty() ? QString() : point + fraction);
    }
    QString text = sign + digits.left(1);
    if (digits.size() > 1)
        text += point + digits.mid(1);
    return text + QLatin1Char('E') + QString::number(exponent);
}

QString dateText(const QDate &date, const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return date.toString(Qt::ISODate); // the same form, without parsing a format per value
    return locale.toString(date, shortDateFormat(locale));
}

QString timeText(const QTime &time, const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return time.toString(Qt::ISODate);
    return locale.toString(time, longTimeFormat(locale));
}

QString dateTimeText(const QDateTime &dateTime, const QLocale &locale)
{
    QString text = dateText(dateTime.date(), locale);
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + timeText(dateTime.time(), locale);
    return text;
}

QString decimalText(const QString &digits, const QLocale &locale)
{
    QString text = digits;
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

QString fixedPointText(const QString &digits, const QLocale &locale)
{
    QStringView text = QStringView(digits).trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QStringView whole = point < 0 ? text : text.left(point);
    QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole = whole.mid(1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString significant = whole.toString() + fraction.toString();
    while (significant.startsWith(QLatin1Char('0')))
        significant.remove(0, 1);
    // Up to 15 digits a double holds them all: the general form, as for every other number.
    if (significant.size() <= 15) {
        bool ok = false;
        const double v = digits.toDouble(&ok);
        if (ok)
            return floatText(v, locale);
    }
    QString out = negative ? QStringLiteral("-") : QString();
    out += whole.isEmpty() ? QStringLiteral("0") : whole.toString();
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction.toString();
    return out;
}

QString valueText(const QVariant &value, FieldType type, const QLocale &locale)
{
    const bool isNull = !value.isValid() || value.isNull();
    switch (valueGroup(type)) {
    case ValueGroup::String:
    case ValueGroup::Memo:
        return isNull ? QString() : value.toString();
    case ValueGroup::Integer:
        return isNull ? QStringLiteral("0") : QString::number(value.toLongLong());
    case ValueGroup::Boolean:
        return !isNull && value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ValueGroup::Float:
        if (!isNull && type == FieldType::ftBCD && value.typeId() == QMetaType::QString)
            return fixedPointText(value.toString(), locale);
        return floatText(isNull ? 0.0 : value.toDouble(), locale);
    case ValueGroup::Date:
        return dateText(isNull ? zeroDateTime().date() : value.toDate(), locale);
    case ValueGroup::Time:
        return timeText(isNull ? QTime(0, 0) : value.toTime(), locale);
    case ValueGroup::DateTime: {
        const FineTime t = isNull ? FineTime() : fineTimeOf(value);
        if (!t.isValid() || !t.hasDate())
            return dateTimeText(isNull ? zeroDateTime() : value.toDateTime(), locale);
        // Midnight only when every digit is zero: 00:00:00.0000001 shows its time of day.
        QString text = dateText(t.date(), locale);
        if (t.ticks() != 0)
            text += QLatin1Char(' ') + timeText(t.time(), locale);
        return text;
    }
    case ValueGroup::Other:
        break;
    }
    if (isNull)
        return type == FieldType::ftLargeint ? QStringLiteral("0") : QString();
    switch (type) {
    case FieldType::ftLargeint:
        return QString::number(value.toLongLong());
    case FieldType::ftFMTBcd:
        return decimalText(value.toString(), locale);
    case FieldType::ftBytes:
    case FieldType::ftVarBytes:
    case FieldType::ftBlob:
    case FieldType::ftGraphic:
    case FieldType::ftTypedBinary:
    case FieldType::ftUnknown:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return value.toString();
    }
}

} // namespace core
