// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextDecoding.h"

#include <QtTest>

using namespace core;

class TestTextDecoding : public QObject
{
    Q_OBJECT
private slots:
    void windows1252Table_data();
    void windows1252Table();
    void utf8OrWindows1252_data();
    void utf8OrWindows1252();
};

// Every byte decodes to one character: the 0x80..0x9F block to its own letters and signs, the
// five unassigned bytes of that block to the C1 control of the same value, the rest as Latin-1.
void TestTextDecoding::windows1252Table_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");
    const struct
    {
        int byte;
        int character;
    } cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F},
        {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x85, 0x2026}, {0x88, 0x02C6},
        {0x8A, 0x0160}, {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018}, {0x94, 0x201D},
        {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9C, 0x0153},
        {0x9E, 0x017E}, {0x9F, 0x0178},
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
        {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto &c : cases)
        QTest::addRow("0x%02X", c.byte) << c.byte << c.character;
}

void TestTextDecoding::windows1252Table()
{
    QFETCH(int, byte);
    QFETCH(int, character);
    // Decoded among all 256 bytes, so a shifted table or a lost byte shows as well.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWindows1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(byte).unicode(), char16_t(character));
    QCOMPARE(decodeUtf8OrWindows1252(all), text); // not UTF-8 as a whole
}

void TestTextDecoding::utf8OrWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("SELECT 1") << "SELECT 1";
    QTest::newRow("UTF-8") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC") << QString::fromUtf8("Grüße €");
    QTest::newRow("UTF-8, byte-order mark skipped") << QByteArray("\xEF\xBB\xBF\xC3\xA9") << QString::fromUtf8("é");
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("Windows-1252") << QByteArray("\x80 \x93q\x94 \xFC") << QString::fromUtf8("€ “q” ü");
    // One stray byte decides for the whole text, the valid UTF-8 before it included.
    QTest::newRow("valid UTF-8, then a stray byte") << QByteArray("\xC3\xA9\n\xE9") << QString::fromUtf8("Ã©\né");
    QTest::newRow("cut UTF-8 sequence at the end") << QByteArray("a\xE2\x82") << QString::fromUtf8("aâ‚");
}

void TestTextDecoding::utf8OrWindows1252()
{
    QFETCH(QByteArray, bytes);
    QTEST(decodeUtf8OrWindows1252(bytes), "text");
}

QTEST_APPLESS_MAIN(TestTextDecoding)
#include "tst_textdecoding.moc"
