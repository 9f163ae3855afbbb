// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/TableCatalog.h"

#include "db/DataSet.h"
#include "db/RecordValues.h"
#include "db/ResultSource.h"

namespace db {

namespace {

// The views a server of this kind and the test server both have: sys.columns for the flags,
// INFORMATION_SCHEMA for the primary key. %1 is the database prefix ("[db]." or "").
const char CatalogQuery[] =
    "SELECT DB_NAME() AS current_database, s.name AS schema_name, o.name AS table_name, "
    "c.name AS column_name, c.is_identity, c.is_computed, c.system_type_id, "
    "CASE WHEN EXISTS (SELECT 1 FROM %1INFORMATION_SCHEMA.TABLE_CONSTRAINTS t "
    "JOIN %1INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = t.CONSTRAINT_SCHEMA "
    "AND k.CONSTRAINT_NAME = t.CONSTRAINT_NAME WHERE t.CONSTRAINT_TYPE = N'PRIMARY KEY' "
    "AND t.TABLE_SCHEMA = s.name AND t.TABLE_NAME = o.name AND k.COLUMN_NAME = c.name) "
    "THEN 1 ELSE 0 END AS is_key "
    "FROM %1sys.columns c JOIN %1sys.objects o ON o.object_id = c.object_id "
    "JOIN %1sys.schemas s ON s.schema_id = o.schema_id "
    "WHERE c.object_id = OBJECT_ID(@name, N'U') ORDER BY c.column_id";

constexpr int TimestampTypeId = 189;

} // namespace

CatalogTable readCatalogTable(Connection *connection, const QString &database, const QString &schema,
                              const QString &table)
{
    const QString prefix = database.isEmpty() ? QString() : bracketed(database) + QLatin1Char('.');
    QString objectName = bracketed(table);
    if (!schema.isEmpty() || !database.isEmpty())
        objectName = (schema.isEmpty() ? QString() : bracketed(schema)) + QLatin1Char('.') + objectName;
    if (!database.isEmpty())
        objectName = prefix + objectName;

    DataSet meta(connection);
    meta.command().setText(QStringLiteral("EXEC sp_executesql %1, N'@name nvarchar(776)', @name = %2")
                               .arg(unicodeLiteral(QString::fromLatin1(CatalogQuery).arg(prefix)),
                                    unicodeLiteral(objectName)));
    meta.open();
    const auto index = [&](const char *name) { return meta.fieldIndex(QLatin1String(name)); };
    const int current = index("current_database"), schemaName = index("schema_name"),
              tableName = index("table_name"), columnName = index("column_name"),
              identity = index("is_identity"), computed = index("is_computed"),
              typeId = index("system_type_id"), key = index("is_key");
    CatalogTable found;
    for (meta.cursor().first(); !meta.cursor().eof(); meta.cursor().next()) {
        const RecordValues row = meta.current();
        if (found.columns.isEmpty()) {
            found.database = database.isEmpty() ? row.asString(current) : database;
            found.schema = row.asString(schemaName);
            found.name = row.asString(tableName);
        }
        CatalogColumn column;
        column.name = row.asString(columnName);
        column.key = row.asBoolean(key);
        column.identity = row.asBoolean(identity);
        column.computed = row.asBoolean(computed);
        column.rowVersion = row.asInteger(typeId) == TimestampTypeId;
        found.columns.append(column);
    }
    return found;
}

} // namespace db
