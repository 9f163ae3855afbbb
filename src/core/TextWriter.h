// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FieldType.h"
#include "core/ServerTypes.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <string>
#include <string_view>

namespace core {

// Writes the display texts of values as UTF-8 into one reusable buffer: the one implementation of
// the text rules (core::TextRule) for the grid, the exports and tarnwell-query, whether a value
// comes as a QVariant (value) or as a driver's bytes (number, digits, moment, text, hex; see
// db::writeBlockText). Numbers go through std::to_chars, dates and times of the C locale are
// written from their parts, the locale's pieces looked up once; nothing is allocated per value
// once the buffer has grown. Other locales' dates and times, floats of more than 15 significant
// digits and malformed UTF-16 take the locale helpers of ValueText.h.
class TextWriter
{
public:
    // How malformed UTF-16 (a lone surrogate) is written: as QStringEncoder writes it (U+FFFD, a
    // high surrogate at the end of a value dropped), or as QString::toUtf8 does ("?").
    enum class LoneSurrogate { Replacement, QuestionMark };

    explicit TextWriter(const QLocale &locale, LoneSurrogate lone = LoneSurrogate::Replacement);

    const QLocale &locale() const { return m_locale; }

    std::string &buffer() { return m_out; }
    void put(char c) { m_out.push_back(c); }
    void put(std::string_view text) { m_out.append(text); }
    void put(const QString &text); // as UTF-8

    void integer(long long value);
    void boolean(bool value) { put(value ? std::string_view("True") : std::string_view("False")); }
    void floating(double value);   // floatText
    // text: decimal digits as a driver writes them ("-12.5", ".50", "0012.3400"). fixedPoint: a
    // value with four places (fixedPointText); exactDecimal: all its digits (decimalText).
    void fixedPoint(std::string_view text);
    void exactDecimal(std::string_view text);
    void date(int year, int month, int day);
    // ticks: 100-ns steps within the second (only whether there are some shows).
    void time(int hour, int minute, int second, int ticks);
    void dateTime(int year, int month, int day, int hour, int minute, int second, int ticks);
    // UTF-16 text; escape: tab, CR, LF and backslash as \t, \r, \n and \\.
    void text(const char16_t *text, size_t length, bool escape);
    void hex(const unsigned char *data, size_t length); // 0x and upper-case hex digits

    // A value of a column whose text follows `rule`, as the driver hands it over. number: an
    // integer or bit (Integer, Boolean); digits: a driver's decimal text (FixedPoint,
    // ExactDecimal); moment: a date, time or both (Date, Time, DateTime; the parts the rule does
    // not show are ignored).
    void number(TextRule rule, long long value)
    {
        if (rule == TextRule::Boolean)
            boolean(value != 0);
        else
            integer(value);
    }
    void digits(TextRule rule, std::string_view text)
    {
        if (rule == TextRule::FixedPoint)
            fixedPoint(text);
        else
            exactDecimal(text);
    }
    void moment(TextRule rule, int year, int month, int day, int hour, int minute, int second, int ticks)
    {
        if (rule == TextRule::Date)
            date(year, month, day);
        else if (rule == TextRule::Time)
            time(hour, minute, second, ticks);
        else
            dateTime(year, month, day, hour, minute, second, ticks);
    }
    // The text of a value that is not NULL, unescaped (valueText's text).
    void value(const QVariant &value, TextRule rule);
    void value(const QVariant &value, FieldType type) { this->value(value, forField(type).text); }
    // The text NULL reads as in valueText: the rule's zero ("0", "False", the zero date, "").
    void zero(TextRule rule);

private:
    // A decimal number from its significant digits (no leading or trailing zeros) and the
    // position of the first one (value = 0.digits * 10^position), in floatText's general form.
    void general(bool negative, std::string_view digits, int position);
    void twoDigits(int value);

    QLocale m_locale;
    bool m_c;
    LoneSurrogate m_lone;
    std::string m_point; // the locale's decimal separator, UTF-8
    std::string m_out;
    std::string m_digits; // scratch
    std::string m_ascii;  // scratch
};

} // namespace core
