// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FineTime.h"
#include "core/ValueText.h"

#include <QtTest>

using core::valueText;
using core::FieldType;

// Display text of values: the text exports' forms, plus the natural text of the other types.
class TestValueText : public QObject
{
    Q_OBJECT
private slots:
    // generalFloat checks floatText on its own, byType checks valueText for each field type in the
    // C locale, and localeFormats checks the same writers under German and US English.
    void generalFloat_data();
    void generalFloat();
    void byType_data();
    void byType();
    void localeFormats();
};

void TestValueText::generalFloat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2.0 << "2";
    QTest::newRow("0.5") << 0.5 << "0.5";
    QTest::newRow("1234.5678") << 1234.5678 << "1234.5678";
    QTest::newRow("0.0001") << 0.0001 << "0.0001";
    QTest::newRow("0.00005") << 0.00005 << "5E-5";
    QTest::newRow("1E15") << 1e15 << "1E15";
    QTest::newRow("999999999999999") << 999999999999999.0 << "999999999999999";
    QTest::newRow("-1.25E-7") << -1.25e-7 << "-1.25E-7";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative fixed") << -12.5 << "-12.5";
    // As a double, 0.1 + 0.2 is 0.30000000000000004. With at most 15 significant digits it rounds
    // to 0.3.
    QTest::newRow("15 digits, rounded") << 0.1 + 0.2 << "0.3";
    QTest::newRow("1E16 with digits") << 1.5e16 << "1.5E16";
    QTest::newRow("100") << 100.0 << "100";
}

// The C locale keeps the decimal point a dot, so these expected texts do not depend on the
// machine.
void TestValueText::generalFloat()
{
    QFETCH(double, value);
    QTEST(core::floatText(value, QLocale::c()), "text");
}

// A null QVariant reads as its type's zero in text: empty for strings and binaries, 0 for numbers,
// False for booleans, and 1899-12-30 for dates and date-times.
void TestValueText::byType_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("text");
    const QVariant null;
    QTest::newRow("string unchanged") << QVariant(QStringLiteral(" a\tb ")) << FieldType::ftWideString << " a\tb ";
    QTest::newRow("null string") << null << FieldType::ftString << "";
    QTest::newRow("integer") << QVariant(-42) << FieldType::ftInteger << "-42";
    QTest::newRow("null integer") << null << FieldType::ftSmallint << "0";
    QTest::newRow("boolean") << QVariant(true) << FieldType::ftBoolean << "True";
    QTest::newRow("null boolean") << null << FieldType::ftBoolean << "False";
    // Trailing zeros of the fraction are dropped, and the point goes too when nothing is left
    // after it, so 12.3400 reads 12.34 and 100.0000 reads 100.
    QTest::newRow("bcd text") << QVariant(QStringLiteral("12.3400")) << FieldType::ftBCD << "12.34";
    // Fixed-point values with four places keep every digit; up to 15 significant digits they
    // read as the general form always showed them.
    QTest::newRow("bcd money maximum") << QVariant(QStringLiteral("922337203685477.5807")) << FieldType::ftBCD
                                       << "922337203685477.5807";
    QTest::newRow("bcd money minimum") << QVariant(QStringLiteral("-922337203685477.5808")) << FieldType::ftBCD
                                       << "-922337203685477.5808";
    QTest::newRow("bcd all nines") << QVariant(QStringLiteral("999999999999999.9999")) << FieldType::ftBCD
                                   << "999999999999999.9999";
    QTest::newRow("bcd 16 digits, trailing zeros dropped")
        << QVariant(QStringLiteral("123456789012345.6000")) << FieldType::ftBCD << "123456789012345.6";
    QTest::newRow("bcd 15 digits as before") << QVariant(QStringLiteral("99999999999.9999")) << FieldType::ftBCD
                                             << "99999999999.9999";
    QTest::newRow("bcd whole") << QVariant(QStringLiteral("100.0000")) << FieldType::ftBCD << "100";
    QTest::newRow("bcd small") << QVariant(QStringLiteral("0.0001")) << FieldType::ftBCD << "0.0001";
    QTest::newRow("bcd zero") << QVariant(QStringLiteral("0.0000")) << FieldType::ftBCD << "0";
    // With no fraction left, all 19 integer digits are kept rather than turning into an exponent
    // as the general float form does past 15 digits.
    QTest::newRow("bcd 19 digits without places") << QVariant(QStringLiteral("1234567890123456789.0000"))
                                                  << FieldType::ftBCD << "1234567890123456789";
    QTest::newRow("null float") << null << FieldType::ftFloat << "0";
    // The C locale gives year-month-day with a four-digit year. The 120 milliseconds of
    // 13:04:05.120 are not shown.
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << FieldType::ftDate << "2024-02-29";
    QTest::newRow("null date is the zero date") << null << FieldType::ftDate << "1899-12-30";
    QTest::newRow("time") << QVariant(QTime(13, 4, 5, 120)) << FieldType::ftTime << "13:04:05";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC))
                               << FieldType::ftDateTime << "2024-01-02 03:04:05";
    // A date-time whose time is exactly midnight prints as the date alone.
    QTest::newRow("date-time at midnight: no time") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC))
                                                    << FieldType::ftDateTime << "2024-01-02";
    QTest::newRow("null date-time") << null << FieldType::ftDateTime << "1899-12-30";
    // datetime2 and time values: midnight only when all seven fraction digits are zero.
    QTest::newRow("datetime2, one step after midnight")
        << QVariant::fromValue(core::FineTime(QDate(1, 1, 1), 1)) << FieldType::ftDateTime << "0001-01-01 00:00:00";
    QTest::newRow("datetime2 at midnight: no time")
        << QVariant::fromValue(core::FineTime(QDate(9999, 12, 31), 0)) << FieldType::ftDateTime << "9999-12-31";
    // ticksPerDay - 1 is the last tick of the day. The fraction is cut rather than rounded, so it
    // reads 23:59:59 instead of rolling over to the next day.
    QTest::newRow("time(7), last step of the day")
        << QVariant::fromValue(core::FineTime::timeOfDay(core::FineTime::ticksPerDay - 1)) << FieldType::ftTime
        << "23:59:59";
    // A 19-digit large integer prints exactly, digit for digit.
    QTest::newRow("largeint") << QVariant(qint64(-9223372036854775807LL)) << FieldType::ftLargeint
                              << "-9223372036854775807";
    // FMTBcd text keeps all 26 significant digits and its six places as given.
    QTest::newRow("fmtbcd keeps digits") << QVariant(QStringLiteral("12345678901234567890.123456"))
                                         << FieldType::ftFMTBcd << "12345678901234567890.123456";
    // Bytes print as 0x followed by two uppercase hex digits per byte. An unknown type holding
    // bytes prints the same way.
    QTest::newRow("bytes as hex") << QVariant(QByteArray("\x01\xAB", 2)) << FieldType::ftVarBytes << "0x01AB";
    QTest::newRow("null blob") << null << FieldType::ftBlob << "";
    QTest::newRow("unknown type as hex") << QVariant(QByteArray("\x58", 1)) << FieldType::ftUnknown << "0x58";
    QTest::newRow("guid") << QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))
                          << FieldType::ftGuid << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
}

// Every row uses the C locale, so separators and date order stay fixed.
void TestValueText::byType()
{
    QFETCH(QVariant, value);
    QFETCH(FieldType, type);
    QTEST(valueText(value, type, QLocale::c()), "text");
}

// German replaces the decimal point with a comma in floats, BCD and FMTBcd, and adds no group
// separators: 1234.5 reads 1234,5, and the 19 digits of the money maximum stay unbroken.
void TestValueText::localeFormats()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(core::floatText(1234.5, german), QStringLiteral("1234,5"));
    QCOMPARE(core::floatText(-1.25e-7, german), QStringLiteral("-1,25E-7"));
    QCOMPARE(valueText(QStringLiteral("-0.5000"), FieldType::ftBCD, german), QStringLiteral("-0,5"));
    QCOMPARE(valueText(QStringLiteral("922337203685477.5807"), FieldType::ftBCD, german),
             QStringLiteral("922337203685477,5807"));
    QCOMPARE(valueText(QStringLiteral("1.000001"), FieldType::ftFMTBcd, german), QStringLiteral("1,000001"));
    // Four-digit years and no time-zone name, whatever the locale's own short forms say.
    QCOMPARE(valueText(QDate(1899, 12, 30), FieldType::ftDate, german), QStringLiteral("30.12.1899"));
    const QString time = valueText(QTime(13, 4, 5), FieldType::ftTime, german);
    QCOMPARE(time, QStringLiteral("13:04:05"));
    // US English keeps its own order, month first without leading zeros and a 12-hour clock with
    // PM, so 2024-03-01 13:04:05 UTC reads 3/1/2024 1:04:05 PM.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(valueText(QDateTime(QDate(2024, 3, 1), QTime(13, 4, 5), Qt::UTC), FieldType::ftDateTime, us),
             QStringLiteral("3/1/2024 1:04:05 PM"));
}

QTEST_GUILESS_MAIN(TestValueText)
#include "tst_valuetext.moc"
