// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"

#include <QList>
#include <QString>

namespace db {

class Connection;

// Where the rows of a query come from, as far as editing needs it: the single base table, the
// columns that identify a row in it, and the fields with their source columns filled in.
struct ResultSource
{
    QString database;
    QString schema;
    QString table;
    QList<Field> fields;
    QList<int> keyColumns;  // fields forming the table's key; empty: identify rows by all values
    int identityColumn = -1; // the field of the table's identity column, -1 when not in the result
    QString readOnlyReason; // "" when the result can be edited

    bool editable() const { return readOnlyReason.isEmpty() && !table.isEmpty(); }
};

// Asks the server (sp_describe_first_result_set in browse mode) where the result of sql comes
// from. A server that names no source for any column leaves it to the statement: a plain
// SELECT of one table (core::plainSelect) is described from the catalog. Never throws: what
// cannot be told makes the result read-only, with the reason.
ResultSource describeResultSource(Connection *connection, const QString &sql, const QList<Field> &fields);

// N'text' with its quotes doubled: a text literal for the server.
QString unicodeLiteral(const QString &text);

// "[db].[schema].[table]" with closing brackets doubled; the database only when given.
QString bracketed(const QString &name);
QString qualifiedTableName(const ResultSource &source);

} // namespace db
