// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/SqlNames.h"

#include <QSet>

namespace design {

namespace {

// Built on the first call only and shared by isReservedWord, isRegularIdentifier and aliasName.
const QSet<QString> &reservedWords()
{
    // The server's reserved keywords: none can stand unquoted as a name.
    static const QSet<QString> words = [] {
        const char *list[] = {
            "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN",
            "BETWEEN", "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT",
            "CLOSE", "CLUSTERED", "COALESCE", "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT",
            "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CURRENT",
            "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE",
            "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT",
            "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT",
            "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR",
            "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT",
            "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IDENTITYCOL", "IF", "IN",
            "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT",
            "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT", "NULL",
            "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY",
            "OPENROWSET", "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT",
            "PLAN", "PRECISION", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR",
            "READ", "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT",
            "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE",
            "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT", "SEMANTICKEYPHRASETABLE",
            "SEMANTICSIMILARITYDETAILSTABLE", "SEMANTICSIMILARITYTABLE", "SESSION_USER", "SET",
            "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER", "TABLE", "TABLESAMPLE",
            "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE",
            "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE",
            "USER", "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH",
            "WITHIN", "WRITETEXT"};
        QSet<QString> set;
        for (const char *w : list)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

} // namespace

bool isReservedWord(const QString &word)
{
    // The set holds upper-case words, so "select", "Select" and "SELECT" all count as reserved.
    return reservedWords().contains(word.toUpper());
}

bool isRegularIdentifier(const QString &name)
{
    // The empty name and names over 128 characters are not regular, so quoteName brackets them.
    if (name.isEmpty() || name.size() > 128)
        return false;
    const QChar first = name.at(0);
    // "@", "$", "#" and digits pass later in the name but not first, so "1st" and "#tmp" come out
    // bracketed.
    if (!first.isLetter() && first != QLatin1Char('_'))
        return false;
    for (const QChar ch : name) {
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('_') && ch != QLatin1Char('@')
            && ch != QLatin1Char('$') && ch != QLatin1Char('#'))
            return false;
        if (ch.isNumber() && !ch.isDigit()) // superscripts and the like are no digits
            return false;
    }
    // Runs after the character checks, so "order" passes them but still fails here and is quoted
    // as "[order]".
    return !isReservedWord(name);
}

QString quoteName(const QString &name)
{
    if (isRegularIdentifier(name))
        return name;
    // replace works in place and name is const, hence the copy; "a]b" gives "[a]]b]".
    QString inner = name;
    return QLatin1Char('[') + inner.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
}

QString quoteTableName(const QString &treeName)
{
    // Only the first dot separates; a name without any dot is quoted whole: "Orders" stays
    // "Orders", "my table" becomes "[my table]".
    const int dot = treeName.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return quoteName(treeName);
    return quoteName(treeName.left(dot)) + QLatin1Char('.') + quoteName(treeName.mid(dot + 1));
}

QString doubleQuoted(const QString &name)
{
    QString inner = name;
    // Unlike quoteName this quotes every name, regular or not; a"b comes out as "a""b" inside
    // outer double quotes.
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// n counts from 0 in bijective base 26: v = n + 1, the last letter is (v-1)%26 and v goes on as
// (v-1)/26. n = 26: v = 27 gives 'a', then v = 1 gives 'a', so "aa"; n = 27 gives "ab".
static QString letters(int n)
{
    QString text;
    for (int v = n + 1; v > 0; v = (v - 1) / 26)
        text.prepend(QChar(u'a' + (v - 1) % 26));
    return text;
}

QString aliasName(int index)
{
    // Letters counted like spreadsheet columns, reserved words passed over.
    for (int n = 0, seen = 0;; ++n) {
        const QString candidate = letters(n);
        if (isReservedWord(candidate))
            continue;
        if (seen == index)
            return candidate;
        ++seen;
    }
}

} // namespace design
