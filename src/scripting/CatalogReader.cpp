// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/CatalogReader.h"

#include "db/DataSet.h"
#include "db/RecordValues.h"
#include "db/ResultSource.h"

#include <QHash>

namespace scripting {

namespace {

// One catalog query's rows, read by column name.
class CatalogRows
{
public:
    // Wraps every query in sp_executesql with one int parameter @id: the query text goes in as a
    // Unicode literal and the id as a formatted integer, so the id can add only digits. Queries
    // that never mention @id still declare it, and id is 0 for them. The set is opened at once, so
    // each CatalogRows holds its rows for its whole life.
    CatalogRows(db::Connection *connection, const QString &sql, int id = 0)
        : m_set(connection)
    {
        m_set.command().setText(QStringLiteral("EXEC sp_executesql %1, N'@id int', @id = %2")
                                    .arg(db::unicodeLiteral(sql))
                                    .arg(id));
        m_set.open();
    }
    int count() const { return m_set.recordCount(); }
    // Looks the column up by name on each call; a NULL value gives a null QString, which the
    // definitions then hold as an empty string.
    QString text(int row, const char *column) const
    {
        const int c = m_set.fieldIndex(QLatin1String(column));
        return m_set.isNull(row, c) ? QString() : m_set.value(row, c).toString();
    }
    // NULL and non-numeric text both become 0 through toInt.
    int number(int row, const char *column) const { return text(row, column).toInt(); }
    // True for "1" or "true" in any letter case; NULL, "0" and every other text are false.
    bool flag(int row, const char *column) const
    {
        const QString value = text(row, column);
        return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }

private:
    db::DataSet m_set;
};

// Shared head of the object queries; it ends in a space so callers can append their WHERE clause.
// RTRIM drops trailing blanks from the type code so one-letter codes match the keys in kindOfType,
// which trims again.
const char ObjectColumns[] =
    "SELECT o.object_id, s.name AS schema_name, o.name, RTRIM(o.type) AS type "
    "FROM sys.objects o JOIN sys.schemas s ON s.schema_id = o.schema_id ";

// One row per column in column_id order. The LEFT JOINs leave seed, increment, computed and
// default fields NULL for columns without them, which text() turns into empty strings; seed and
// increment are cast to nvarchar so they arrive as text whatever the column's type.
const char ColumnQuery[] =
    "SELECT c.column_id, c.name, t.name AS type_name, c.max_length, c.precision, c.scale, "
    "c.collation_name, c.is_nullable, c.is_identity, c.is_computed, c.is_sparse, c.is_rowguidcol, "
    "CAST(ic.seed_value AS nvarchar(40)) AS seed, CAST(ic.increment_value AS nvarchar(40)) AS increment, "
    "cc.definition AS computed_definition, cc.is_persisted, d.name AS default_name, "
    "d.definition AS default_definition "
    "FROM sys.columns c JOIN sys.types t ON t.user_type_id = c.user_type_id "
    "LEFT JOIN sys.identity_columns ic ON ic.object_id = c.object_id AND ic.column_id = c.column_id "
    "LEFT JOIN sys.computed_columns cc ON cc.object_id = c.object_id AND cc.column_id = c.column_id "
    "LEFT JOIN sys.default_constraints d ON d.object_id = c.default_object_id "
    "WHERE c.object_id = @id ORDER BY c.column_id";

// One row per column of each index, with index_id 0 left out. The ordering keeps all rows of an
// index together, key columns before included ones and keys in key order, which table() needs to
// group rows into indexes.
const char IndexQuery[] =
    "SELECT i.index_id, i.name, i.type, i.is_unique, i.is_primary_key, i.is_unique_constraint, "
    "i.filter_definition, c.name AS column_name, ic.is_descending_key, ic.is_included_column "
    "FROM sys.indexes i JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id "
    "JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
    "WHERE i.object_id = @id AND i.index_id > 0 "
    "ORDER BY i.index_id, ic.is_included_column, ic.key_ordinal, ic.index_column_id";

// One row per column pair of each key, ordered by key name and then column position, so table()
// can group rows by name and keep local and referenced columns in step.
const char ForeignKeyQuery[] =
    "SELECT f.object_id, f.name, rs.name AS referenced_schema, ro.name AS referenced_table, "
    "f.delete_referential_action_desc, f.update_referential_action_desc, f.is_not_for_replication, "
    "f.is_disabled, pc.name AS column_name, rc.name AS referenced_column "
    "FROM sys.foreign_keys f JOIN sys.objects ro ON ro.object_id = f.referenced_object_id "
    "JOIN sys.schemas rs ON rs.schema_id = ro.schema_id "
    "JOIN sys.foreign_key_columns k ON k.constraint_object_id = f.object_id "
    "JOIN sys.columns pc ON pc.object_id = k.parent_object_id AND pc.column_id = k.parent_column_id "
    "JOIN sys.columns rc ON rc.object_id = k.referenced_object_id AND rc.column_id = k.referenced_column_id "
    "WHERE f.parent_object_id = @id ORDER BY f.name, k.constraint_column_id";

// The LEFT JOIN keeps checks that are not tied to one column; their column_name is NULL and reads
// as empty.
const char CheckQuery[] =
    "SELECT k.name, k.definition, k.is_not_for_replication, k.is_disabled, c.name AS column_name "
    "FROM sys.check_constraints k LEFT JOIN sys.columns c ON c.object_id = k.parent_object_id "
    "AND c.column_id = k.parent_column_id WHERE k.parent_object_id = @id ORDER BY k.name";

// The column named by name holds the type's name; length, precision and scale always come from the
// same fixed columns.
DeclaredType typeAt(const CatalogRows &rows, int r, const char *name)
{
    return {rows.text(r, name), rows.number(r, "max_length"), rows.number(r, "precision"),
            rows.number(r, "scale")};
}

CatalogObject objectAt(const CatalogRows &rows, int r)
{
    return {rows.number(r, "object_id"), {rows.text(r, "schema_name"), rows.text(r, "name")},
            kindOfType(rows.text(r, "type"))};
}

} // namespace

// Codes are trimmed before lookup; any code not in the table, such as "TR", gives
// ObjectKind::Other.
ObjectKind kindOfType(const QString &type)
{
    static const QHash<QString, ObjectKind> kinds{
        {QStringLiteral("U"), ObjectKind::Table},           {QStringLiteral("V"), ObjectKind::View},
        {QStringLiteral("P"), ObjectKind::Procedure},       {QStringLiteral("FN"), ObjectKind::ScalarFunction},
        {QStringLiteral("IF"), ObjectKind::InlineFunction}, {QStringLiteral("TF"), ObjectKind::TableFunction}};
    return kinds.value(type.trimmed(), ObjectKind::Other);
}

std::optional<CatalogObject> CatalogReader::find(const ObjectName &name) const
{
    // OBJECT_ID reads the bracketed name as the server does; the name goes in as a literal of
    // the inner statement, doubled once more by the outer one.
    const QString sql = QLatin1String(ObjectColumns)
                        + QStringLiteral("WHERE o.object_id = OBJECT_ID(%1) AND o.type IN ('U', 'V', 'P', 'FN', 'IF', 'TF')")
                              .arg(db::unicodeLiteral(name.quoted()));
    // Only the first row is used; an empty result is how a missing name comes back.
    const CatalogRows rows(m_connection, sql);
    if (rows.count() == 0)
        return std::nullopt;
    return objectAt(rows, 0);
}

QList<CatalogObject> CatalogReader::objects() const
{
    // is_ms_shipped = 0 leaves out objects shipped with the server; the order is by schema, then
    // name.
    const CatalogRows rows(m_connection, QLatin1String(ObjectColumns)
                                             + QLatin1String("WHERE o.type IN ('U', 'V', 'P', 'FN', 'IF', 'TF') "
                                                             "AND o.is_ms_shipped = 0 ORDER BY s.name, o.name"));
    QList<CatalogObject> out;
    for (int r = 0; r < rows.count(); ++r)
        out.append(objectAt(rows, r));
    return out;
}

QStringList CatalogReader::schemas() const
{
    // The listed built-in schemas and ids from 16384 up are left out; scriptDatabase writes a
    // CREATE SCHEMA for each name returned.
    const CatalogRows rows(m_connection, QStringLiteral(
        "SELECT name FROM sys.schemas WHERE name NOT IN ('dbo', 'guest', 'INFORMATION_SCHEMA', 'sys') "
        "AND schema_id < 16384 ORDER BY name"));
    QStringList out;
    for (int r = 0; r < rows.count(); ++r)
        out.append(rows.text(r, "name"));
    return out;
}

QList<ColumnDefinition> CatalogReader::columns(int objectId) const
{
    // One ColumnDefinition per row, in column_id order, with every field filled from the matching
    // query column.
    const CatalogRows rows(m_connection, QLatin1String(ColumnQuery), objectId);
    QList<ColumnDefinition> out;
    for (int r = 0; r < rows.count(); ++r) {
        ColumnDefinition c;
        c.name = rows.text(r, "name");
        c.type = typeAt(rows, r, "type_name");
        c.collation = rows.text(r, "collation_name");
        c.nullable = rows.flag(r, "is_nullable");
        c.sparse = rows.flag(r, "is_sparse");
        c.rowGuid = rows.flag(r, "is_rowguidcol");
        c.identity = rows.flag(r, "is_identity");
        c.identitySeed = rows.text(r, "seed");
        c.identityIncrement = rows.text(r, "increment");
        c.computed = rows.flag(r, "is_computed");
        c.computedDefinition = rows.text(r, "computed_definition");
        c.persisted = rows.flag(r, "is_persisted");
        c.defaultName = rows.text(r, "default_name");
        c.defaultDefinition = rows.text(r, "default_definition");
        out.append(c);
    }
    return out;
}

// Sends six queries on the same connection: columns, the database's collation, indexes, foreign
// keys, triggers and checks.
TableDefinition CatalogReader::table(const CatalogObject &object) const
{
    TableDefinition table;
    table.name = object.name;
    table.columns = columns(object.id);
    // DB_NAME() is the connection's current database; with no row the collation stays empty.
    const CatalogRows collation(m_connection, QStringLiteral(
        "SELECT collation_name FROM sys.databases WHERE name = DB_NAME()"));
    if (collation.count() > 0)
        table.databaseCollation = collation.text(0, "collation_name");

    const CatalogRows indexes(m_connection, QLatin1String(IndexQuery), object.id);
    for (int r = 0; r < indexes.count(); ++r) {
        // A new index starts whenever the name differs from the last one read. Example: rows
        // PK(id), PK(line), IX_date(date) give two indexes, the first with keys id then line. This
        // depends on IndexQuery's ordering keeping the rows of one index adjacent.
        if (table.indexes.isEmpty() || table.indexes.last().name != indexes.text(r, "name")) {
            IndexDefinition index;
            index.name = indexes.text(r, "name");
            index.clustered = indexes.number(r, "type") == 1;
            index.unique = indexes.flag(r, "is_unique");
            index.primaryKey = indexes.flag(r, "is_primary_key");
            index.uniqueConstraint = indexes.flag(r, "is_unique_constraint");
            index.filter = indexes.text(r, "filter_definition");
            table.indexes.append(index);
        }
        // Either the index just appended or the one an earlier row opened.
        IndexDefinition &index = table.indexes.last();
        // Included columns carry no sort direction, so they go into a list of their own, apart
        // from the keys.
        if (indexes.flag(r, "is_included_column"))
            index.included.append(indexes.text(r, "column_name"));
        else
            index.keys.append({indexes.text(r, "column_name"), indexes.flag(r, "is_descending_key")});
    }

    const CatalogRows keys(m_connection, QLatin1String(ForeignKeyQuery), object.id);
    for (int r = 0; r < keys.count(); ++r) {
        // The same grouping as for indexes, by key name; columns and referencedColumns grow
        // together, so position n of each forms one pair.
        if (table.foreignKeys.isEmpty() || table.foreignKeys.last().name != keys.text(r, "name")) {
            ForeignKeyDefinition key;
            key.name = keys.text(r, "name");
            key.referenced = {keys.text(r, "referenced_schema"), keys.text(r, "referenced_table")};
            key.onDelete = keys.text(r, "delete_referential_action_desc");
            key.onUpdate = keys.text(r, "update_referential_action_desc");
            key.notForReplication = keys.flag(r, "is_not_for_replication");
            key.disabled = keys.flag(r, "is_disabled");
            table.foreignKeys.append(key);
        }
        table.foreignKeys.last().columns.append(keys.text(r, "column_name"));
        table.foreignKeys.last().referencedColumns.append(keys.text(r, "referenced_column"));
    }

    // The full definition text of each trigger on the table, ordered by trigger name.
    const CatalogRows triggers(m_connection, QStringLiteral(
        "SELECT m.definition FROM sys.triggers t JOIN sys.sql_modules m ON m.object_id = t.object_id "
        "WHERE t.parent_id = @id ORDER BY t.name"), object.id);
    for (int r = 0; r < triggers.count(); ++r)
        table.triggers.append(triggers.text(r, "definition"));

    const CatalogRows checks(m_connection, QLatin1String(CheckQuery), object.id);
    for (int r = 0; r < checks.count(); ++r)
        table.checks.append({checks.text(r, "name"), checks.text(r, "definition"), checks.text(r, "column_name"),
                             checks.flag(r, "is_not_for_replication"), checks.flag(r, "is_disabled")});
    return table;
}

QString CatalogReader::moduleText(int objectId) const
{
    const CatalogRows rows(m_connection, QStringLiteral("SELECT definition FROM sys.sql_modules WHERE object_id = @id"),
                           objectId);
    // Empty when there is no row or the definition is NULL; moduleScript turns that into an error.
    return rows.count() > 0 ? rows.text(0, "definition") : QString();
}

QList<ParameterDefinition> CatalogReader::parameters(int objectId) const
{
    // The row with parameter_id 0, which for functions describes the return value, is left out;
    // the rest come in declaration order.
    const CatalogRows rows(m_connection, QStringLiteral(
        "SELECT p.name, t.name AS type_name, p.max_length, p.precision, p.scale, p.is_output "
        "FROM sys.parameters p JOIN sys.types t ON t.user_type_id = p.user_type_id "
        "WHERE p.object_id = @id AND p.parameter_id > 0 ORDER BY p.parameter_id"), objectId);
    QList<ParameterDefinition> out;
    for (int r = 0; r < rows.count(); ++r)
        out.append({rows.text(r, "name"), typeAt(rows, r, "type_name"), rows.flag(r, "is_output")});
    return out;
}

} // namespace scripting
