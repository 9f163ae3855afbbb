// SPDX-License-Identifier: GPL-3.0-or-later
// How the SQL entry tells the parts of T-SQL apart: the line tokenizer over a table of lines (the
// editor's lexer over whole texts is tests/editor/tst_sqllexer.cpp).
#include "core/SqlTokens.h"

#include <QtTest>

using query::SqlLineState;
using query::SqlTokenKind;

// Registers SqlLineState so it can be a column type in tokens_data.
Q_DECLARE_METATYPE(SqlLineState)

class tst_SqlTokens : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();

private:
    // Tokens as "K:SELECT": the kind's letter and the text it covers.
    static QStringList describe(const QString &line, const QList<query::SqlToken> &tokens);
};

// Each token's text is cut from the line by its start and length, so a wrong offset shows up as
// wrong text in the comparison. A kind that no case matches keeps the letter "?".
QStringList tst_SqlTokens::describe(const QString &line, const QList<query::SqlToken> &tokens)
{
    QStringList out;
    for (const query::SqlToken &t : tokens) {
        const char *letter = "?";
        switch (t.kind) {
        case SqlTokenKind::Keyword: letter = "K"; break;
        case SqlTokenKind::String: letter = "S"; break;
        case SqlTokenKind::Number: letter = "#"; break;
        case SqlTokenKind::Comment: letter = "C"; break;
        case SqlTokenKind::Name: letter = "N"; break;
        case SqlTokenKind::GoLine: letter = "G"; break;
        }
        out << QLatin1String(letter) + QLatin1Char(':') + line.mid(t.start, t.length);
    }
    return out;
}

void tst_SqlTokens::tokens_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<SqlLineState>("start");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<SqlLineState>("end");

    const SqlLineState plain;
    // Builds a state with one construct left open. The depth defaults to 0, which suits the string
    // and bracket-name states.
    const auto open = [](SqlLineState::Open what, int depth = 0) {
        SqlLineState s;
        s.open = what;
        s.commentDepth = depth;
        return s;
    };

    // Words that merely contain a keyword, the word after a dot and the word after @ are not
    // keywords; only bare select, from and Where are.
    QTest::newRow("keywords in any case, other words plain")
        << "select Name, x.selected from dbo.T Where x = @from" << plain
        << QStringList{"K:select", "K:from", "K:Where"} << plain;
    // Text inside quotes is never a keyword ('FROM'), and '' is an empty string token rather than
    // nothing.
    QTest::newRow("strings with doubled quotes and N prefix")
        << "SELECT 'it''s', N'Zoë', 'FROM' + ''" << plain
        << QStringList{"K:SELECT", "S:'it''s'", "S:N'Zoë'", "S:'FROM'", "S:''"} << plain;
    // Digits joined to letters or to # give no Number token, so t1, 1abc and #t2 produce nothing.
    QTest::newRow("numbers, not digits inside names")
        << "1 1.5 .5 1e-3 2E+10 0x1F t1 1abc #t2" << plain
        << QStringList{"#:1", "#:1.5", "#:.5", "#:1e-3", "#:2E+10", "#:0x1F"} << plain;
    QTest::newRow("line comment swallows quotes and comment starts")
        << "SELECT 1 -- it's /* not open" << plain << QStringList{"K:SELECT", "#:1", "C:-- it's /* not open"}
        << plain;
    QTest::newRow("nested block comment closed on its line")
        << "/* a /* b */ still */ SELECT" << plain << QStringList{"C:/* a /* b */ still */", "K:SELECT"}
        << plain;
    QTest::newRow("nested block comment left open")
        << "UPDATE /* a /* b */" << plain << QStringList{"K:UPDATE", "C:/* a /* b */"}
        << open(SqlLineState::InComment, 1);
    QTest::newRow("comment opened two deep closes one level per */")
        << "x */ y */ SELECT 2" << open(SqlLineState::InComment, 2)
        << QStringList{"C:x */ y */", "K:SELECT", "#:2"} << plain;
    QTest::newRow("comment line inside an open comment")
        << "-- SELECT */" << open(SqlLineState::InComment, 2) << QStringList{"C:-- SELECT */"}
        << open(SqlLineState::InComment, 1);
    // ]] inside brackets and "" inside double quotes are escapes, not the end of the name.
    QTest::newRow("bracketed and double-quoted names with escapes")
        << "SELECT [select], [a]]b], \"from\", \"a\"\"b\"" << plain
        << QStringList{"K:SELECT", "N:[select]", "N:[a]]b]", "N:\"from\"", "N:\"a\"\"b\""} << plain;
    // An unclosed string runs to the end of the line and leaves InString for the next line.
    QTest::newRow("string left open") << "SELECT 'abc" << plain << QStringList{"K:SELECT", "S:'abc"}
                                      << open(SqlLineState::InString);
    QTest::newRow("string closed on the next line")
        << "de''f' AS x" << open(SqlLineState::InString) << QStringList{"S:de''f'", "K:AS"} << plain;
    QTest::newRow("bracket name over a line break")
        << "Name] FROM" << open(SqlLineState::InBracketName) << QStringList{"N:Name]", "K:FROM"} << plain;
    // The GoLine token covers the whole line, including the blanks around GO.
    QTest::newRow("GO line between blanks") << "  go\t" << plain << QStringList{"G:  go\t"} << plain;
    // The runner splits there even inside a comment, so the next batch starts afresh.
    QTest::newRow("GO line ends an open comment")
        << "GO" << open(SqlLineState::InComment, 3) << QStringList{"G:GO"} << plain;
    // With a count after it, GO gives no token of its own; only the 5 is tokenized.
    QTest::newRow("GO with a count is no separator") << "GO 5" << plain << QStringList{"#:5"} << plain;
    // An empty line yields no tokens and hands its start state on unchanged.
    QTest::newRow("empty line keeps the open state")
        << "" << open(SqlLineState::InString) << QStringList{} << open(SqlLineState::InString);
}

void tst_SqlTokens::tokens()
{
    QFETCH(QString, line);
    QFETCH(SqlLineState, start);
    QFETCH(QStringList, expected);
    QFETCH(SqlLineState, end);
    SqlLineState actualEnd;
    // No row in tokens_data expects InBracketName at the end, so a tokenizer that left this value
    // in place would fail every row.
    actualEnd.open = SqlLineState::InBracketName; // must be overwritten
    QCOMPARE(describe(line, query::tokenizeSqlLine(line, start, &actualEnd)), expected);
    // The open states are compared as ints.
    QCOMPARE(int(actualEnd.open), int(end.open));
    QCOMPARE(actualEnd.commentDepth, end.commentDepth);
    // The lexer's line state keeps it whole.
    QVERIFY(SqlLineState::fromInt(actualEnd.toInt()) == end);
}

QTEST_MAIN(tst_SqlTokens)
#include "tst_sqltokens.moc"
