// SPDX-License-Identifier: GPL-3.0-or-later
#include "completion/SchemaCatalog.h"

#include "db/DataSet.h"
#include "db/RecordValues.h"
#include "db/ResultSource.h"

#include <functional>

namespace completion {

namespace {

// Runs sql and hands each row's values to take.
void eachRow(db::Connection &connection, const QString &sql, const std::function<void(const db::RecordValues &)> &take)
{
    // The DataSet runs sql on the given connection when opened, and the cursor walks from the
    // first row until eof, handing each current row to take.
    db::DataSet rows(&connection);
    rows.command().setText(sql);
    rows.open();
    for (rows.cursor().first(); !rows.cursor().eof(); rows.cursor().next())
        take(rows.current());
    rows.close();
}

} // namespace

SchemaNames readSchemaNames(db::Connection &connection, const QString &database)
{
    SchemaNames names;
    // With a database named, every INFORMATION_SCHEMA view below is prefixed with its bracketed
    // name and a dot, so that database's catalog is read whichever database the connection is on;
    // an empty name leaves the views unprefixed, reading the current database.
    const QString prefix = database.isEmpty() ? QString() : db::bracketed(database) + QLatin1Char('.');
    eachRow(connection, QStringLiteral("SELECT DB_NAME()"), [&](const db::RecordValues &row) {
        // DB_NAME() supplies the name only when none was asked for; otherwise the asked-for name
        // is kept as given.
        names.database = database.isEmpty() ? row.asString(0) : database;
    });
    // The server's databases are read from sys.databases without the prefix, since that list is
    // the same from any database.
    eachRow(connection, QStringLiteral("SELECT name FROM sys.databases ORDER BY name"),
            [&](const db::RecordValues &row) { names.databases.append(row.asString(0)); });
    eachRow(connection, QStringLiteral("SELECT SCHEMA_NAME FROM %1INFORMATION_SCHEMA.SCHEMATA").arg(prefix),
            [&](const db::RecordValues &row) { names.schemas.append(row.asString(0)); });

    // This map lets each column row find its table or view. For example, if dbo.Customers was
    // appended at index 3, the key "dbo.Customers" maps to 3, and its columns go to
    // objects[3].columns.
    QHash<QString, int> at; // "schema.name" -> objects index
    eachRow(connection,
            QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM %1INFORMATION_SCHEMA.TABLES").arg(prefix),
            [&](const db::RecordValues &row) {
                SchemaObject object;
                object.schema = row.asString(0);
                object.name = row.asString(1);
                // Any TABLE_TYPE other than VIEW is recorded as a table.
                object.kind = row.asString(2) == QLatin1String("VIEW") ? SchemaObject::View : SchemaObject::Table;
                // The index is taken before the append, so it equals the position the object is
                // about to get.
                at.insert(object.schema + QLatin1Char('.') + object.name, int(names.objects.size()));
                names.objects.append(object);
            });
    // Ordering by ORDINAL_POSITION appends each object's columns in their declared order.
    eachRow(connection,
            QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME FROM %1INFORMATION_SCHEMA.COLUMNS "
                           "ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION")
                    .arg(prefix),
            [&](const db::RecordValues &row) {
                const auto it = at.constFind(row.asString(0) + QLatin1Char('.') + row.asString(1));
                // A column whose table or view did not come back from the TABLES query is dropped.
                if (it != at.constEnd())
                    names.objects[it.value()].columns.append(row.asString(2));
            });
    // Procedures are appended after the tables and never enter the map, so they get no columns;
    // the WHERE clause leaves out functions.
    eachRow(connection,
            QStringLiteral("SELECT ROUTINE_SCHEMA, ROUTINE_NAME FROM %1INFORMATION_SCHEMA.ROUTINES "
                           "WHERE ROUTINE_TYPE = 'PROCEDURE'")
                    .arg(prefix),
            [&](const db::RecordValues &row) {
                SchemaObject object;
                object.schema = row.asString(0);
                object.name = row.asString(1);
                object.kind = SchemaObject::Procedure;
                names.objects.append(object);
            });
    // index() must come last, because its lookup holds positions in objects and would miss
    // anything appended later.
    names.index();
    return names;
}

} // namespace completion
