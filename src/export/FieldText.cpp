// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/FieldText.h"

#include "core/FineTime.h"
#include "core/ServerTypes.h"
#include "core/ValueText.h"

#include <charconv>
#include <cmath>

namespace exporting {

using core::FieldType;

namespace {

bool isNullValue(const QVariant &value)
{
    // An invalid QVariant and a null one both count as no value.
    return !value.isValid() || value.isNull();
}

bool beyondLatin1(const QString &text)
{
    // Checks UTF-16 units, so a character outside the Basic Multilingual Plane counts through its
    // surrogates, which are above 0xFF too.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

QString quoted(const QString &text, ScriptDialect dialect)
{
    // Apostrophes are doubled first, so it's becomes 'it''s'. The N prefix is added only for MS
    // SQL text with a character past U+00FF.
    const QString body = QLatin1Char('\'') + SetCVString(text) + QLatin1Char('\'');
    // Without the N prefix the server converts the text to the database's code page, which
    // turns characters beyond it into "?".
    if (dialect == ScriptDialect::MSSQL && beyondLatin1(text))
        return QLatin1Char('N') + body;
    return body;
}

// Exact decimal digits as the data-access layer keeps them ("12.5000"), without trailing zeros
// after the point, like the general form of a float but without its rounding.
QString exactDecimal(QString digits)
{
    // Trailing zeros are cut only when a point is present. "12.5000" gives "12.5", "3.000" gives
    // "3" and "100" stays. "-0.00" becomes "-0" and then "0", and empty text gives "0".
    digits = digits.trimmed();
    if (digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    if (digits == QLatin1String("-0"))
        digits = QStringLiteral("0");
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString hexBytes(const QByteArray &bytes, ScriptDialect dialect)
{
    // Bytes 0x0A and 0xFF give 0x0AFF for MS SQL and X'0AFF' otherwise.
    const QString hex = QString::fromLatin1(bytes.toHex().toUpper());
    if (dialect == ScriptDialect::MSSQL)
        return QStringLiteral("0x") + hex;
    return QStringLiteral("X'") + hex + QLatin1Char('\'');
}

QString guidText(QString guid)
{
    guid = guid.trimmed();
    // Braces are removed only as a matching pair around the whole text.
    if (guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')))
        guid = guid.mid(1, guid.size() - 2);
    return guid;
}

} // namespace

QString FieldAsText(FieldType type, const QVariant &value, const QLocale &locale)
{
    // A null value gives empty text, not a placeholder. Otherwise the type's text rule and the
    // locale decide the form.
    if (isNullValue(value))
        return QString();
    return core::valueText(value, core::forField(type).text, locale);
}

bool hasSqlLiteral(FieldType type)
{
    return core::forField(type).literal != core::LiteralRule::None;
}

QString FieldAsSQLValue(FieldType type, const QVariant &value, ScriptDialect dialect)
{
    const core::LiteralRule rule = core::forField(type).literal;
    // A type without a literal rule gives NULL for every value, just as a null value does.
    if (isNullValue(value) || rule == core::LiteralRule::None)
        return QStringLiteral("NULL");
    switch (rule) {
    case core::LiteralRule::None: break;
    case core::LiteralRule::Quoted: return quoted(value.toString(), dialect);
    case core::LiteralRule::Guid: return quoted(guidText(value.toString()), dialect);
    case core::LiteralRule::Integer: return QString::number(value.toLongLong());
    case core::LiteralRule::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case core::LiteralRule::Float: return sqlFloatText(value.toDouble());
    case core::LiteralRule::Decimal:
        // A decimal that arrives as text keeps its exact digits. Any other representation goes
        // through double and may round.
        if (value.typeId() == QMetaType::QString)
            return exactDecimal(value.toString());
        return sqlFloatText(value.toDouble());
    case core::LiteralRule::Date:
        return QLatin1Char('\'') + value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    case core::LiteralRule::Time:
    case core::LiteralRule::DateTime: {
        // Milliseconds, or all seven digits of a datetime2 or time value that has finer ones
        // (a datetime column would not read seven).
        const core::FineTime t = core::fineTimeOf(value);
        // Seven digits are used only when the value has ticks below a millisecond. Otherwise three
        // are used, so .120 stays .120 and does not become .1200000.
        const bool fine = t.ticks() % core::FineTime::ticksPerMs != 0;
        QString text = t.time().toString(QStringLiteral("HH:mm:ss.")) + (fine ? t.fraction(7) : t.fraction(3));
        if (rule == core::LiteralRule::DateTime) {
            // MS SQL gets the ISO 8601 'T' between date and time. The InterBase dialect gets a
            // space.
            const QLatin1Char separator(dialect == ScriptDialect::MSSQL ? 'T' : ' ');
            text = t.date().toString(QStringLiteral("yyyy-MM-dd")) + separator + text;
        }
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    case core::LiteralRule::Hex: return hexBytes(value.toByteArray(), dialect);
    }
    return QStringLiteral("NULL");
}

QString SetCVString(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return text;
}

QString ReplaceAccentedChars(const QString &value, bool enabled)
{
    if (!enabled)
        return value;
    QString text = value;
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        // Only these Latin-1 ranges change, plus U+00BA, which becomes 'o'. U+00E9 becomes 'e',
        // while U+00FC and U+00F1 stay as they are.
        if (u == 0x00BA || (u >= 0x00F2 && u <= 0x00F6))
            c = QLatin1Char('o');
        else if (u >= 0x00C0 && u <= 0x00C5)
            c = QLatin1Char('A');
        else if (u >= 0x00C8 && u <= 0x00CB)
            c = QLatin1Char('E');
        else if (u >= 0x00D2 && u <= 0x00D6)
            c = QLatin1Char('O');
        else if (u >= 0x00E0 && u <= 0x00E5)
            c = QLatin1Char('a');
        else if (u >= 0x00E8 && u <= 0x00EB)
            c = QLatin1Char('e');
    }
    return text;
}

QString sqlFloatText(double value)
{
    // Infinity and NaN have no SQL literal and become NULL. Both zeros give "0".
    if (!std::isfinite(value))
        return QStringLiteral("NULL");
    if (value == 0.0)
        return QStringLiteral("0");
    // The shortest scientific form that reads back as the same double: d[.ddd]e[+-]xx.
    char buffer[64];
    // to_chars in scientific format with no precision writes the shortest digits that read back as
    // the same double. For -1234.5, the absolute value gives "1.2345e+03": digits "12345" and
    // exponent 3. The sign goes to generalFloatLayout separately.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    const QString sci = QString::fromLatin1(buffer, result.ptr - buffer);
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(ePos);
    digits.remove(QLatin1Char('.'));
    return core::generalFloatLayout(value < 0, digits, sci.mid(ePos + 1).toInt(),
                                    QStringLiteral("."));
}

} // namespace exporting
