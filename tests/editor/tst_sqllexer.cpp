// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL entry's lexer in the editor itself: strings and nested comments carried from line to
// line, GO lines closing what was open, a change restyling the lines after it, text left as typed.
#include "editor/SqlEditor.h"
#include "editor/SqlLexer.h"

#include <QtTest>

using editor::SqlLexer;
using query::SqlTokenKind;

class tst_SqlLexer : public QObject
{
    Q_OBJECT
private slots:
    void stylesCarryAcrossLines();
    void multiByteTextKeepsItsStyles();
};

namespace {

// The style drawn at a line's character (UTF-16 column), once the editor has styled all of it.
int styleAt(editor::SqlEditor &entry, int line, int column)
{
    entry.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    const long lineStart = entry.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long position =
        entry.SendScintilla(QsciScintilla::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(lineStart), long(column));
    return int(entry.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

constexpr int plain = SqlLexer::Plain;
int kind(SqlTokenKind k)
{
    return SqlLexer::styleOf(k);
}

} // namespace

void tst_SqlLexer::stylesCarryAcrossLines()
{
    const QString text = QStringLiteral("SELECT 'a\n/* b /* c */ SELECT\nd */ 1\nGO\ne */ [x");
    editor::SqlEditor entry;
    entry.setText(text);
    QCOMPARE(entry.text(), text);

    QCOMPARE(styleAt(entry, 0, 0), kind(SqlTokenKind::Keyword));
    QCOMPARE(styleAt(entry, 0, 7), kind(SqlTokenKind::String));
    QCOMPARE(styleAt(entry, 1, 0), kind(SqlTokenKind::String)); // the string goes on: "/* b" is in it
    QCOMPARE(styleAt(entry, 1, 17), kind(SqlTokenKind::String)); // "SELECT" inside the open string
    QCOMPARE(styleAt(entry, 2, 0), kind(SqlTokenKind::String));
    QCOMPARE(styleAt(entry, 3, 0), kind(SqlTokenKind::GoLine));
    QCOMPARE(styleAt(entry, 3, 2), kind(SqlTokenKind::GoLine)); // its line end: the band fills the line
    QCOMPARE(styleAt(entry, 4, 0), plain); // the GO line closed what was open
    QCOMPARE(styleAt(entry, 4, 5), kind(SqlTokenKind::Name));

    // Closing the string on the first line turns the second into a nested comment that the
    // third line closes.
    entry.setCursorPosition(0, 9);
    entry.setFocus();
    QTest::keyClick(&entry, Qt::Key_Apostrophe, Qt::NoModifier);
    QCOMPARE(entry.text(0), QStringLiteral("SELECT 'a'\n"));
    QCOMPARE(styleAt(entry, 1, 0), kind(SqlTokenKind::Comment));
    QCOMPARE(styleAt(entry, 1, 17), kind(SqlTokenKind::Comment));
    QCOMPARE(styleAt(entry, 2, 0), kind(SqlTokenKind::Comment));
    QCOMPARE(styleAt(entry, 2, 5), kind(SqlTokenKind::Number));
}

void tst_SqlLexer::multiByteTextKeepsItsStyles()
{
    // Two-byte and four-byte characters before a token: the styles still fall on its characters.
    editor::SqlEditor entry;
    entry.setText(QStringLiteral("SELECT N'Grüße 😀' AS [Straße], 42"));
    const QString line = entry.text(0);
    QCOMPARE(styleAt(entry, 0, int(line.indexOf(QLatin1Char('N')))), kind(SqlTokenKind::String));
    QCOMPARE(styleAt(entry, 0, int(line.indexOf(QStringLiteral("AS")))), kind(SqlTokenKind::Keyword));
    QCOMPARE(styleAt(entry, 0, int(line.indexOf(QLatin1Char('[')))), kind(SqlTokenKind::Name));
    QCOMPARE(styleAt(entry, 0, int(line.indexOf(QStringLiteral("42")))), kind(SqlTokenKind::Number));
    QCOMPARE(styleAt(entry, 0, int(line.indexOf(QLatin1Char(','))) ), plain);
}

QTEST_MAIN(tst_SqlLexer)
#include "tst_sqllexer.moc"
