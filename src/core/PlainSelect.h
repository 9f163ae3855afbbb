// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// A SELECT whose rows are rows of one table and whose columns are that table's own columns as
// they are, so that a change to a result row is a change to one table row. Names are as written,
// without their quotes.
struct PlainSelect
{
    QString database; // empty when the statement names none
    QString schema;   // empty when it names none (also for db..table)
    QString table;
    QStringList columns; // the columns listed, in order; empty for * (or alias.*)
};

// Reads such a SELECT, and nothing else: "SELECT [TOP n] list FROM table [[AS] alias]" with an
// optional WHERE, ORDER BY (with OFFSET/FETCH) or OPTION after it and one closing semicolon. The
// list is * or alias.*, or plain column names, each optionally qualified by the alias (or by the
// table when it has none) and optionally given its own name again as an alias. Anything else
// (DISTINCT, expressions, renaming aliases, repeated columns, joins, a second table, table
// hints, GROUP BY, HAVING, set operators, INTO, FOR, a temporary table, a second statement)
// answers nothing.
std::optional<PlainSelect> plainSelect(const QString &sql);

// Whether the statement's own level (not a subquery's) has a FROM clause: when it has none, no
// column of its result can come from a table.
bool hasFromClause(const QString &sql);

} // namespace core
