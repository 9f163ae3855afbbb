// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The T-SQL tokenizer: below the data-access layer, which reads statements with it too. Its
// names stay in the query namespace it started in.
namespace query {

// Trims the characters of code 32 and below (not Unicode white space) from both ends.
QString trimControl(const QString &text);

// A batch separator: the line trimmed (code 32 and below) and upper-cased is exactly "GO".
bool isGoLine(const QString &line);

// What a stretch of SQL text is, for drawing it.
enum class SqlTokenKind {
    Keyword,
    String,  // 'text', N'text', with '' inside
    Number,  // 12, 1.5, .5, 1e-3, 0x1F
    Comment, // -- to the end of the line, /* */ nested
    Name,    // [bracketed] or "double-quoted"
    GoLine   // a whole batch-separator line
};

struct SqlToken
{
    int start = 0;
    int length = 0;
    SqlTokenKind kind = SqlTokenKind::Keyword;

    bool operator==(const SqlToken &other) const
    {
        return start == other.start && length == other.length && kind == other.kind;
    }
};

// Where a line starts or ends: in plain text, inside a string or a quoted name that goes on to the
// next line, or inside block comments nested this deep.
struct SqlLineState
{
    enum Open { Plain, InString, InQuotedName, InBracketName, InComment };
    Open open = Plain;
    int commentDepth = 0; // InComment only

    bool operator==(const SqlLineState &other) const
    {
        return open == other.open && commentDepth == other.commentDepth;
    }
    // One integer, for QSyntaxHighlighter's block state (-1 there means Plain).
    int toInt() const;
    static SqlLineState fromInt(int value);
};

// Splits one line of T-SQL into the stretches that are drawn apart; plain words, operators and
// blanks are left out. A line that the runner takes as a batch separator ("GO" alone) is one
// GoLine token and ends every open string or comment, as the batch does.
QList<SqlToken> tokenizeSqlLine(const QString &line, SqlLineState start, SqlLineState *end = nullptr);

bool isSqlKeyword(const QString &word);
// The words isSqlKeyword knows, upper case, in no particular order.
QStringList sqlKeywords();

// The pieces statements are read from, outside strings, comments and quoted names: words,
// quoted names, numbers and the punctuation that shapes a statement. Comments and GO lines are
// left out; strings, variables (@x), temporary tables (#t) and other characters are Other.
struct SqlItem
{
    enum Kind { Word, Name, Number, Open, Close, Semicolon, Dot, Comma, Star, Other };
    Kind kind = Other;
    QString text; // Word: as written; Name: the name without its quotes; Other: "@x", "#t" or ""
    bool isWord(const char *upper) const; // a Word reading so, in any case
};
// A quoted name that runs on to the next line is Other on both lines.
QList<SqlItem> sqlItems(const QString &text);

// Whether the text holds more than one statement. T-SQL needs no semicolons, so besides a
// semicolon with more text after it, a word that begins a statement (INSERT, DELETE, EXEC, a
// second SELECT...) outside parentheses after the first statement's start counts; a SELECT after
// UNION, EXCEPT or INTERSECT belongs to the first. Strings, comments, quoted names and GO lines
// are looked through, so a word inside them never counts.
bool holdsSeveralStatements(const QString &text);

} // namespace query
