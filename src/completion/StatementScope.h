// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace completion {

// A table named in the statement's FROM or JOIN clauses: its name's parts as written (a
// #temp table's name with its #; none for a derived table) and the alias it goes by.
struct TableReference
{
    QStringList parts; // "Shop", "dbo", "Customers"
    QString alias;
};

// A name the text itself makes, with its columns: a CTE, or a #temp table.
struct TextTable
{
    QString name;
    QStringList columns;
};

// What the text around a position declares for completion there: the tables and aliases of the
// statement the position is in (the statement reaching past it: "SELECT c.| FROM dbo.Customers
// c"), that statement's CTEs, and the #temp tables the text creates before the position (CREATE
// TABLE, SELECT ... INTO), in any batch.
struct StatementScope
{
    QList<TableReference> tables;
    QList<TextTable> ctes;
    QList<TextTable> temps;
    bool afterExec = false; // the position follows EXEC or EXECUTE

    const TableReference *byAlias(const QString &alias) const;
    const TextTable *cte(const QString &name) const;
    const TextTable *temp(const QString &name) const;
};

// position: a QString offset into text, where the word being completed starts.
StatementScope scopeAt(const QString &text, int position);

} // namespace completion
