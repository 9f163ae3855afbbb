// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace core {

// A time of day, or a date with a time of day, to 100 nanoseconds: the values of datetime2 and
// time columns, whose seven fraction digits QTime and QDateTime (milliseconds) cannot hold.
// A QVariant holding one converts to QTime, QDateTime, QDate (digits below the millisecond cut,
// never rounded into the next second or day) and to QString (the ISO form with all seven
// digits), so a reader that wants no more than milliseconds takes it as before.
class FineTime
{
public:
    static constexpr qint64 ticksPerMs = 10'000;
    static constexpr qint64 ticksPerSecond = 10'000'000;
    static constexpr qint64 ticksPerDay = 864'000'000'000;

    FineTime() = default; // not valid
    FineTime(const QDate &date, qint64 ticks);
    static FineTime timeOfDay(qint64 ticks);
    static FineTime fromTime(const QTime &time);
    static FineTime fromDateTime(const QDateTime &dateTime); // its date and time as they read
    // "yyyy-MM-dd", "HH:mm[:ss[.fffffff]]" or both, a space or "T" between; not valid otherwise.
    static FineTime fromIsoText(QStringView text);

    bool isValid() const { return m_ticks >= 0 && m_ticks < ticksPerDay && (!m_hasDate || m_date.isValid()); }
    bool hasDate() const { return m_hasDate; }
    QDate date() const { return m_date; }
    qint64 ticks() const { return m_ticks; } // 100 ns since midnight
    QTime time() const;                      // to the millisecond, cut
    QDateTime toDateTime() const;            // UTC, to the millisecond, cut
    // The first `digits` of the seven fraction digits ("1234567" -> digits 3: "123").
    QString fraction(int digits) const;
    // "yyyy-MM-dd HH:mm:ss.fffffff", or "HH:mm:ss.fffffff" for a time of day.
    QString isoText() const;

    friend bool operator==(const FineTime &a, const FineTime &b)
    {
        return a.m_hasDate == b.m_hasDate && a.m_date == b.m_date && a.m_ticks == b.m_ticks;
    }
    friend bool operator!=(const FineTime &a, const FineTime &b) { return !(a == b); }
    friend bool operator<(const FineTime &a, const FineTime &b)
    {
        return a.m_date != b.m_date ? a.m_date < b.m_date : a.m_ticks < b.m_ticks;
    }

private:
    QDate m_date;
    qint64 m_ticks = -1;
    bool m_hasDate = false;
};

// The value as a FineTime: a FineTime as it is, a QTime, QDateTime or QDate (midnight) to its
// millisecond, ISO text (fromIsoText); not valid for anything else.
FineTime fineTimeOf(const QVariant &value);
bool holdsFineTime(const QVariant &value);

} // namespace core

Q_DECLARE_METATYPE(core::FineTime)
