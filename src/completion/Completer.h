// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace completion {

class SchemaNames;

struct CompletionItem
{
    enum Kind { Keyword, Function, Database, Schema, Table, View, Procedure, Column, Alias, Cte, TempTable };
    QString text; // as it goes into the text, bracketed where the name needs it
    Kind kind = Keyword;
};

// What completing at a position offers, and the stretch of text a choice replaces.
struct Completion
{
    int start = 0;     // QString offsets: the word typed so far, "[" included
    int end = 0;
    QString prefix;    // that word
    bool afterDot = false; // the word follows "name."
    QList<CompletionItem> items; // those that begin with the prefix, sorted, no text twice
};

// What to offer at offset in text (the caret): nothing inside a string or a comment; after
// "alias." or "table." or "[schema].[table]." the columns of that table (a CTE's or a #temp
// table's too); after "schema." its tables and views; after EXEC the stored procedures;
// elsewhere the language's words and functions, the server's databases, the database's schemas,
// tables and views, and the statement's aliases, CTEs and the text's #temp tables. names may be
// null (not read yet): then only what the text itself declares and the language's words.
Completion completionsAt(const QString &text, int offset, const SchemaNames *names);

} // namespace completion
