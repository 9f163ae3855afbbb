// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SqlTokens.h"

#include <QSet>

#include <initializer_list>

namespace query {

// Anything of code 32 or below counts as blank here, tabs and other control characters included,
// while Unicode spaces above that, such as U+00A0, stay; an all-blank text gives an empty string.
QString trimControl(const QString &text)
{
    int start = 0;
    int end = text.size();
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

bool isGoLine(const QString &line)
{
    // ASCII letters only: no other letter may turn into a G or an O.
    const QString t = trimControl(line);
    // Exactly two characters after trimming, so "GO;" and "GO 2" are no separators, while "go" and
    // "Go" are.
    return t.size() == 2 && (t.at(0) == QLatin1Char('G') || t.at(0) == QLatin1Char('g'))
           && (t.at(1) == QLatin1Char('O') || t.at(1) == QLatin1Char('o'));
}

int SqlLineState::toInt() const
{
    // Plain to InComment keep their enum values, and each comment depth past one adds one: depth 1
    // gives InComment, depth 3 gives InComment + 2.
    return open == InComment ? InComment + commentDepth - 1 : int(open);
}

SqlLineState SqlLineState::fromInt(int value)
{
    SqlLineState state;
    // Zero and the -1 that QSyntaxHighlighter gives a fresh block both read as Plain.
    if (value <= 0)
        return state;
    // The reverse of toInt: InComment + 2 reads back as InComment at depth 3.
    if (value >= InComment) {
        state.open = InComment;
        state.commentDepth = value - InComment + 1;
    } else {
        state.open = Open(value);
    }
    return state;
}

namespace {

// Transact-SQL's reserved words and the common words of its statements.
const QSet<QString> &keywordSet()
{
    // Built once, on first use, and held in upper case, so every lookup upper-cases the word
    // first.
    static const QSet<QString> keywords = [] {
        const char *const words[] = {
            "ADD", "ALL", "ALTER", "AND", "ANY", "APPLY", "AS", "ASC", "AUTHORIZATION", "BACKUP",
            "BEGIN", "BETWEEN", "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CAST", "CATCH",
            "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE", "COLLATE", "COLUMN", "COMMIT",
            "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTINUE", "CONVERT", "CREATE", "CROSS",
            "CURRENT", "CURSOR", "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE",
            "DENY", "DESC", "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "ELSE", "END", "ERRLVL",
            "ESCAPE", "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "EXIT", "FETCH", "FILE", "FILLFACTOR",
            "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING",
            "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IF", "IN", "INDEX", "INNER", "INSERT",
            "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT", "LIKE", "MERGE", "NEXT",
            "NOCHECK", "NOCOUNT", "NOLOCK", "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF",
            "OFFSET", "ON", "ONLY", "OPEN", "OPTION", "OR", "ORDER", "OUTER", "OUTPUT", "OVER",
            "PARTITION", "PERCENT", "PIVOT", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "RAISERROR",
            "READ", "REFERENCES", "RETURN", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROWS",
            "ROWCOUNT", "SAVE", "SCHEMA", "SELECT", "SET", "SOME", "TABLE", "THEN", "THROW", "TIES",
            "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE", "TRY", "UNION", "UNIQUE",
            "UNPIVOT", "UPDATE", "USE", "USING", "VALUES", "VIEW", "WAITFOR", "WHEN", "WHERE",
            "WHILE", "WITH", "WITHIN"};
        QSet<QString> set;
        for (const char *w : words)
            set.insert(QLatin1String(w));
        return set;
    }();
    return keywords;
}

} // namespace

bool isSqlKeyword(const QString &word)
{
    // Any case matches: "select" and "Select" both do. A word led by @ or # never matches, since
    // the set holds no such word.
    return keywordSet().contains(word.toUpper());
}

QStringList sqlKeywords()
{
    // In the set's hash order, not alphabetical.
    return keywordSet().values();
}

namespace {

bool isWordStart(QChar c)
{
    // Digits and $ cannot start a word, so "1abc" reaches the number branch and a leading $ is
    // read as a character of its own.
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
}

bool isWordChar(QChar c)
{
    // Inside a word, digits and $ are allowed as well, so "col1" and "@total$" are single words.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@')
           || c == QLatin1Char('#') || c == QLatin1Char('$');
}

bool isDigit(QChar c)
{
    // ASCII digits only, unlike QChar::isDigit, so the digits of other scripts never start a
    // number.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Scans a quoted stretch from i (just past the opening quote) to just past its closing quote, a
// doubled closing quote standing for one. Answers whether it closed on this line.
bool scanQuoted(const QString &line, int &i, QChar close)
{
    // With a single quote as close and i just past the opening quote of 'it''s' x, the pair '' is
    // stepped over and i ends after the last quote, answering true. With no closing quote, i ends
    // at line.size() and the answer is false.
    while (i < line.size()) {
        if (line.at(i) == close) {
            if (i + 1 < line.size() && line.at(i + 1) == close) {
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        ++i;
    }
    return false;
}

// Scans block comments from i (inside, depth deep) to just past the one that closes the
// outermost; depth is 0 then, or what is still open at the end of the line.
void scanComment(const QString &line, int &i, int &depth)
{
    while (i < line.size() && depth > 0) {
        if (line.at(i) == QLatin1Char('/') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('*')) {
            ++depth;
            i += 2;
        } else if (line.at(i) == QLatin1Char('*') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('/')) {
            --depth;
            i += 2;
        } else {
            ++i;
        }
    }
}

int scanNumber(const QString &line, int i)
{
    // A 0x prefix takes hex digits only, with no point or exponent; "0x" alone is a two-character
    // number.
    if (line.at(i) == QLatin1Char('0') && i + 1 < line.size()
        && (line.at(i + 1) == QLatin1Char('x') || line.at(i + 1) == QLatin1Char('X'))) {
        i += 2;
        while (i < line.size() && isHexDigit(line.at(i)))
            ++i;
        return i;
    }
    while (i < line.size() && isDigit(line.at(i)))
        ++i;
    // A point with no digits after it still belongs to the number, so "1." is one stretch.
    if (i < line.size() && line.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < line.size() && isDigit(line.at(i)))
            ++i;
    }
    // The exponent is taken only when a digit follows the e or its sign. In "1e+" the scan stops
    // before the e, and the caller then reads that e as part of a malformed name.
    if (i < line.size() && (line.at(i) == QLatin1Char('e') || line.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < line.size() && (line.at(j) == QLatin1Char('+') || line.at(j) == QLatin1Char('-')))
            ++j;
        if (j < line.size() && isDigit(line.at(j))) {
            i = j;
            while (i < line.size() && isDigit(line.at(i)))
                ++i;
        }
    }
    return i;
}

} // namespace

QList<SqlToken> tokenizeSqlLine(const QString &line, SqlLineState start, SqlLineState *end)
{
    QList<SqlToken> tokens;
    SqlLineState state = start;
    // A GO line wins over whatever the previous line left open, so an unclosed string or comment
    // never runs past a batch separator.
    if (isGoLine(line)) {
        if (!line.isEmpty())
            tokens.append({0, int(line.size()), SqlTokenKind::GoLine});
        if (end)
            *end = SqlLineState{};
        return tokens;
    }

    int i = 0;
    // The rest of a stretch that an earlier line opened.
    if (state.open != SqlLineState::Plain) {
        // The stretch's token starts at column 0. When the line never closes it, the whole line is
        // that token, and the same state passes on, with a comment's depth updated.
        const int from = 0;
        bool closed = false;
        SqlTokenKind kind = SqlTokenKind::String;
        switch (state.open) {
        case SqlLineState::InString:
            closed = scanQuoted(line, i, QLatin1Char('\''));
            break;
        case SqlLineState::InQuotedName:
            closed = scanQuoted(line, i, QLatin1Char('"'));
            kind = SqlTokenKind::Name;
            break;
        case SqlLineState::InBracketName:
            closed = scanQuoted(line, i, QLatin1Char(']'));
            kind = SqlTokenKind::Name;
            break;
        case SqlLineState::InComment:
            scanComment(line, i, state.commentDepth);
            closed = state.commentDepth == 0;
            kind = SqlTokenKind::Comment;
            break;
        case SqlLineState::Plain:
            break;
        }
        // An empty line adds no token but still hands the open state on.
        if (i > from)
            tokens.append({from, i - from, kind});
        if (!closed) {
            if (end)
                *end = state;
            return tokens;
        }
        // Once the stretch is closed, the rest of the line is read as plain text.
        state = SqlLineState{};
    }

    const int n = int(line.size());
    while (i < n) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
        const int from = i;
        // Everything after -- is comment, so nothing later on the line can open a string or a
        // block comment.
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            tokens.append({from, n - from, SqlTokenKind::Comment});
            i = n;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i += 2;
            // A block comment started here is scanned at once. If it is still open at the end of
            // the line, i is n, the loop ends, and the state is InComment at that depth.
            state.commentDepth = 1;
            scanComment(line, i, state.commentDepth);
            tokens.append({from, i - from, SqlTokenKind::Comment});
            if (state.commentDepth > 0)
                state.open = SqlLineState::InComment;
        } else if (c == QLatin1Char('\'')
                   || ((c == QLatin1Char('N') || c == QLatin1Char('n')) && next == QLatin1Char('\''))) {
            // The N prefix belongs to the string token, so N'abc' is drawn as one string. The
            // prefix counts only right before the quote: a word such as IN is consumed whole by
            // the word branch before its quote is seen.
            i += c == QLatin1Char('\'') ? 1 : 2;
            const bool closed = scanQuoted(line, i, QLatin1Char('\''));
            tokens.append({from, i - from, SqlTokenKind::String});
            if (!closed)
                state.open = SqlLineState::InString;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            ++i;
            const bool quoted = c == QLatin1Char('"');
            // A double quote closes on a double quote and a bracket closes on ]; each doubled
            // closing mark stands for itself.
            const bool closed = scanQuoted(line, i, quoted ? QLatin1Char('"') : QLatin1Char(']'));
            tokens.append({from, i - from, SqlTokenKind::Name});
            if (!closed)
                state.open = quoted ? SqlLineState::InQuotedName : SqlLineState::InBracketName;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(line.at(i)))
                ++i;
            // Plain words get no token. @variables and #temp names are never keywords, even when
            // the rest reads like one, as in @select.
            if (c != QLatin1Char('@') && c != QLatin1Char('#') && isSqlKeyword(line.mid(from, i - from)))
                tokens.append({from, i - from, SqlTokenKind::Keyword});
        } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next))) {
            // A leading point is allowed, so ".5" starts a number here because a digit follows it.
            i = scanNumber(line, i);
            // "1abc" is no number but a malformed name: leave it plain.
            if (i < n && isWordChar(line.at(i))) {
                while (i < n && isWordChar(line.at(i)))
                    ++i;
            } else {
                tokens.append({from, i - from, SqlTokenKind::Number});
            }
        } else {
            // Operators, blanks and other characters are stepped over without a token.
            ++i;
        }
    }
    if (end)
        *end = state;
    return tokens;
}

bool SqlItem::isWord(const char *upper) const
{
    // Compares the upper-cased text against the argument as given, so the argument must be upper
    // case: isWord("select") never matches.
    return kind == Word && text.toUpper() == QLatin1String(upper);
}

namespace {

// A quoted name's text without its quotes, a doubled closing quote standing for one.
QString unquotedName(const QString &quoted)
{
    // Expects a closed quoted name, both quotes included; the closing mark follows from the
    // opening one. [a]]b] gives a]b.
    const QChar close = quoted.at(0) == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
    QString name = quoted.mid(1, quoted.size() - 2);
    name.replace(QString(2, close), QString(close));
    return name;
}

bool inName(SqlLineState state)
{
    return state.open == SqlLineState::InQuotedName || state.open == SqlLineState::InBracketName;
}

} // namespace

QList<SqlItem> sqlItems(const QString &text)
{
    QList<SqlItem> items;
    SqlLineState state;
    // Lines are split at LF only. A CR left at a line's end is skipped below as a character of
    // code 32 or below.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // What the tokenizer found: strings and numbers are one item each, quoted names one name,
        // comments and GO lines nothing; keywords are read again below with the plain words.
        const SqlLineState lineStart = state;
        // The state carries from line to line, so a string or comment opened on one line is known
        // on the next. lineStart keeps the state before this line for the name checks below.
        QList<SqlToken> tokens = tokenizeSqlLine(line, state, &state);
        qsizetype t = 0;
        const int n = int(line.size());
        int i = 0;
        while (i < n) {
            // Tokens come in line order, so one forward index is enough: skip every token that
            // ends at or before i.
            while (t < tokens.size() && tokens.at(t).start + tokens.at(t).length <= i)
                ++t;
            // Keyword tokens are passed over here so that the word reader below turns them into
            // Words with their text.
            if (t < tokens.size() && tokens.at(t).start <= i && tokens.at(t).kind != SqlTokenKind::Keyword) {
                const SqlToken &token = tokens.at(t);
                if (token.kind == SqlTokenKind::Name) {
                    // A quoted name cut by a line break is no usable name. continued marks its
                    // piece at column 0 that resumes the previous line's name; unclosed marks the
                    // last token when it is still open at the line's end.
                    const bool continued = token.start == 0 && inName(lineStart);
                    const bool unclosed = t == tokens.size() - 1 && inName(state);
                    if (continued || unclosed)
                        items.append(SqlItem{SqlItem::Other, {}});
                    else
                        items.append(SqlItem{SqlItem::Name, unquotedName(line.mid(token.start, token.length))});
                } else if (token.kind == SqlTokenKind::Number) {
                    items.append(SqlItem{SqlItem::Number, line.mid(token.start, token.length)});
                } else if (token.kind == SqlTokenKind::String) {
                    // Strings carry no text, and one running over several lines gives one Other
                    // per line, since each line has its own token. Comment and GO tokens add
                    // nothing but are still skipped.
                    items.append(SqlItem{SqlItem::Other, {}});
                }
                i = token.start + token.length;
                continue;
            }
            const QChar c = line.at(i);
            if (isWordStart(c)) {
                const int from = i;
                while (i < n && isWordChar(line.at(i)))
                    ++i;
                if (c == QLatin1Char('@') || c == QLatin1Char('#')) // variables and temporary tables
                    items.append(SqlItem{SqlItem::Other, line.mid(from, i - from)});
                else
                    items.append(SqlItem{SqlItem::Word, line.mid(from, i - from)});
                continue;
            }
            // Characters outside any token land here, such as the digit in 1abc, which the
            // tokenizer left without a Number token; it becomes Other, and abc a Word.
            ++i;
            // Blanks separate items and give none; isSpace also covers the Unicode spaces above
            // code 32.
            if (c.unicode() <= 32 || c.isSpace())
                continue;
            // marks and kinds must stay in the same order, since a mark's index picks its kind.
            // Any other character, such as = or +, is Other with no text. A point inside a number
            // never gets here, because the Number token holds it.
            static const QString marks = QStringLiteral("();.,*");
            static const SqlItem::Kind kinds[] = {SqlItem::Open, SqlItem::Close, SqlItem::Semicolon,
                                                  SqlItem::Dot, SqlItem::Comma, SqlItem::Star};
            const qsizetype mark = marks.indexOf(c);
            items.append(SqlItem{mark < 0 ? SqlItem::Other : kinds[mark], {}});
        }
    }
    return items;
}

namespace {

bool isWordItem(const QList<SqlItem> &items, qsizetype i, std::initializer_list<const char *> words)
{
    // Out of range reads as no word, so callers may ask about i - 1 at the start or i + 1 at the
    // end.
    if (i < 0 || i >= items.size())
        return false;
    for (const char *w : words)
        if (items.at(i).isWord(w))
            return true;
    return false;
}

// Whether the word at i begins a statement of its own. Only reserved words count, so a column
// that happens to be called like a statement (THROW, say) is no statement.
bool beginsStatement(const QList<SqlItem> &items, qsizetype i)
{
    // A list of its own, wider than the keyword set: READTEXT, RECONFIGURE, RESTORE and a few
    // others appear only here.
    static const QSet<QString> starters = [] {
        const char *const words[] = {
            "ALTER", "BACKUP", "BEGIN", "BREAK", "BULK", "CHECKPOINT", "CLOSE", "COMMIT",
            "CONTINUE", "CREATE", "DBCC", "DEALLOCATE", "DECLARE", "DELETE", "DENY", "DROP", "EXEC",
            "EXECUTE", "GOTO", "GRANT", "IF", "INSERT", "KILL", "MERGE", "OPEN", "PRINT",
            "RAISERROR", "READTEXT", "RECONFIGURE", "RESTORE", "RETURN", "REVERT", "REVOKE",
            "ROLLBACK", "SAVE", "SELECT", "SET", "SETUSER", "SHUTDOWN", "TRUNCATE", "UPDATE",
            "UPDATETEXT", "USE", "WAITFOR", "WHILE", "WRITETEXT"};
        QSet<QString> set;
        for (const char *w : words)
            set.insert(QLatin1String(w));
        return set;
    }();
    // The caller passes only Word items, so text is the word as written.
    const QString word = items.at(i).text.toUpper();
    if (!starters.contains(word))
        return false;
    if (i > 0 && items.at(i - 1).kind == SqlItem::Dot)
        return false; // a qualified name's part
    // In SELECT 1 UNION ALL SELECT 2, the second SELECT follows ALL and stays part of the first
    // statement.
    if (word == QLatin1String("SELECT"))
        return !isWordItem(items, i - 1, {"UNION", "ALL", "EXCEPT", "INTERSECT"});
    if (word == QLatin1String("MERGE")) // the join hint: INNER MERGE JOIN
        return !isWordItem(items, i + 1, {"JOIN"});
    return true;
}

} // namespace

bool holdsSeveralStatements(const QString &text)
{
    const QList<SqlItem> items = sqlItems(text);
    // Counts open parentheses, so a SELECT inside (...) is a subquery and never a new statement; a
    // surplus ) is held at 0.
    int depth = 0;
    bool begun = false; // the first statement has started
    bool ended = false; // ... and a semicolon ended it
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SqlItem &item = items.at(i);
        if (item.kind == SqlItem::Semicolon) {
            // A semicolon before anything else ends nothing, and further semicolons leave ended as
            // it is: "SELECT 1;" and "SELECT 1;;" both answer false.
            ended = begun;
            continue;
        }
        // Any item after an ended statement counts, a comma or a string as well as a word, so
        // "SELECT 1; x" holds two.
        if (ended)
            return true;
        if (item.kind == SqlItem::Open)
            ++depth;
        else if (item.kind == SqlItem::Close)
            depth = qMax(0, depth - 1);
        else if (item.kind == SqlItem::Word && begun && depth == 0 && beginsStatement(items, i))
            return true;
        // Set only after the first item has been looked at, so the first word is never tested:
        // "DELETE FROM t" answers false, while "SELECT a FROM t DELETE FROM t" answers true at
        // DELETE.
        begun = true;
    }
    return false;
}

} // namespace query
