/*
 * Splits one line of SQL text into coloured stretches: keywords, strings, numbers, comments,
 * quoted names and GO lines. The text between those stretches gets no token. A line may start
 * inside a string, quoted name or block comment left open by the line before. SqlLineState carries
 * that across lines, packed into an int by toInt and read back by fromInt so a caller can store it
 * per line. tokenizeSqlLine first finishes any such stretch with scanQuoted or scanComment, then
 * walks the rest character by character, and reports in end what the next line starts in.
 */
#include "query/SqlTokens.h"

#include "query/StatementKind.h"

#include <QSet>

namespace query {

// A block comment's nesting depth rides on the number: depth 1 gives InComment and depth 3 gives
// InComment + 2. Every other state is its own value.
int SqlLineState::toInt() const
{
    return open == InComment ? InComment + commentDepth - 1 : int(open);
}

SqlLineState SqlLineState::fromInt(int value)
{
    SqlLineState state;
    // Zero or below, including the -1 of a line never given a state, is a line that starts plain.
    if (value <= 0)
        return state;
    // Every value from InComment up is a comment, so InComment + 2 reads back as depth 3, the
    // reverse of toInt.
    if (value >= InComment) {
        state.open = InComment;
        state.commentDepth = value - InComment + 1;
    } else {
        state.open = Open(value);
    }
    return state;
}

bool isSqlKeyword(const QString &word)
{
    // Transact-SQL's reserved words and the common words of its statements.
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
    // The set is built once, on the first call; words are compared upper-cased, so select and
    // Select match too.
    return keywords.contains(word.toUpper());
}

namespace {

bool isWordStart(QChar c)
{
    // @ and # start a word so that @var, @@ROWCOUNT and #temp are read whole, and no part of them
    // can be taken for a keyword.
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@')
           || c == QLatin1Char('#') || c == QLatin1Char('$');
}

bool isDigit(QChar c)
{
    // ASCII digits only: QChar::isDigit would also accept the digits of other scripts.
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
    while (i < line.size()) {
        if (line.at(i) == close) {
            // Without a closing quote on the line, i ends at the line's size and the stretch
            // carries on into the next line.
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
    // i must be inside the line. After "0x" only hex digits are taken, and a bare "0x" still ends
    // two characters on.
    if (line.at(i) == QLatin1Char('0') && i + 1 < line.size()
        && (line.at(i + 1) == QLatin1Char('x') || line.at(i + 1) == QLatin1Char('X'))) {
        i += 2;
        while (i < line.size() && isHexDigit(line.at(i)))
            ++i;
        return i;
    }
    while (i < line.size() && isDigit(line.at(i)))
        ++i;
    if (i < line.size() && line.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < line.size() && isDigit(line.at(i)))
            ++i;
    }
    // An exponent counts only when a digit follows it or its sign. For "1e+" scanning stops before
    // the e, and the caller then reads "1e" as a malformed name.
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
    // The GO test comes before any open stretch is continued. It makes one token over the whole
    // line and lets the next line start plain, even inside a comment or string.
    if (isGoLine(line)) {
        // An empty line gets no zero-length token.
        if (!line.isEmpty())
            tokens.append({0, int(line.size()), SqlTokenKind::GoLine});
        if (end)
            *end = SqlLineState{};
        return tokens;
    }

    int i = 0;
    // The rest of a stretch that an earlier line opened.
    if (state.open != SqlLineState::Plain) {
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
        // A line that is empty here adds no token but still passes the open state on.
        if (i > from)
            tokens.append({from, i - from, kind});
        // Still open at the line's end: the whole line belongs to the stretch, and the next line
        // starts in it too.
        if (!closed) {
            if (end)
                *end = state;
            return tokens;
        }
        // Closed on this line: the rest of the line is scanned from plain state.
        state = SqlLineState{};
    }

    const int n = int(line.size());
    while (i < n) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
        const int from = i;
        // A line comment runs to the end of the line and leaves the state as it was.
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            tokens.append({from, n - from, SqlTokenKind::Comment});
            i = n;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i += 2;
            // A new block comment starts one deep; its token covers only the part of it on this
            // line.
            state.commentDepth = 1;
            scanComment(line, i, state.commentDepth);
            tokens.append({from, i - from, SqlTokenKind::Comment});
            if (state.commentDepth > 0)
                state.open = SqlLineState::InComment;
        } else if (c == QLatin1Char('\'')
                   || ((c == QLatin1Char('N') || c == QLatin1Char('n')) && next == QLatin1Char('\''))) {
            i += c == QLatin1Char('\'') ? 1 : 2;
            const bool closed = scanQuoted(line, i, QLatin1Char('\''));
            tokens.append({from, i - from, SqlTokenKind::String});
            if (!closed)
                state.open = SqlLineState::InString;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            ++i;
            const bool quoted = c == QLatin1Char('"');
            const bool closed = scanQuoted(line, i, quoted ? QLatin1Char('"') : QLatin1Char(']'));
            tokens.append({from, i - from, SqlTokenKind::Name});
            if (!closed)
                state.open = quoted ? SqlLineState::InQuotedName : SqlLineState::InBracketName;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(line.at(i)))
                ++i;
            // A word is a keyword only when its whole run matches and it does not start with @ or
            // #, so @select stays plain. Any other word gets no token.
            if (c != QLatin1Char('@') && c != QLatin1Char('#') && isSqlKeyword(line.mid(from, i - from)))
                tokens.append({from, i - from, SqlTokenKind::Keyword});
        } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next))) {
            i = scanNumber(line, i);
            // "1abc" is no number but a malformed name: leave it plain.
            if (i < n && isWordChar(line.at(i))) {
                while (i < n && isWordChar(line.at(i)))
                    ++i;
            } else {
                tokens.append({from, i - from, SqlTokenKind::Number});
            }
        } else {
            // Any other character, such as an operator, space or comma, stays plain.
            ++i;
        }
    }
    // end gets what the last stretch left open: after "select 'abc" it is InString.
    if (end)
        *end = state;
    return tokens;
}

} // namespace query
