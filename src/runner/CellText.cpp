// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/CellText.h"

#include "core/FineTime.h"
#include "core/ServerTypes.h"
#include "core/ValueText.h"
#include "db/DataSet.h"
#include "db/FieldValue.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <charconv>

using core::FieldType;

namespace {

QLocale regional()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

bool isNumericType(FieldType type)
{
    return core::forField(type).isNumeric();
}

bool isTextType(FieldType type)
{
    return core::forField(type).isTextual();
}

bool isFieldWritable(const db::Field &field)
{
    return !field.readOnly;
}

QString cellText(const db::Field &field, const QVariant &value)
{
    const core::ServerType &type = core::forField(field.type);
    // Pictures and documents: their bytes as text would help nobody and cost a lot.
    if (type.has(core::TypeFlag::Blob))
        return QStringLiteral("(BLOB)");
    return core::valueText(value, type.text, QLocale());
}

namespace {

// The shortest text that reads back as the very same number: the float column's value as a
// float (a real read into a double carries digits the server never stored).
QString roundTripText(const core::ServerType &type, double value, const QLocale &locale)
{
    char buffer[64];
    const std::to_chars_result end = type.entry == core::EntryRule::Real
                                         ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                                         : std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, end.ptr - buffer);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

// The locale's long time with the fraction after the seconds ("13:45:30.1230000").
QString timeOfDayText(const QTime &time, const QString &fraction, const QLocale &locale)
{
    QString format = core::longTimeFormat(locale);
    if (!fraction.isEmpty()) {
        const qsizetype seconds = format.indexOf(QLatin1String("ss"));
        if (seconds >= 0)
            format.insert(seconds + 2, QLatin1Char('\'') + locale.decimalPoint() + fraction + QLatin1Char('\''));
    }
    return locale.toString(time, format);
}

QString fractionText(const db::Field &field, const core::FineTime &time, bool always)
{
    const int digits = db::fractionDigits(field);
    if (digits == 0 || (!always && time.ticks() % core::FineTime::ticksPerSecond == 0))
        return {};
    return time.fraction(digits);
}

// "H:mm", "H:mm:ss", "H:mm:ss.fffffff" (either decimal separator) or the locale's long time,
// possibly with a fraction after the seconds, as 100-ns ticks since midnight. More fraction
// digits than the column keeps are refused.
qint64 parseTimeOfDay(const db::Field &field, const QString &typed, const QString &text, const QLocale &locale)
{
    static const QRegularExpression plain(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,7}))?)?$"));
    static const QRegularExpression fraction(QStringLiteral("(:\\d{2})[.,](\\d{1,9})"));
    QString rest = text.trimmed();
    QString digits;
    int h = -1, m = 0, sec = 0;
    const QRegularExpressionMatch p = plain.match(rest);
    if (p.hasMatch()) {
        h = p.captured(1).toInt();
        m = p.captured(2).toInt();
        sec = p.captured(3).toInt();
        digits = p.captured(4);
    } else {
        const QRegularExpressionMatch f = fraction.match(rest);
        if (f.hasMatch()) {
            digits = f.captured(2);
            rest.replace(f.capturedStart(), f.capturedLength(), f.captured(1));
        }
        const QTime t = locale.toTime(rest, core::longTimeFormat(locale));
        if (!t.isValid())
            db::refuseValue(field, typed);
        h = t.hour();
        m = t.minute();
        sec = t.second();
    }
    const int kept = db::fractionDigits(field);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.size() > kept)
        db::refuseValue(field, typed, db::fractionDigitsText(kept));
    if (!QTime(h, m, sec).isValid())
        db::refuseValue(field, typed);
    return QTime(h, m, sec).msecsSinceStartOfDay() * core::FineTime::ticksPerMs
           + digits.leftJustified(7, QLatin1Char('0')).toLongLong();
}

QDate parseDate(const db::Field &field, const QString &typed, const QString &text, const QLocale &locale)
{
    QDate date = locale.toDate(text, core::shortDateFormat(locale));
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        db::refuseValue(field, typed);
    return date;
}

} // namespace

QString editText(const db::Field &field, const QVariant &value)
{
    const QLocale locale = regional();
    const core::ServerType &type = db::serverTypeOf(field);
    // A time(n) or datetime2(n) value shows every digit its column keeps, even when all are zero.
    const bool fine = type.has(core::TypeFlag::Fine);
    switch (type.text) {
    case core::TextRule::Float:
        return roundTripText(type, value.toDouble(), locale);
    case core::TextRule::Time: {
        const core::FineTime t = core::fineTimeOf(value);
        return timeOfDayText(t.time(), fractionText(field, t, fine), locale);
    }
    case core::TextRule::DateTime: {
        const core::FineTime dt = core::fineTimeOf(value);
        const QString fraction = fractionText(field, dt, fine);
        if (dt.ticks() == 0 && fraction.isEmpty())
            return core::dateText(dt.date(), locale);
        return core::dateText(dt.date(), locale) + QLatin1Char(' ') + timeOfDayText(dt.time(), fraction, locale);
    }
    default:
        return cellText(field, value);
    }
}

QVariant editValue(const db::Field &field, const QVariant &value)
{
    if (core::forField(field.type).text == core::TextRule::Boolean)
        return value.toBool();
    return editText(field, value);
}

QVariant editValueOrNull(const db::DataSet *ds, int row, int column)
{
    if (ds->isNull(row, column))
        return {};
    return editValue(ds->field(column), ds->value(row, column));
}

QVariant storedValue(const db::Field &field, const QVariant &entered)
{
    const core::ServerType &type = db::serverTypeOf(field);
    const bool isText = entered.typeId() == QMetaType::QString;
    const QString text = isText ? entered.toString() : QString();
    if (type.isTextual())
        return entered.toString();
    if (!entered.isValid() || (isText && text.trimmed().isEmpty()))
        return {};
    if (!isText)
        return entered;

    const QLocale locale = regional();
    const QString trimmed = text.trimmed();
    bool ok = false;
    switch (type.entry) {
    case core::EntryRule::Integer: {
        const qlonglong v = locale.toLongLong(trimmed, &ok);
        // Digits the locale cannot read as 64 bits go on as text: the field says what it holds.
        return ok ? QVariant(v) : QVariant(trimmed);
    }
    case core::EntryRule::Real:
    case core::EntryRule::Float: {
        double v = locale.toDouble(trimmed, &ok);
        if (!ok)
            v = QLocale::c().toDouble(trimmed, &ok);
        if (!ok)
            db::refuseValue(field, text);
        return v;
    }
    case core::EntryRule::Decimal: {
        // Kept as decimal text so no digit is lost on the way to the server.
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
        QString plain = trimmed;
        plain.replace(locale.decimalPoint(), QStringLiteral("."));
        if (!number.match(plain).hasMatch())
            db::refuseValue(field, text);
        return plain;
    }
    case core::EntryRule::Boolean: {
        const QString t = trimmed.toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
        db::refuseValue(field, text, QStringLiteral("it holds True or False"));
    }
    case core::EntryRule::Date:
        return parseDate(field, text, trimmed, locale);
    // Times as core::FineTime, every typed digit kept: the data set turns them into the form
    // the column keeps.
    case core::EntryRule::Time:
        return QVariant::fromValue(core::FineTime::timeOfDay(parseTimeOfDay(field, text, trimmed, locale)));
    case core::EntryRule::DateTime: {
        const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
        const QDate date = parseDate(field, text, space < 0 ? trimmed : trimmed.left(space), locale);
        const qint64 ticks = space < 0 ? 0 : parseTimeOfDay(field, text, trimmed.mid(space + 1), locale);
        return QVariant::fromValue(core::FineTime(date, ticks));
    }
    default:
        return entered;
    }
}
