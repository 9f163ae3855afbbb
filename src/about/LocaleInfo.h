// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/InfoRow.h"

#include <QLocale>

namespace about {

// What the "Locale" page is made of.
struct LocaleSources
{
    QLocale locale = QLocale::c();
    int firstWeekMinimumDays = 0; // days of the new year in week 1 (C library); 0 when unknown

    static LocaleSources live();
};

// The format settings: "AfternoonSymbol" to "TimeSeparator".
InfoRows localeFormatRows(const LocaleSources &sources);
// The locale items, "CalendarType" to "Time leading zeros", then "NegativeNumberFormat"; each
// value is cut to at most 18 characters.
InfoRows localeItemRows(const LocaleSources &sources);

// The number of the currency layout for 1 or -1 (positive: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $";
// negative: 0 "($1)", 1 "-$1" ... 15 "(1 $)"), as other desktop systems number them; -1 when
// the locale's layout is none of them.
int currencyFormatNumber(const QLocale &locale, bool negative);
// Digit grouping as "3;0" (groups of three), "3;2;0" (three, then twos) or "0" (none).
QString groupingText(const QString &formattedNumber, const QLocale &locale);
// Decimals of the locale's currency amounts.
int currencyDigits(const QLocale &locale);

} // namespace about
