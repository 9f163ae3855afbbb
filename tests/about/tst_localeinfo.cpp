// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/LocaleInfo.h"

#include <QTest>

using namespace about;

class TestLocaleInfo : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
};

// Each case: the locale and the rows it must give (caption, value, caption, value, ...), taken
// from the two row lists together.
void TestLocaleInfo::rows_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<int>("firstWeekDays");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("en_US: accounting negative, groups of three")
        << "en_US" << 1
        << QStringList{"NegativeCurrencyFormat", "0", "ICurrency", "0", "CurrencyDigits", "2",
                       "Number of fractional digits", "2", "CurrencyGrouping", "3;0", "NumericGrouping", "3;0",
                       "DateSeparator", "/", "TimeSeparator", ":", "Time", ":", "ListSeparator", ",",
                       "DecimalSeparator", ".", "ThousandSeparator", ",", "Time leading zeros", "No",
                       "FirstDayOfWeek", "Sunday", "FirstWeekOfYear", "Contains 1 January",
                       "MeasureSystem", "U.S.", "CalendarType", "Gregorian", "NegativeNumberFormat", "-1.1",
                       "AfternoonSymbol", "PM", "CurrencySymbol", "$", "ShortDateFormat", "M/d/yy"};
    QTest::newRow("de_DE: symbol after a blank, comma decimal")
        << "de_DE" << 4
        << QStringList{"NegativeCurrencyFormat", "8", "ICurrency", "3", "ListSeparator", ";",
                       "DecimalSeparator", ",", "MonthDecimalSeparator", ",", "Thousand", ".",
                       "DateSeparator", ".", "Time leading zeros", "Yes", "FirstDayOfWeek", "Monday",
                       "FirstWeekOfYear", "First 4-day week", "MeasureSystem", "Metric",
                       "NegativeNumberFormat", "-1,1"};
    QTest::newRow("nl_NL: symbol before a blank")
        << "nl_NL" << 4 << QStringList{"NegativeCurrencyFormat", "14", "ICurrency", "2", "DateSeparator", "-"};
    QTest::newRow("ja_JP: no currency decimals") << "ja_JP" << 7
        << QStringList{"CurrencyDigits", "0", "Number of fractional digits", "0", "ICurrency", "0",
                       "FirstWeekOfYear", "First full week"};
    QTest::newRow("en_IN: three, then twos")
        << "en_IN" << 0 << QStringList{"NumericGrouping", "3;2;0", "CurrencyGrouping", "3;2;0", "FirstWeekOfYear", ""};
    QTest::newRow("sv_SE: a minus sign that is no hyphen")
        << "sv_SE" << 4 << QStringList{"NegativeCurrencyFormat", "8", "NegativeSign", "\u2212"};
    // Direction marks around the symbol and in the date format are not layout.
    QTest::newRow("ar_EG: right-to-left marks")
        << "ar_EG" << 0 << QStringList{"NegativeCurrencyFormat", "8", "ICurrency", "3", "DateSeparator", "/"};
    QTest::newRow("C: no currency symbol, no layout")
        << "C" << 0 << QStringList{"NegativeCurrencyFormat", "", "ICurrency", "", "CurrencySymbol", ""};
}

void TestLocaleInfo::rows()
{
    QFETCH(QString, localeName);
    QFETCH(int, firstWeekDays);
    QFETCH(QStringList, expected);

    LocaleSources sources;
    sources.locale = QLocale(localeName);
    sources.firstWeekMinimumDays = firstWeekDays;
    const InfoRows rows = localeFormatRows(sources) + localeItemRows(sources);
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2) {
        const std::optional<QString> value = rowValue(rows, expected.at(i));
        QVERIFY2(value, qPrintable("no row " + expected.at(i)));
        QCOMPARE(*value, expected.at(i + 1));
    }
    for (const InfoRow &row : localeItemRows(sources))
        QVERIFY2(row.value.size() <= 18, qPrintable(row.caption + ": " + row.value));
}

QTEST_GUILESS_MAIN(TestLocaleInfo)
#include "tst_localeinfo.moc"
