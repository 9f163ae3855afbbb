// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextLines.h"

#include <QtTest>

class tst_TextLines : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data();
    void splitLines();
};

// LF, CR LF and a lone CR each end exactly one line, so CR LF never leaves an empty line between a
// and b. A break at the very end closes the last line without opening another, which is why a\n\n
// gives a and one blank line.
void tst_TextLines::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty text has no lines") << "" << QStringList();
    QTest::newRow("one line") << "SELECT 1" << QStringList{"SELECT 1"};
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("CR") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("trailing break adds no line") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("blank lines kept") << "a\n\n  \nb" << QStringList{"a", "", "  ", "b"};
    QTest::newRow("final blank line kept") << "a\n\n" << QStringList{"a", ""};
    QTest::newRow("lines unchanged") << "  x  \n\ty" << QStringList{"  x  ", "\ty"};
}

// Lines come back as written, with no trimming, so indentation and trailing spaces survive.
void tst_TextLines::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(core::splitLines(text), lines);
}

QTEST_APPLESS_MAIN(tst_TextLines)
#include "tst_textlines.moc"
