// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FineTime.h"
#include "export/ExportFormat.h"
#include "export/FieldText.h"
#include "export/ScriptTableName.h"

#include <QtTest>

using core::FieldType;
using exporting::ScriptDialect;

// The value rules of the exports: display text, SQL literals, quote doubling, accents and the
// script's table name.
class TestFieldText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fieldAsText_data();
    void fieldAsText();
    void fieldAsSqlValue_data();
    void fieldAsSqlValue();
    void setCVString_data();
    void setCVString();
    void accents_data();
    void accents();
    void tableName_data();
    void tableName();
    void formatNames_data();
    void formatNames();
};

void TestFieldText::initTestCase()
{
    // Script literals must not follow the user's locale: run everything under one that writes
    // "," for the decimal point and dd.MM.yyyy dates.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestFieldText::fieldAsText_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("text");
    using F = FieldType;
    const QVariant null;
    // Qt::UTC fixes the time spec, so the times shown do not move with the machine's zone.
    const QDateTime afternoon(QDate(2021, 3, 5), QTime(14, 30), Qt::UTC);
    const QDateTime midnight(QDate(2020, 12, 31), QTime(0, 0), Qt::UTC);
    // Floats use an upper-case E with no plus sign and no leading zeros in the exponent: 0.00005
    // gives 5E-5 and 1e15 gives 1E15.
    QTest::newRow("float 0.00005") << F::ftFloat << QVariant(0.00005) << "en_GB" << "5E-5";
    QTest::newRow("float 1E15") << F::ftFloat << QVariant(1e15) << "en_GB" << "1E15";
    QTest::newRow("float -1.25E-7") << F::ftFloat << QVariant(-1.25e-7) << "en_GB" << "-1.25E-7";
    // The locale passed with each row, not the default one, supplies the decimal separator here.
    QTest::newRow("float, German separator") << F::ftFloat << QVariant(1234.5678) << "de_DE" << "1234,5678";
    // BCD values arrive as strings, and trailing zeros after the point are dropped, so "12.5000"
    // gives 12,5 under de_DE.
    QTest::newRow("bcd, German separator") << F::ftBCD << QVariant(QStringLiteral("12.5000")) << "de_DE" << "12,5";
    QTest::newRow("integer, no grouping") << F::ftInteger << QVariant(-1234567) << "en_GB" << "-1234567";
    QTest::newRow("boolean") << F::ftBoolean << QVariant(false) << "en_GB" << "False";
    QTest::newRow("date-time with time") << F::ftDateTime << QVariant(afternoon) << "en_GB" << "05/03/2021 14:30:00";
    // A date-time at exactly midnight shows only its date.
    QTest::newRow("date-time at midnight") << F::ftDateTime << QVariant(midnight) << "en_GB" << "31/12/2020";
    QTest::newRow("date, German") << F::ftDate << QVariant(QDate(2021, 3, 5)) << "de_DE" << "05.03.2021";
    // The 250 milliseconds are not shown; time text stops at the seconds.
    QTest::newRow("time keeps seconds") << F::ftTime << QVariant(QTime(9, 5, 7, 250)) << "en_GB" << "09:05:07";
    QTest::newRow("string unchanged") << F::ftWideString << QVariant(QStringLiteral(" a,b*\t")) << "en_GB" << " a,b*\t";
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the exact digits show
    // the value is not passed through floating point.
    QTest::newRow("bigint digits") << F::ftLargeint << QVariant(qint64(9007199254740993LL)) << "en_GB" << "9007199254740993";
    QTest::newRow("exact decimal, German") << F::ftFMTBcd << QVariant(QStringLiteral("1234.56789012")) << "de_DE" << "1234,56789012";
    // Binary is shown as 0x followed by upper-case hex digits.
    QTest::newRow("binary as hex") << F::ftVarBytes << QVariant(QByteArray::fromHex("CAFE")) << "en_GB" << "0xCAFE";
    QTest::newRow("guid") << F::ftGuid << QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")) << "en_GB"
                          << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    // A missing value is empty, never a real-looking 0, False or 30/12/1899.
    for (const F type : {F::ftString, F::ftInteger, F::ftFloat, F::ftBoolean, F::ftDate, F::ftTime,
                         F::ftDateTime, F::ftLargeint, F::ftBlob})
        QTest::newRow(qPrintable("NULL " + core::fieldTypeText(type))) << type << null << "en_GB" << "";
}

void TestFieldText::fieldAsText()
{
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, localeName);
    // The locale is built from its name, such as "de_DE", for each row.
    QTEST(exporting::FieldAsText(type, value, QLocale(localeName)), "text");
}

void TestFieldText::fieldAsSqlValue_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("msSql");
    QTest::addColumn<QString>("ibSql");
    using F = FieldType;
    const QVariant null;
    const auto text = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
    // Every row is checked in both dialects, one expected column per dialect.
    QTest::newRow("string") << F::ftWideString << text("It's") << "'It''s'" << "'It''s'";
    // Quotes are doubled each time a value is quoted, so two quotes in the data become four.
    QTest::newRow("doubled quotes stay doubled") << F::ftString << text("O''Brien") << "'O''''Brien'" << "'O''''Brien'";
    QTest::newRow("Latin-1 text without N") << F::ftWideString << text("José") << "'José'" << "'José'";
    // MS SQL gets the N prefix only when a character falls outside Latin-1; the InterBase literal
    // never has one.
    QTest::newRow("text beyond Latin-1 gets N") << F::ftWideMemo << text("snow ☃") << "N'snow ☃'" << "'snow ☃'";
    QTest::newRow("fixed-length text") << F::ftFixedChar << text("ab  ") << "'ab  '" << "'ab  '";
    QTest::newRow("NULL string") << F::ftString << null << "NULL" << "NULL";
    QTest::newRow("integer") << F::ftInteger << QVariant(-42) << "-42" << "-42";
    QTest::newRow("NULL integer") << F::ftInteger << null << "NULL" << "NULL";
    QTest::newRow("bigint") << F::ftLargeint << QVariant(qint64(-9007199254740993LL)) << "-9007199254740993" << "-9007199254740993";
    QTest::newRow("boolean") << F::ftBoolean << QVariant(true) << "1" << "1";
    QTest::newRow("NULL boolean") << F::ftBoolean << null << "NULL" << "NULL";
    QTest::newRow("float with point") << F::ftFloat << QVariant(1234.5678) << "1234.5678" << "1234.5678";
    // 0.1 + 0.2 is not exactly 0.3 as a double, and all 17 significant digits are written so the
    // script reloads the same double.
    QTest::newRow("float keeps all its digits") << F::ftFloat << QVariant(0.1 + 0.2) << "0.30000000000000004" << "0.30000000000000004";
    QTest::newRow("float, scientific") << F::ftFloat << QVariant(-1.25e-7) << "-1.25E-7" << "-1.25E-7";
    QTest::newRow("huge float") << F::ftFloat << QVariant(1e300) << "1E300" << "1E300";
    QTest::newRow("money, exact") << F::ftBCD << text("922337203685.4775") << "922337203685.4775" << "922337203685.4775";
    QTest::newRow("bcd, zeros dropped") << F::ftBCD << text("-12.5000") << "-12.5" << "-12.5";
    // Trailing zeros are dropped and then the bare point, so "7.0000" becomes 7.
    QTest::newRow("bcd, whole") << F::ftBCD << text("7.0000") << "7" << "7";
    QTest::newRow("exact decimal") << F::ftFMTBcd << text("1234.56789012") << "1234.56789012" << "1234.56789012";
    QTest::newRow("date") << F::ftDate << QVariant(QDate(2021, 3, 5)) << "'2021-03-05'" << "'2021-03-05'";
    QTest::newRow("NULL date") << F::ftDate << null << "NULL" << "NULL";
    QTest::newRow("date-time keeps its time")
        << F::ftDateTime << QVariant(QDateTime(QDate(2021, 3, 5), QTime(14, 30, 5, 120), Qt::UTC))
        << "'2021-03-05T14:30:05.120'" << "'2021-03-05 14:30:05.120'";
    QTest::newRow("time") << F::ftTime << QVariant(QTime(13, 45, 30, 123)) << "'13:45:30.123'" << "'13:45:30.123'";
    // datetime2 and time values with digits below the millisecond keep all seven.
    QTest::newRow("datetime2, one step after midnight")
        << F::ftDateTime << QVariant::fromValue(core::FineTime(QDate(1, 1, 1), 1)) << "'0001-01-01T00:00:00.0000001'"
        << "'0001-01-01 00:00:00.0000001'";
    QTest::newRow("datetime2, milliseconds")
        << F::ftDateTime << QVariant::fromValue(core::FineTime(QDate(2021, 3, 5), 522'051'230'000))
        << "'2021-03-05T14:30:05.123'" << "'2021-03-05 14:30:05.123'";
    // ticksPerDay - 1 is the last tick of the day, written as 23:59:59.9999999.
    QTest::newRow("time(7), last step")
        << F::ftTime << QVariant::fromValue(core::FineTime::timeOfDay(core::FineTime::ticksPerDay - 1))
        << "'23:59:59.9999999'" << "'23:59:59.9999999'";
    // The SQL literal drops the braces, which the display text keeps.
    QTest::newRow("guid without braces") << F::ftGuid << text("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")
                                         << "'6F9619FF-8B86-D011-B42D-00C04FC964FF'"
                                         << "'6F9619FF-8B86-D011-B42D-00C04FC964FF'";
    // MS SQL writes binary as 0x with hex digits and InterBase as X'..'; an empty value gives a
    // bare 0x and X''.
    QTest::newRow("binary") << F::ftBlob << QVariant(QByteArray::fromHex("00CAFE")) << "0x00CAFE" << "X'00CAFE'";
    QTest::newRow("empty binary") << F::ftVarBytes << QVariant(QByteArray("")) << "0x" << "X''";
    // sql_variant and unknown types have no literal and become NULL whatever the value holds.
    QTest::newRow("sql_variant has no literal") << F::ftVariant << text("12") << "NULL" << "NULL";
    QTest::newRow("unknown type has no literal") << F::ftUnknown << QVariant(QByteArray("\x01", 1)) << "NULL" << "NULL";
}

void TestFieldText::fieldAsSqlValue()
{
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QTEST(exporting::FieldAsSQLValue(type, value, ScriptDialect::MSSQL), "msSql");
    QTEST(exporting::FieldAsSQLValue(type, value, ScriptDialect::InterBase), "ibSql");
}

void TestFieldText::setCVString_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("result");
    QTest::newRow("one quote") << "O'Brien" << "O''Brien";
    // Every quote is doubled; a pair already in the value is data, not an escape, so it becomes
    // four.
    QTest::newRow("two quotes in a row are data") << "O''Brien" << "O''''Brien";
    QTest::newRow("three") << "'''" << "''''''";
    QTest::newRow("at both ends") << "'x'" << "''x''";
    QTest::newRow("none") << "plain" << "plain";
    QTest::newRow("empty") << "" << "";
}

void TestFieldText::setCVString()
{
    QFETCH(QString, value);
    QTEST(exporting::SetCVString(value), "result");
}

void TestFieldText::accents_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("result");
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    QTest::newRow("José") << u("'José'") << true << "'Jose'";
    // Only accented A, E and O and the ordinal º are replaced, so ü is left as it is.
    QTest::newRow("ü is not in the table") << u("Müller") << true << u("Müller");
    QTest::newRow("off") << u("José") << false << u("José");
    QTest::newRow("capital A, E, O") << u("ÀÁÂÃÄÅ ÈÉÊË ÒÓÔÕÖ") << true << "AAAAAA EEEE OOOOO";
    QTest::newRow("small a, e, o") << u("àáâãäå èéêë òóôõö") << true << "aaaaaa eeee ooooo";
    QTest::newRow("ordinal") << u("1º") << true << "1o";
    // Latin-1 characters next to the replaced ones are left unchanged.
    QTest::newRow("neighbours untouched") << u("ÆÇÌÑØÙæçìñøù÷") << true << u("ÆÇÌÑØÙæçìñøù÷");
}

void TestFieldText::accents()
{
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    QTEST(exporting::ReplaceAccentedChars(value, enabled), "result");
}

void TestFieldText::tableName_data()
{
    // The prefix picks which function builds the name in tableName().
    QTest::addColumn<QString>("source"); // "sql:..", "base:schema.table" or "user:.."
    QTest::addColumn<QString>("msSql");
    QTest::addColumn<QString>("ibSql");
    // From SQL text the first bracketed name is taken and upper-cased; MS SQL keeps the brackets
    // and InterBase drops them.
    QTest::newRow("first bracketed name") << "sql:SELECT * FROM [Orders] WHERE x = 1" << "[ORDERS]" << "ORDERS";
    QTest::newRow("schema and table from the tree")
        << "sql:SELECT [ID], [Name]\r\nFROM [dbo].[Members]" << "[ID]" << "ID";
    QTest::newRow("schema-qualified name taken whole")
        << "sql:SELECT * FROM [dbo].[Members]" << "[DBO].[MEMBERS]" << "DBO.MEMBERS";
    // Only a to z are upper-cased, so ö and ß stay as they are.
    QTest::newRow("only a-z upper-cased") << "sql:select * from [Größe]" << "[GRößE]" << "GRößE";
    // MS SQL keeps the spaces inside the brackets; the InterBase name loses the outer ones.
    QTest::newRow("spaces inside the brackets kept") << "sql:SELECT * FROM [ Order Lines ]"
                                                     << "[ ORDER LINES ]" << "ORDER LINES";
    // Without a complete bracketed name the result is empty for every dialect.
    QTest::newRow("no bracketed name") << "sql:SELECT * FROM dbo.Members" << "" << "";
    QTest::newRow("unclosed bracket") << "sql:SELECT * FROM [Members" << "" << "";
    QTest::newRow("base table") << "base:dbo.Members" << "[DBO].[MEMBERS]" << "DBO.MEMBERS";
    // For MS SQL a closing bracket inside a name is doubled; for InterBase it is removed.
    QTest::newRow("base table name with a bracket") << "base:sales.a]b" << "[SALES].[A]]B]" << "SALES.AB";
    QTest::newRow("typed name") << "user:sales.Regions" << "[SALES].[REGIONS]" << "SALES.REGIONS";
    QTest::newRow("typed name, bracketed, with a tail")
        << "user:[Orders]; DROP TABLE x" << "[ORDERS]" << "ORDERS";
}

void TestFieldText::tableName()
{
    QFETCH(QString, source);
    const QString kind = source.section(QLatin1Char(':'), 0, 0);
    const QString text = source.section(QLatin1Char(':'), 1);
    const auto name = [&](int code) {
        if (kind == QLatin1String("sql"))
            return exporting::ScriptTableName(text, code);
        if (kind == QLatin1String("user"))
            return exporting::scriptTableNameFromUser(text, code);
        // For "base:" the text before the first dot is the schema and the text after it the table.
        return exporting::scriptTableNameOf(text.section(QLatin1Char('.'), 0, 0),
                                            text.section(QLatin1Char('.'), 1), code);
    };
    QTEST(name(exporting::MSSQLScript), "msSql");
    QTEST(name(exporting::IBSQLScript), "ibSql");
    // Firebird gives the same names as InterBase, so both are checked against the ibSql column.
    QTEST(name(exporting::FBSQLScript), "ibSql");
}

void TestFieldText::formatNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("line") << "line" << 0;
    QTest::newRow("quoted-comma") << "quoted-comma" << 2;
    QTest::newRow("case-insensitive") << "MS-SQL" << 5;
    QTest::newRow("fb-sql") << "fb-sql" << 7;
    QTest::newRow("numeric code") << "4" << 4;
    // Numeric codes of file formats are accepted, while 8 and -1 give -1, the same as an unknown
    // name.
    QTest::newRow("clipboard code is not a file format") << "8" << -1;
    QTest::newRow("negative code") << "-1" << -1;
    QTest::newRow("unknown") << "csv" << -1;
}

void TestFieldText::formatNames()
{
    QFETCH(QString, name);
    QTEST(exporting::formatFromName(name), "code");
}

QTEST_GUILESS_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
