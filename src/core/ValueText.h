// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FieldType.h"
#include "core/ServerTypes.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

// Display text of field values: what the grid shows, the text exports write and the command-line
// tool prints. Dates, times and numbers follow the given locale. The rules are core::TextWriter's;
// this file holds the locale's pieces it uses and the QString form of its texts.
namespace core {

// Short date / long time format of a locale, both free of time-zone names and with four-digit
// years (a two-digit year in written data is a loss). The C locale uses ISO 8601 forms
// (yyyy-MM-dd, HH:mm:ss), which is what scripts want.
QString shortDateFormat(const QLocale &locale);
QString longTimeFormat(const QLocale &locale);

// General form of a float: at most 15 significant digits, trailing zeros dropped, fixed form
// when the leading digit's position E is in -3..15, else "dE[-]x" (2, 0.5, 5E-5, 1E15).
QString floatText(double value, const QLocale &locale);
// The general form shared by every float text: `digits` are the significant digits without point
// or sign, the first standing at 10^exponent (1.5 is "15" at 0). Plain from 10^-4 up to 15
// integer places, else d.dddE+x.
QString generalFloatLayout(bool negative, const QString &digits, int exponent, const QString &point);
QString dateText(const QDate &date, const QLocale &locale);
QString timeText(const QTime &time, const QLocale &locale);
// Short date, and the long time after one space unless the time is exactly midnight.
QString dateTimeText(const QDateTime &dateTime, const QLocale &locale);
// Exact decimal digits with the locale's decimal separator: "-12.3400" -> "-12,3400".
QString decimalText(const QString &digits, const QLocale &locale);
// A fixed-point value with four places ("922337203685477.5807"), never rounded: the general form
// when it has at most 15 significant digits (as every float), else all its digits with the
// trailing zeros of the fraction dropped.
QString fixedPointText(const QString &digits, const QLocale &locale);

// Text of a value whose column's text follows `rule` (core::TextWriter's text as a QString). NULL
// (an invalid or null QVariant) reads as the rule's zero: "" for text, "0" for numbers, "False",
// and the zero date-time 30 December 1899 for dates; empty for exact decimals and binary values.
// The exports write NULL as empty text themselves.
QString valueText(const QVariant &value, TextRule rule, const QLocale &locale);
// The same for a value of a field of the given type (the rule of core::forField).
QString valueText(const QVariant &value, core::FieldType type, const QLocale &locale);

// The zero date-time that NULL dates read as: 30 December 1899, midnight.
QDateTime zeroDateTime();

} // namespace core
