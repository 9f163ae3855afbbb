// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FineTime.h"

#include <QRegularExpression>
#include <QVariant>

namespace core {

namespace {

// Readers that know nothing of FineTime ask a QVariant for QTime, QDateTime or text: registered
// with the first value made (every value comes through a constructor in this file).
void registerConversions()
{
    // A function-local static runs its initializer once, so the converters are registered on the
    // first call only, across threads as well.
    static const bool done = [] {
        QMetaType::registerConverter<FineTime, QTime>(&FineTime::time);
        QMetaType::registerConverter<FineTime, QDateTime>(&FineTime::toDateTime);
        QMetaType::registerConverter<FineTime, QDate>(&FineTime::date);
        QMetaType::registerConverter<FineTime, QString>(&FineTime::isoText);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

FineTime::FineTime(const QDate &date, qint64 ticks) : m_date(date), m_ticks(ticks), m_hasDate(true)
{
    registerConversions();
}

FineTime FineTime::timeOfDay(qint64 ticks)
{
    registerConversions();
    FineTime t;
    t.m_ticks = ticks;
    return t;
}

FineTime FineTime::fromTime(const QTime &time)
{
    // Milliseconds times 10,000: 00:00:01.500 is 1,500 ms, or 15,000,000 ticks; an invalid QTime
    // gives an invalid value.
    return time.isValid() ? timeOfDay(time.msecsSinceStartOfDay() * ticksPerMs) : FineTime();
}

FineTime FineTime::fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return FineTime(dateTime.date(), dateTime.time().msecsSinceStartOfDay() * ticksPerMs);
}

FineTime FineTime::fromIsoText(QStringView text)
{
    // Every part is optional; the look-behind allows the space or T only right after a digit, and
    // a trailing Z is accepted and ignored.
    static const QRegularExpression iso(QStringLiteral(
        "^(?:(\\d{4}-\\d{2}-\\d{2}))?(?:(?<=\\d)[ T])?(?:(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,7}))?)?)?Z?$"));
    const QRegularExpressionMatch m = iso.match(text.trimmed().toString());
    // An empty string matches the all-optional pattern, so a zero-length match is refused here.
    if (!m.hasMatch() || m.capturedLength(0) == 0)
        return {};
    qint64 ticks = 0;
    if (m.capturedLength(2) > 0) {
        // QTime checks the ranges, so 25:00 gives an invalid value; missing seconds read as 0.
        const QTime hms(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (!hms.isValid())
            return {};
        // The fraction is padded on the right to seven digits: .5 becomes 5,000,000 ticks, half a
        // second; no fraction pads to 0.
        ticks = hms.msecsSinceStartOfDay() * ticksPerMs + m.captured(5).leftJustified(7, QLatin1Char('0')).toLongLong();
    }
    if (m.capturedLength(1) == 0)
        return timeOfDay(ticks);
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    return date.isValid() ? FineTime(date, ticks) : FineTime();
}

QTime FineTime::time() const
{
    // Out-of-range ticks give an invalid QTime; integer division drops the digits below the
    // millisecond.
    if (m_ticks < 0 || m_ticks >= ticksPerDay)
        return {};
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(m_ticks / ticksPerMs));
}

QDateTime FineTime::toDateTime() const
{
    if (!isValid())
        return {};
    return QDateTime(m_date, time(), Qt::UTC);
}

QString FineTime::fraction(int digits) const
{
    // Ticks within the second, padded on the left: 50 ticks gives "0000050"; digits is clamped to
    // 0..7.
    const QString all = QString::number(m_ticks % ticksPerSecond).rightJustified(7, QLatin1Char('0'));
    return all.left(qBound(0, digits, 7));
}

QString FineTime::isoText() const
{
    if (!isValid())
        return {};
    const QString time = this->time().toString(QStringLiteral("HH:mm:ss.")) + fraction(7);
    if (!m_hasDate)
        return time;
    return m_date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time;
}

FineTime fineTimeOf(const QVariant &value)
{
    // A QDate becomes midnight of that date; text goes through fromIsoText.
    switch (value.typeId()) {
    case QMetaType::QTime: return FineTime::fromTime(value.toTime());
    case QMetaType::QDateTime: return FineTime::fromDateTime(value.toDateTime());
    case QMetaType::QDate: return FineTime(value.toDate(), 0);
    case QMetaType::QString: return FineTime::fromIsoText(value.toString());
    default: break;
    }
    if (holdsFineTime(value))
        return value.value<FineTime>();
    return {};
}

bool holdsFineTime(const QVariant &value)
{
    // Only a variant holding a FineTime counts; a QTime or text variant gives false even though
    // fineTimeOf accepts it.
    return value.metaType() == QMetaType::fromType<FineTime>();
}

} // namespace core
