// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ValueText.h"

#include "core/TextWriter.h"

#include <QRegularExpression>
#include <cmath>

namespace core {

// Midnight UTC on 30 December 1899. zero() takes its date part for Date and DateTime rules.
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
    // The C locale gets fixed ISO forms and never consults the locale's own formats.
    if (locale.language() == QLocale::C)
        return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
    LocaleFormats f;
    f.date = locale.dateFormat(QLocale::ShortFormat);
    // Widens a two-digit year, so "M/d/yy" becomes "M/d/yyyy"; a format that already holds yyyy is
    // left alone.
    if (!f.date.contains(QLatin1String("yyyy")))
        f.date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // Time-zone names ("t", "tttt") mean nothing for a database value.
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
    f.time = locale.timeFormat(QLocale::LongFormat);
    // Each run of t's goes, along with the spaces before it and any parentheses around it, so
    // "h:mm:ss AP t" becomes "h:mm:ss AP".
    f.time.remove(zone);
    f.time = f.time.trimmed();
    return f;
}

// Formats are asked for once per value of a large export: keep the last locale's.
const LocaleFormats &formatsFor(const QLocale &locale)
{
    // The cache holds one locale per thread. Alternating between two locales recomputes on every
    // call, and the returned reference stays valid only until this thread asks for another locale.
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
    // QString::number writes Qt's own texts for NaN and the infinities, whatever the locale.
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
    // Digits "15" at exponent 3 give e = 4 and "1500", with the zeros coming from leftJustified.
    // At exponent -2, e = -1 gives "0.015".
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
    // The exponent is written as QString::number prints it, with a minus but no plus: "1.5E15",
    // "5E-5".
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
    // Only exactly midnight drops the time; a millisecond past it keeps it.
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + timeText(dateTime.time(), locale);
    return text;
}

QString decimalText(const QString &digits, const QLocale &locale)
{
    QString text = digits;
    // Every point is replaced and nothing else changes: signs, leading zeros and trailing zeros
    // all stay.
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

QString fixedPointText(const QString &digits, const QLocale &locale)
{
    // Whole and fraction lose their outer zeros so the significant digits can be counted:
    // "0012.3400" counts "1234", four.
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
    // Removes the zeros before the first significant digit of a 0.00ddd value, so "0.0050" counts
    // one digit.
    while (significant.startsWith(QLatin1Char('0')))
        significant.remove(0, 1);
    // Up to 15 digits a double holds them all: the general form, as for every other number.
    if (significant.size() <= 15) {
        bool ok = false;
        // Parses the original text, sign included; if the parse fails, the digits are written out
        // below instead.
        const double v = digits.toDouble(&ok);
        if (ok)
            return floatText(v, locale);
    }
    QString out = negative ? QStringLiteral("-") : QString();
    // In this path, an input such as ".5" has an empty whole part and gets a "0" before the point.
    out += whole.isEmpty() ? QStringLiteral("0") : whole.toString();
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction.toString();
    return out;
}

QString valueText(const QVariant &value, TextRule rule, const QLocale &locale)
{
    const bool isNull = !value.isValid() || value.isNull();
    // A string is its own text (kept as it is, not taken through UTF-8).
    if (rule == TextRule::Text)
        return isNull ? QString() : value.toString();
    // One writer per thread, made again when the locale changes: the grid asks for every cell.
    thread_local TextWriter writer(QLocale::c());
    // Locales are compared on every call. A change rebuilds the writer with the default
    // lone-surrogate rule, which drops its buffer.
    if (!(writer.locale() == locale))
        writer = TextWriter(locale);
    // The buffer is shared by every call on this thread, so it is cleared first and copied out
    // before returning.
    writer.buffer().clear();
    if (isNull)
        writer.zero(rule);
    else
        writer.value(value, rule);
    return QString::fromUtf8(writer.buffer().data(), static_cast<qsizetype>(writer.buffer().size()));
}

QString valueText(const QVariant &value, FieldType type, const QLocale &locale)
{
    return valueText(value, forField(type).text, locale);
}

} // namespace core
