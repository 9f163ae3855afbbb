// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace db {

class Connection;

// A table's columns as the catalog describes them, for editing a result the server did not
// describe: which identify a row and which the server fills in itself.
struct CatalogColumn
{
    QString name;
    bool key = false;      // part of the primary key
    bool identity = false;
    bool computed = false;
    bool rowVersion = false; // timestamp/rowversion: the server sets it on every change
};

struct CatalogTable
{
    QString database, schema, name; // as the catalog spells them
    QList<CatalogColumn> columns;   // in column order; empty when there is no such user table
};

// The user table a statement names (database and schema as written, empty for the current
// database and the default schema). The names travel as parameters of one catalog query; only
// the database, which the query's views are qualified with, goes into its text, bracketed.
// Throws DbError when the server refuses the query.
CatalogTable readCatalogTable(Connection *connection, const QString &database, const QString &schema,
                              const QString &table);

} // namespace db
