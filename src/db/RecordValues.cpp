// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/RecordValues.h"

#include "core/FineTime.h"
#include "core/ValueText.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <limits>

namespace db {

namespace {

// Days since 30 December 1899, the float form of a date-time (the time of day alone for a time).
double dateTimeAsFloat(const core::FineTime &t)
{
    // Days are counted from the date of core::zeroDateTime, or taken as 0 when there is no date.
    // The time of day is added as a fraction of a day, so 1900-01-01 12:00 gives 2.5.
    const qint64 days = t.hasDate() ? core::zeroDateTime().date().daysTo(t.date()) : 0;
    return static_cast<double>(days) + t.ticks() / double(core::FineTime::ticksPerDay);
}

} // namespace

QVariant RecordValues::value(int column) const
{
    // Each read uses the data set's current record at the time of the call, so a RecordValues
    // follows the cursor as it moves.
    return m_set->value(m_set->cursor().recNo(), column);
}

bool RecordValues::isNull(int column) const
{
    return m_set->isNull(m_set->cursor().recNo(), column);
}

QString RecordValues::asString(int column) const
{
    // A column out of range gives an empty string and never reaches field().
    if (column < 0 || column >= m_set->fieldCount())
        return {};
    return core::valueText(value(column), m_set->field(column).type, QLocale());
}

qint64 RecordValues::asLargeInt(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return 0;
    const auto tooLarge = [&](const QString &text) -> qint64 {
        throw DbError(QStringLiteral("The value %1 of the field \"%2\" is not a whole number of 64 bits.")
                          .arg(text, m_set->field(column).name));
    };
    // 2^63 is the first double above the qint64 range; converting it (or NaN) is undefined.
    const auto fromDouble = [&](double x, const QString &text) {
        // The test is written negated, so NaN, for which both comparisons are false, also throws.
        if (!(x > -9223372036854775809.0 && x < 9223372036854775808.0))
            return tooLarge(text);
        return static_cast<qint64>(x);
    };
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return fromDouble(v.toDouble(), QString::number(v.toDouble(), 'g', 17));
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        bool ok = false;
        // Integer text is tried first so that every digit of a large value is kept. Only after
        // that is it read as a double and cut towards zero, so "12.9" gives 12. Text that is no
        // number gives 0.
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            return n;
        const double x = text.toDouble(&ok);
        return ok ? fromDouble(x, text) : 0;
    }
    default:
        // Values of any other type, such as dates or bytes, give 0.
        return 0;
    }
}

int RecordValues::asInteger(int column) const
{
    const qint64 n = asLargeInt(column);
    // The range is checked on the 64-bit value, so anything outside int throws with the number and
    // the field's name.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("The value %1 of the field \"%2\" is not a whole number of 32 bits.")
                          .arg(n)
                          .arg(m_set->field(column).name));
    return static_cast<int>(n);
}

double RecordValues::asFloat(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return 0.0;
    const core::FineTime t = core::fineTimeOf(v);
    // A date or time value becomes its day number; any other value goes through QVariant's own
    // conversion to double.
    return t.isValid() ? dateTimeAsFloat(t) : v.toDouble();
}

bool RecordValues::asBoolean(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // The text is true when it reads "true" in any case or is a nonzero number. "false", "0"
        // and text that is no number give false.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toDouble() != 0.0;
    }
    return v.toBool();
}

QDateTime RecordValues::asDateTime(int column) const
{
    const QVariant v = value(column);
    // NULL gives the zero date-time rather than an invalid QDateTime.
    if (!v.isValid() || v.isNull())
        return core::zeroDateTime();
    if (core::holdsFineTime(v)) {
        const core::FineTime t = v.value<core::FineTime>();
        // A time with no date is placed on the zero date, in UTC.
        return t.hasDate() ? t.toDateTime() : QDateTime(core::zeroDateTime().date(), t.time(), Qt::UTC);
    }
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QTime:
        return QDateTime(core::zeroDateTime().date(), v.toTime(), Qt::UTC);
    case QMetaType::QString: {
        // Text that does not parse as ISO with milliseconds gives the zero date-time.
        QDateTime dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
        return dt.isValid() ? dt : core::zeroDateTime();
    }
    default:
        return core::zeroDateTime();
    }
}

QByteArray RecordValues::asBytes(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Values other than bytes are handed out as their text in UTF-8.
    return v.toString().toUtf8();
}

int RecordValues::requireField(const QString &fieldName) const
{
    const int index = m_set->fieldIndex(fieldName);
    // An unknown name throws, so the index overloads never receive -1 from here.
    if (index < 0)
        throw DbError(QStringLiteral("The result has no field named \"%1\".").arg(fieldName));
    return index;
}

QString RecordValues::asString(const QString &fieldName) const
{
    return asString(requireField(fieldName));
}

int RecordValues::asInteger(const QString &fieldName) const
{
    return asInteger(requireField(fieldName));
}

} // namespace db
