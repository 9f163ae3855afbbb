// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextWriter.h"

#include "core/FineTime.h"
#include "core/ValueText.h"

#include <QDate>
#include <QStringEncoder>
#include <QTime>
#include <charconv>
#include <cmath>

namespace core {

namespace {

// The six ASCII whitespace characters; bytes of 0x80 and above never count as space.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A decimal text split as the data layer normalizes it: sign, whole digits without leading
// zeros ("0" at least), fraction digits as given; no sign on zero.
struct Decimal
{
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

// Trims, takes one optional sign and splits at the first point. Leading zeros of the whole part
// go, keeping one, and an empty whole part becomes "0", so "-0012.30" gives negative, "12", "30",
// and ".5" gives "0", "5". The fraction keeps its trailing zeros for the caller to handle.
Decimal splitDecimal(std::string_view text)
{
    Decimal d;
    text = trimmed(text);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        d.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    d.whole = text.substr(0, point);
    d.fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    while (d.whole.size() > 1 && d.whole.front() == '0')
        d.whole.remove_prefix(1);
    if (d.whole.empty())
        d.whole = "0";
    return d;
}

// True for the empty view as well, so a missing fraction counts as zero.
bool allZeros(std::string_view s)
{
    return s.find_first_not_of('0') == std::string_view::npos;
}

} // namespace

// m_c selects the hand-written ISO dates and times. The decimal separator is converted to UTF-8
// once here, so writing a number needs no QString.
TextWriter::TextWriter(const QLocale &locale, LoneSurrogate lone)
    : m_locale(locale), m_c(locale.language() == QLocale::C), m_lone(lone),
      m_point(locale.decimalPoint().toStdString())
{
}

void TextWriter::put(const QString &text)
{
    // Goes through a temporary QByteArray. The per-value paths write chars and views instead and
    // use this only for the locale fallbacks.
    const QByteArray utf8 = text.toUtf8();
    m_out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
}

void TextWriter::integer(long long value)
{
    // 24 bytes hold the longest long long: 19 digits and a sign.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    m_out.append(buf, static_cast<size_t>(end - buf));
}

// Mirrors generalFloatLayout, with e already the count of places before the point. Digits "15" at
// 1 give "1.5", at 4 give "1500" (padded with zeros), at -1 give "0.015", and at 16 give "1.5E15",
// because the exponent printed is e - 1.
void TextWriter::general(bool negative, std::string_view digits, int e)
{
    if (negative)
        put('-');
    // The range -3..15 matches generalFloatLayout, so 0.0001 (e = -3) stays plain while 0.00001 (e
    // = -4) becomes "1E-5".
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            put('0');
            put(m_point);
            m_out.append(static_cast<size_t>(-e), '0');
            put(digits);
            return;
        }
        const auto whole = static_cast<size_t>(e);
        put(digits.substr(0, whole));
        if (digits.size() < whole)
            m_out.append(whole - digits.size(), '0');
        if (digits.size() > whole) {
            put(m_point);
            put(digits.substr(whole));
        }
        return;
    }
    // Needs at least one digit; both callers in this file pass one.
    put(digits.front());
    if (digits.size() > 1) {
        put(m_point);
        put(digits.substr(1));
    }
    put('E');
    integer(e - 1);
}

void TextWriter::floating(double value)
{
    // Zero, NaN and infinity go to floatText, which writes "0" or Qt's texts for them, so to_chars
    // below only sees finite non-zero values.
    if (std::isnan(value) || std::isinf(value) || value == 0.0) {
        put(floatText(value, m_locale));
        return;
    }
    // The shortest digits that read back as the value: when they are at most 15, they are also
    // the value rounded to 15 digits, which is what the general form shows.
    char buf[40];
    // Without a precision, to_chars gives the shortest digits that read back exactly: 1234.5 comes
    // out as "1.2345e+03".
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific).ptr;
    const std::string_view sci(buf, static_cast<size_t>(end - buf)); // d[.ddd]e[+-]xx
    const size_t ePos = sci.find('e');
    m_digits.clear();
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            m_digits.push_back(c);
    while (m_digits.size() > 1 && m_digits.back() == '0')
        m_digits.pop_back();
    // More than 15 digits need rounding to 15, which floatText does. For example 0.1 + 0.2 gives
    // "3.0000000000000004e-01", 17 digits, and is written "0.3".
    if (m_digits.size() > 15) {
        put(floatText(value, m_locale));
        return;
    }
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    // exponent is the power of the first digit, so general gets exponent + 1. For 1234.5 the
    // exponent 3 becomes 4, and the text is "1234.5".
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    general(value < 0, m_digits, exponent + 1);
}

void TextWriter::fixedPoint(std::string_view text)
{
    // For "0012.3400" this gives whole "12" and fraction "3400", which is cut and trimmed to "34"
    // below.
    Decimal d = splitDecimal(text);
    // Four places: more are cut, fewer filled with zeros.
    std::string_view fraction = d.fraction.substr(0, 4);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // A value that is zero once cut loses its sign. "-0.00001" keeps the fraction "0000", which
    // trims to nothing, and is written "0".
    const bool zero = allZeros(d.whole) && fraction.empty();
    const bool negative = d.negative && !zero;
    // Significant digits: up to 15 the general form, as every other number; else every digit.
    const bool wholeZero = d.whole == "0";
    // Leading fraction zeros matter only when the whole part is 0. For ".0050" there are two, so
    // the digits are "5" at position -2, written "0.005".
    size_t leadingFractionZeros = 0;
    if (wholeZero)
        while (leadingFractionZeros < fraction.size() && fraction[leadingFractionZeros] == '0')
            ++leadingFractionZeros;
    const size_t significant = (wholeZero ? 0 : d.whole.size()) + fraction.size() - leadingFractionZeros;
    if (significant <= 15) {
        if (zero) {
            put('0');
            return;
        }
        m_digits.clear();
        if (!wholeZero)
            m_digits.append(d.whole);
        m_digits.append(fraction.substr(leadingFractionZeros));
        // A whole number such as "1200" leaves "12" at position 4, and general pads the zeros
        // back.
        while (m_digits.size() > 1 && m_digits.back() == '0')
            m_digits.pop_back();
        const int position = wholeZero ? -static_cast<int>(leadingFractionZeros) : static_cast<int>(d.whole.size());
        general(negative, m_digits, position);
        return;
    }
    // Beyond 15 significant digits, every digit is written as it stands, so "922337203685477.5807"
    // keeps all 19.
    if (negative)
        put('-');
    put(d.whole);
    if (!fraction.empty()) {
        put(m_point);
        put(fraction);
    }
}

// Unlike fixedPoint, this keeps every fraction digit, trailing zeros included. "-0012.3400" is
// written "-12.3400", while "-0.000" loses its sign.
void TextWriter::exactDecimal(std::string_view text)
{
    const Decimal d = splitDecimal(text);
    if (d.negative && !(allZeros(d.whole) && allZeros(d.fraction)))
        put('-');
    put(d.whole);
    if (!d.fraction.empty()) {
        put(m_point);
        put(d.fraction);
    }
}

// Writes only the last two decimal digits, so value is expected in 0..99. The year 2024 goes in as
// 20 and 24.
void TextWriter::twoDigits(int value)
{
    put(static_cast<char>('0' + value / 10 % 10));
    put(static_cast<char>('0' + value % 10));
}

void TextWriter::date(int year, int month, int day)
{
    // Other locales and years outside 0..9999 go through dateText. In the C locale the four-digit
    // year is written as two pairs, so year 5 becomes "0005".
    if (!m_c || year < 0 || year > 9999) {
        put(dateText(QDate(year, month, day), m_locale));
        return;
    }
    twoDigits(year / 100);
    twoDigits(year % 100);
    put('-');
    twoDigits(month);
    put('-');
    twoDigits(day);
}

void TextWriter::time(int hour, int minute, int second, int ticks)
{
    if (!m_c) {
        // Only this path shows the sub-second part, as milliseconds; the C form stops at seconds.
        put(timeText(QTime(hour, minute, second, static_cast<int>(ticks / FineTime::ticksPerMs)), m_locale));
        return;
    }
    twoDigits(hour);
    put(':');
    twoDigits(minute);
    put(':');
    twoDigits(second);
}

void TextWriter::dateTime(int year, int month, int day, int hour, int minute, int second, int ticks)
{
    date(year, month, day);
    // Exactly midnight shows the date alone, as dateTimeText does. Any tick keeps the time, even
    // though the C form then prints "00:00:00".
    if (hour || minute || second || ticks) {
        put(' ');
        time(hour, minute, second, ticks);
    }
}

void TextWriter::text(const char16_t *text, size_t length, bool escape)
{
    // Kept so that a lone surrogate found midway can discard what was already written for this
    // value.
    const size_t start = m_out.size();
    for (size_t i = 0; i < length; ++i) {
        const char16_t u = text[i];
        // Hand-encoded UTF-8: one byte below 0x80, two below 0x800, and three for the rest of the
        // BMP outside the surrogate range.
        if (u < 0x80) {
            if (escape && (u == '\t' || u == '\r' || u == '\n' || u == '\\')) {
                put('\\');
                put(u == '\t' ? 't' : u == '\r' ? 'r' : u == '\n' ? 'n' : '\\');
            } else {
                put(static_cast<char>(u));
            }
        } else if (u < 0x800) {
            put(static_cast<char>(0xC0 | (u >> 6)));
            put(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u < 0xD800 || u > 0xDFFF) {
            put(static_cast<char>(0xE0 | (u >> 12)));
            put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
            put(static_cast<char>(0xF0 | (c >> 18)));
            put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // A lone surrogate: the whole value as Qt writes it.
            m_out.resize(start);
            // Qt re-encodes the whole value, not just the rest, so the lone surrogate's bytes
            // follow m_lone.
            QString value = QString::fromUtf16(text, static_cast<qsizetype>(length));
            if (escape) {
                // Backslashes are doubled first, so the backslashes added for tab, CR and LF stay
                // single.
                value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
                value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
                value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
                value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            }
            QByteArray bytes;
            if (m_lone == LoneSurrogate::QuestionMark) {
                bytes = value.toUtf8();
            } else {
                QStringEncoder encoder(QStringEncoder::Utf8);
                bytes = encoder(value);
            }
            m_out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
            return;
        }
    }
}

void TextWriter::hex(const unsigned char *data, size_t length)
{
    // An empty value writes "0x" alone. Each byte is written high nibble first.
    static constexpr char digits[] = "0123456789ABCDEF";
    put(std::string_view("0x"));
    for (size_t i = 0; i < length; ++i) {
        put(digits[data[i] >> 4]);
        put(digits[data[i] & 0xF]);
    }
}

// Matches valueText's NULL texts. Text, ExactDecimal and Binary write nothing at all.
void TextWriter::zero(TextRule rule)
{
    switch (rule) {
    case TextRule::Integer:
    case TextRule::Float:
    case TextRule::FixedPoint: put('0'); return;
    case TextRule::Boolean: boolean(false); return;
    case TextRule::Date:
    case TextRule::DateTime: {
        // Both rules go through moment with a zero time, so DateTime shows the zero date alone, as
        // dateTime leaves out midnight.
        const QDate zeroDate = zeroDateTime().date();
        moment(rule, zeroDate.year(), zeroDate.month(), zeroDate.day(), 0, 0, 0, 0);
        return;
    }
    case TextRule::Time: time(0, 0, 0, 0); return;
    case TextRule::Text:
    case TextRule::ExactDecimal:
    case TextRule::Binary: return;
    }
}

void TextWriter::value(const QVariant &value, TextRule rule)
{
    // Text values go through text unescaped. A QString held in the variant is read in place
    // instead of being copied out by toString.
    const auto asText = [&](const QString &s) {
        text(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()), false);
    };
    const bool isString = value.typeId() == QMetaType::QString;
    switch (rule) {
    case TextRule::Text:
        if (isString)
            asText(*static_cast<const QString *>(value.constData()));
        else
            asText(value.toString());
        return;
    case TextRule::Integer:
    case TextRule::Boolean: number(rule, rule == TextRule::Boolean ? value.toBool() : value.toLongLong()); return;
    case TextRule::Float: floating(value.toDouble()); return;
    case TextRule::FixedPoint: {
        if (!isString) {
            floating(value.toDouble());
            return;
        }
        // The data set's four-place digits, narrowed into scratch space, read as a driver's
        // text; anything else (more places, other characters) takes fixedPointText.
        const QString &digits = *static_cast<const QString *>(value.constData());
        m_ascii.clear();
        for (const QChar c : digits) {
            const char16_t u = c.unicode();
            // Copies the leading run of digits and points, plus a minus only in first position; a
            // plus sign, a space or a comma stops it.
            if (!((u >= '0' && u <= '9') || u == '.' || (u == '-' && m_ascii.empty())))
                break;
            m_ascii.push_back(static_cast<char>(u));
        }
        const size_t point = m_ascii.find('.');
        // The fast path needs every character copied, at most one point and at most four places.
        // With no point, npos + 1 wraps to 0 and the second find finds nothing. Texts such as
        // "12.34567" or " 1.5" go to fixedPointText.
        if (m_ascii.size() == static_cast<size_t>(digits.size()) && m_ascii.find('.', point + 1) == std::string::npos
            && (point == std::string::npos || m_ascii.size() - point - 1 <= 4))
            fixedPoint(m_ascii);
        else
            put(fixedPointText(digits, m_locale));
        return;
    }
    case TextRule::ExactDecimal: put(decimalText(value.toString(), m_locale)); return;
    case TextRule::Date: {
        const QDate d = value.toDate();
        if (d.isValid())
            date(d.year(), d.month(), d.day());
        else
            put(dateText(d, m_locale));
        return;
    }
    case TextRule::Time:
    case TextRule::DateTime: {
        const bool timeOfDay = rule == TextRule::Time;
        const FineTime t = fineTimeOf(value);
        // Falls back to Qt's text when the value has no valid fine time or its kind does not match
        // the rule: a Time rule with a dated value, or a DateTime rule without a date.
        if (!t.isValid() || timeOfDay == t.hasDate()) {
            put(timeOfDay ? timeText(value.toTime(), m_locale) : dateTimeText(value.toDateTime(), m_locale));
            return;
        }
        const QTime hms = t.time();
        const QDate d = t.date();
        moment(rule, d.year(), d.month(), d.day(), hms.hour(), hms.minute(), hms.second(),
               static_cast<int>(t.ticks() % FineTime::ticksPerSecond));
        return;
    }
    case TextRule::Binary: {
        const QByteArray bytes = value.toByteArray(); // shares the data of a QByteArray value
        hex(reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<size_t>(bytes.size()));
        return;
    }
    }
}

} // namespace core
