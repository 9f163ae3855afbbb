// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/TableDefinition.h"

#include <QList>
#include <optional>

namespace db {
class Connection;
}

namespace scripting {

// Reads what scripts need from the catalog views of the connection's current database
// (sys.objects, sys.columns, sys.indexes, sys.foreign_keys, sys.sql_modules, ...). Each read is
// one query, its names and ids passed as parameters. Throws db::DbError when the server refuses.
class CatalogReader
{
public:
    explicit CatalogReader(db::Connection *connection) : m_connection(connection) {}

    // The table, view, procedure or function of that name; none when there is no such object.
    std::optional<CatalogObject> find(const ObjectName &name) const;
    // Every user table, view, procedure and function, by schema and name.
    QList<CatalogObject> objects() const;
    // The user schemas other than dbo that objects() may name.
    QStringList schemas() const;

    TableDefinition table(const CatalogObject &object) const;
    QList<ColumnDefinition> columns(int objectId) const; // with types only, for views
    QString moduleText(int objectId) const;              // "" when the server keeps none
    QList<ParameterDefinition> parameters(int objectId) const;

private:
    db::Connection *m_connection;
};

ObjectKind kindOfType(const QString &type); // a sys.objects type code

} // namespace scripting
