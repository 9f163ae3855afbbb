// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/LocaleInfo.h"

#include <QCalendar>

#include <langinfo.h>

namespace about {

namespace {

// The first character of a date or time format that is neither a letter, a quote nor a
// direction mark.
QString separatorIn(const QString &format)
{
    // The scan runs left to right, so "dd.MM.yyyy" gives "."; a format of only letters and quotes
    // gives an empty string.
    for (const QChar c : format) {
        if (!c.isLetter() && c != u'\'' && c.category() != QChar::Other_Format)
            return QString(c);
    }
    return {};
}

// The amount reduced to its layout: the symbol becomes '$', the number 'N', the minus sign '-',
// any blank ' '; direction marks are dropped.
QString currencyLayout(const QLocale &locale, bool negative)
{
    // Without a currency symbol there is nothing to mark as '$', so the layout is empty and
    // matches none of the numbered layouts.
    const QString symbol = locale.currencySymbol();
    if (symbol.isEmpty())
        return {};
    // 1.5 is formatted so that the amount shows decimals as well as an integer part; a locale
    // printing "-1,50 €" reduces to "-N $".
    QString text = locale.toCurrencyString(negative ? -1.5 : 1.5);
    // The symbol is replaced as a whole first, so its own characters never reach the digit and
    // separator tests below.
    text.replace(symbol, QStringLiteral("$"));
    // A locale minus that is not ASCII, such as U+2212, becomes '-' so the layout can be compared
    // with the ASCII tables.
    text.replace(locale.negativeSign(), QStringLiteral("-"));
    QString layout;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A separator is part of the number only between digits: a blank group separator
        // ("1 234,50 kr") must not swallow the blank before the symbol.
        const bool inNumber = layout.endsWith(u'N') && i + 1 < text.size() && text.at(i + 1).isDigit();
        const bool separator = QString(c) == locale.decimalPoint() || QString(c) == locale.groupSeparator();
        if (c.isDigit() || (separator && inNumber)) {
            // A run of digits and in-number separators adds a single N, so "1,50" reduces to "N".
            if (!layout.endsWith(u'N'))
                layout += u'N';
        } else if (c.isSpace()) {
            layout += u' ';
        } else if (c.category() != QChar::Other_Format) {
            // Other visible characters such as '(' , ')' or '-' are kept as they are; format
            // characters like direction marks are dropped.
            layout += c;
        }
    }
    return layout;
}

QString firstWeekText(int minimumDays)
{
    // The count is the minimum number of new-year days in week 1: 1 is the week holding 1 January,
    // 7 the first full week, 4 gives "First 4-day week", and 0 (unknown) leaves the row empty.
    switch (minimumDays) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("Contains 1 January");
    case 7:
        return QStringLiteral("First full week");
    default:
        return QStringLiteral("First %1-day week").arg(minimumDays);
    }
}

QString measurementText(QLocale::MeasurementSystem system)
{
    switch (system) {
    case QLocale::MetricSystem:
        return QStringLiteral("Metric");
    case QLocale::ImperialUSSystem:
        return QStringLiteral("U.S.");
    case QLocale::ImperialUKSystem:
        return QStringLiteral("Imperial (U.K.)");
    }
    // A measurement system outside the three handled gives an empty text.
    return {};
}

QString formatNumberText(int n)
{
    // The -1 of currencyFormatNumber, meaning no layout matched, becomes an empty row value.
    return n < 0 ? QString() : QString::number(n);
}

} // namespace

LocaleSources LocaleSources::live()
{
    LocaleSources s;
    s.locale = QLocale::system();
    // The C library's locale, which the application object set from the environment.
    s.firstWeekMinimumDays = static_cast<unsigned char>(*nl_langinfo(_NL_TIME_WEEK_1STWEEK));
    return s;
}

int currencyFormatNumber(const QLocale &locale, bool negative)
{
    // An entry's position in these arrays is the number returned, so their order must not change:
    // "$N" is 0 and "N $" is 3.
    static const QLatin1String positiveLayouts[] = {QLatin1String("$N"), QLatin1String("N$"),
                                                    QLatin1String("$ N"), QLatin1String("N $")};
    static const QLatin1String negativeLayouts[] = {
        QLatin1String("($N)"),  QLatin1String("-$N"),  QLatin1String("$-N"),   QLatin1String("$N-"),
        QLatin1String("(N$)"),  QLatin1String("-N$"),  QLatin1String("N-$"),   QLatin1String("N$-"),
        QLatin1String("-N $"),  QLatin1String("-$ N"), QLatin1String("N $-"),  QLatin1String("$ N-"),
        QLatin1String("$ -N"),  QLatin1String("N- $"), QLatin1String("($ N)"), QLatin1String("(N $)")};
    // For example "$1.50" reduces to "$N" and gives 0, while "-1,50 €" reduces to "-N $" and gives
    // 8.
    const QString layout = currencyLayout(locale, negative);
    if (negative) {
        // Each of the 16 negative layouts is compared in turn, and the index of the first exact
        // match is returned.
        for (int i = 0; i < 16; ++i) {
            if (layout == negativeLayouts[i])
                return i;
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            if (layout == positiveLayouts[i])
                return i;
        }
    }
    // No match, the empty layout of a locale without a symbol included, gives -1.
    return -1;
}

QString groupingText(const QString &formattedNumber, const QLocale &locale)
{
    // Group sizes from the right; the leftmost group may be short and says nothing.
    QList<int> sizes;
    // run counts the digits since the last group separator, walking from the right end of the
    // text.
    int run = 0;
    bool afterPoint = false;
    const QString group = locale.groupSeparator();
    for (qsizetype i = formattedNumber.size() - 1; i >= 0; --i) {
        const QChar c = formattedNumber.at(i);
        // Only a decimal point met before any group ends the decimals, so for "1,234,567.89" the
        // run "89" is dropped.
        if (QString(c) == locale.decimalPoint() && !afterPoint && sizes.isEmpty()) {
            afterPoint = true; // the digits so far were decimals
            run = 0;
        } else if (c.isDigit()) {
            ++run;
        } else if (!group.isEmpty() && QString(c) == group && run > 0) {
            sizes.append(run);
            run = 0;
        }
    }
    // Text with no group separator, e.g. "1234567890" from a locale that does not group, gives
    // "0".
    if (sizes.isEmpty())
        return QStringLiteral("0");
    const int first = sizes.front();
    // The leftmost run is never appended, since no separator follows it: "1,234,567,890" gives
    // sizes 3,3,3 and "3;0", and "1,23,45,67,890" gives 3,2,2,2 and "3;2;0".
    const int higher = sizes.size() > 1 ? sizes.at(1) : first;
    return higher == first ? QStringLiteral("%1;0").arg(first) : QStringLiteral("%1;%2;0").arg(first).arg(higher);
}

int currencyDigits(const QLocale &locale)
{
    QString text = locale.toCurrencyString(1.0);
    if (!locale.currencySymbol().isEmpty())
        text.remove(locale.currencySymbol()); // a symbol may hold a point of its own ("Fr.")
    // The last decimal point is used; with "Fr." removed from "Fr. 1.00" the text is " 1.00" and
    // the result is 2.
    const qsizetype point = text.lastIndexOf(locale.decimalPoint());
    // An amount printed without a decimal point gives 0.
    if (point < 0 || locale.decimalPoint().isEmpty())
        return 0;
    int digits = 0;
    // Only the digits directly after the point count, stopping at the first non-digit such as a
    // trailing blank: "1,00 €" gives 2.
    for (qsizetype i = point + locale.decimalPoint().size(); i < text.size() && text.at(i).isDigit(); ++i)
        ++digits;
    return digits;
}

InfoRows localeFormatRows(const LocaleSources &s)
{
    const QLocale &l = s.locale;
    const bool commaDecimal = l.decimalPoint() == QLatin1String(",");
    // NegativeCurrencyFormat holds the negative layout number from currencyFormatNumber, and is
    // empty when no layout matched.
    return {
        {QStringLiteral("AfternoonSymbol"), l.pmText()},
        {QStringLiteral("CurrencyDigits"), QString::number(currencyDigits(l))},
        {QStringLiteral("CurrencySymbol"), l.currencySymbol()},
        {QStringLiteral("DateSeparator"), separatorIn(l.dateFormat(QLocale::ShortFormat))},
        {QStringLiteral("DecimalSeparator"), l.decimalPoint()},
        // Locales have no list separator of their own; a comma decimal point calls for ';'.
        {QStringLiteral("ListSeparator"), commaDecimal ? QStringLiteral(";") : QStringLiteral(",")},
        {QStringLiteral("LongDateFormat"), l.dateFormat(QLocale::LongFormat)},
        {QStringLiteral("MorningSymbol"), l.amText()},
        {QStringLiteral("NegativeCurrencyFormat"), formatNumberText(currencyFormatNumber(l, true))},
        {QStringLiteral("ShortDateFormat"), l.dateFormat(QLocale::ShortFormat)},
        {QStringLiteral("ShortTimeFormat"), l.timeFormat(QLocale::ShortFormat)},
        {QStringLiteral("ThousandSeparator"), l.groupSeparator()},
        {QStringLiteral("TimeSeparator"), separatorIn(l.timeFormat(QLocale::ShortFormat))},
    };
}

InfoRows localeItemRows(const LocaleSources &s)
{
    const QLocale &l = s.locale;
    const QString shortTime = l.timeFormat(QLocale::ShortFormat);
    // Leading hour zeros are read from the short time format alone: "hh" or "HH" gives Yes, so
    // "h:mm" gives No.
    const bool hourZeros = shortTime.contains(QLatin1String("hh")) || shortTime.contains(QLatin1String("HH"));
    // Both grouping rows come from 1234567890, once as currency and once as a plain number;
    // NegativeNumberFormat shows -1.1 as the locale prints it.
    InfoRows rows = {
        {QStringLiteral("CalendarType"), QCalendar().name()},
        {QStringLiteral("CurrencyGrouping"), groupingText(l.toCurrencyString(1234567890.0), l)},
        {QStringLiteral("Number of fractional digits"), QString::number(currencyDigits(l))},
        {QStringLiteral("FirstDayOfWeek"), QLocale::c().dayName(l.firstDayOfWeek())},
        {QStringLiteral("FirstWeekOfYear"), firstWeekText(s.firstWeekMinimumDays)},
        {QStringLiteral("ICurrency"), formatNumberText(currencyFormatNumber(l, false))},
        {QStringLiteral("MeasureSystem"), measurementText(l.measurementSystem())},
        {QStringLiteral("MonthDecimalSeparator"), l.decimalPoint()},
        {QStringLiteral("NegativeSign"), l.negativeSign()},
        {QStringLiteral("NumericGrouping"), groupingText(l.toString(1234567890LL), l)},
        {QStringLiteral("PositiveSign"), l.positiveSign()},
        {QStringLiteral("Thousand"), l.groupSeparator()},
        {QStringLiteral("Time"), separatorIn(shortTime)},
        {QStringLiteral("Time leading zeros"), hourZeros ? QStringLiteral("Yes") : QStringLiteral("No")},
        {QStringLiteral("NegativeNumberFormat"), l.toString(-1.1)},
    };
    // Every value longer than 18 characters is cut to its first 18; shorter values stay unchanged.
    for (InfoRow &row : rows)
        row.value.truncate(18);
    return rows;
}

} // namespace about
