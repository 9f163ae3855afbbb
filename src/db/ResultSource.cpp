// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ResultSource.h"

#include "core/PlainSelect.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/TableCatalog.h"

#include <QSet>

namespace db {

namespace {

// One row of the server's description of the result: whether the column is hidden, its 1-based
// position, where its values come from and the flags editing needs.
struct SourceColumn
{
    bool hidden = false;
    int ordinal = 0;
    QString database, schema, table, column;
    bool identity = false, key = false, updateable = false, computed = false;
};

// Turns each row of sp_describe_first_result_set in browse mode into a SourceColumn, hidden ones
// included, in the server's order. Throws DbError when the answer lacks the ordinal, table or
// column. Any other missing column reads as false or empty text.
QList<SourceColumn> readSourceColumns(Connection *connection, const QString &sql)
{
    DataSet meta(connection);
    // The statement goes in as an N'...' literal with its quotes doubled, so a quote inside sql
    // does not end the argument.
    meta.command().setText(QStringLiteral("EXEC sp_describe_first_result_set @tsql = %1, @params = NULL, "
                                       "@browse_information_mode = 1")
                            .arg(unicodeLiteral(sql)));
    meta.open();
    // A negative index marks a column the answer lacks; flag and text below read such a column as
    // false or empty.
    const auto index = [&](const char *name) { return meta.fieldIndex(QLatin1String(name)); };
    const int hidden = index("is_hidden"), ordinal = index("column_ordinal"),
              database = index("source_database"), schema = index("source_schema"),
              table = index("source_table"), column = index("source_column"),
              identity = index("is_identity_column"), key = index("is_part_of_unique_key"),
              updateable = index("is_updateable"), computed = index("is_computed_column");
    if (ordinal < 0 || table < 0 || column < 0)
        throw DbError(QStringLiteral("The server's description of the result lacks its source columns."));
    const auto flag = [&](int c) { return c >= 0 && meta.current().asBoolean(c); };
    const auto text = [&](int c) { return c >= 0 ? meta.current().asString(c) : QString(); };
    QList<SourceColumn> list;
    for (meta.cursor().first(); !meta.cursor().eof(); meta.cursor().next()) {
        SourceColumn s;
        s.hidden = flag(hidden);
        s.ordinal = meta.current().asInteger(ordinal);
        s.database = text(database);
        s.schema = text(schema);
        s.table = text(table);
        s.column = text(column);
        s.identity = flag(identity);
        s.key = flag(key);
        // Unlike the other flags, a missing is_updateable counts as true.
        s.updateable = updateable < 0 || flag(updateable);
        s.computed = flag(computed);
        list.append(s);
    }
    return list;
}

// Gives the fields their source columns (one per field, in order), the key and the reason
// when nothing can be changed. Without every key column in the result rows are found by their
// values instead.
void applySource(ResultSource &source, const QList<SourceColumn> &visible, bool allKeysVisible)
{
    bool anyWritable = false;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const SourceColumn &c = visible.at(i);
        // fields[i] pairs with visible[i]; both callers first check that the two lists are the
        // same size.
        Field &f = source.fields[i];
        f.baseSchema = c.schema;
        f.baseTable = c.table;
        f.baseColumn = c.column;
        // Key and identity count only for a column with a source table; a column without one is
        // always read-only.
        f.isKey = c.key && !c.table.isEmpty();
        f.readOnly = c.table.isEmpty() || c.identity || c.computed || !c.updateable;
        anyWritable = anyWritable || !f.readOnly;
        // With several identity columns the last one is kept.
        if (c.identity && !c.table.isEmpty())
            source.identityColumn = static_cast<int>(i);
        if (f.isKey)
            source.keyColumns.append(static_cast<int>(i));
        // Database, schema and table come from the last column naming a table; callers only get
        // here with a single source table.
        if (!c.table.isEmpty()) {
            source.database = c.database;
            source.schema = c.schema;
            source.table = c.table;
        }
    }
    // A key partly missing from the result cannot identify a row, so none is kept; example: a key
    // of (A, B) with only A selected leaves keyColumns empty.
    if (!allKeysVisible)
        source.keyColumns.clear();
    if (!anyWritable) {
        source.readOnlyReason = QStringLiteral("None of the result's columns can be changed "
                                               "(they are computed, identity or expression columns).");
    }
}

// The column of the table a result column names: the one spelt so, else the only one that
// differs just in case.
const CatalogColumn *findColumn(const CatalogTable &table, const QString &name)
{
    const CatalogColumn *found = nullptr;
    int alike = 0;
    for (const CatalogColumn &c : table.columns) {
        // An exact match wins at once, even after columns that differ only in case.
        if (c.name == name)
            return &c;
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            found = &c;
            ++alike;
        }
    }
    // Example: columns Id and ID with name id give two alike and so no column.
    return alike == 1 ? found : nullptr;
}

// The source as the statement gives it when the server names none: a plain SELECT of one user
// table (core::plainSelect), whose result columns are matched to the table's by name, with the
// key and the flags from the catalog. False when that cannot be done.
bool describeFromStatement(Connection *connection, const QString &sql, ResultSource &source)
{
    // Only a statement core::plainSelect accepts is tried; any other gives false here.
    const std::optional<core::PlainSelect> select = core::plainSelect(sql);
    if (!select)
        return false;
    CatalogTable table;
    // A failing catalog read is not passed on: the caller gives its own read-only reason.
    try {
        table = readCatalogTable(connection, select->database, select->schema, select->table);
    } catch (const DbError &) {
        return false;
    }
    // "*" gives the table's columns in their order; a list gives the columns it names.
    const QStringList names = [&] {
        QStringList all;
        for (const CatalogColumn &c : table.columns)
            all.append(c.name);
        return select->columns.isEmpty() ? all : select->columns;
    }();
    // Each result field needs exactly one named column; example: a three-column table read with *
    // into two fields gives false.
    if (table.columns.isEmpty() || names.size() != source.fields.size())
        return false;
    QList<SourceColumn> visible;
    QSet<QString> keysSeen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const CatalogColumn *c = findColumn(table, names.at(i));
        // The field's own name must match the column taken for it, ignoring case, or the positions
        // do not line up.
        if (!c || source.fields.at(i).name.compare(names.at(i), Qt::CaseInsensitive) != 0)
            return false;
        SourceColumn s;
        s.ordinal = static_cast<int>(i) + 1;
        s.database = table.database;
        s.schema = table.schema;
        s.table = table.name;
        s.column = c->name;
        s.identity = c->identity;
        s.key = c->key;
        // Row version columns are set by the server, so they count as not updateable.
        s.updateable = !c->rowVersion;
        s.computed = c->computed;
        visible.append(s);
        if (c->key)
            keysSeen.insert(c->name);
    }
    // Every key column of the catalog table must be among the selected columns for the key to be
    // used.
    bool allKeysVisible = true;
    for (const CatalogColumn &c : table.columns)
        if (c.key && !keysSeen.contains(c.name))
            allKeysVisible = false;
    applySource(source, visible, allKeysVisible);
    return true;
}

} // namespace

// Example: it's becomes N'it''s'.
QString unicodeLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("N'") + quoted + QLatin1Char('\'');
}

// Example: a]b becomes [a]]b].
QString bracketed(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

QString qualifiedTableName(const ResultSource &source)
{
    // An empty schema is taken as dbo; example: table T with no schema or database gives
    // [dbo].[T].
    QString name = bracketed(source.schema.isEmpty() ? QStringLiteral("dbo") : source.schema)
                   + QLatin1Char('.') + bracketed(source.table);
    if (!source.database.isEmpty())
        name = bracketed(source.database) + QLatin1Char('.') + name;
    return name;
}

ResultSource describeResultSource(Connection *connection, const QString &sql, const QList<Field> &fields)
{
    // Every field starts read-only, so each early return leaves the result uneditable with
    // readOnlyReason saying why; only applySource opens fields for writing.
    ResultSource source;
    source.fields = fields;
    for (Field &f : source.fields)
        f.readOnly = true;
    QList<SourceColumn> columns;
    try {
        columns = readSourceColumns(connection, sql);
    } catch (const DbError &e) {
        source.readOnlyReason = QStringLiteral("The server cannot tell where the result's rows come "
                                               "from, so they cannot be changed: ")
                                + e.message();
        return source;
    }

    QList<SourceColumn> visible;
    QSet<QString> tables;
    QList<QString> tableOrder;
    for (const SourceColumn &c : columns) {
        // Hidden columns stay out of the visible list but still count toward the set of source
        // tables.
        if (!c.hidden)
            visible.append(c);
        if (c.table.isEmpty())
            continue;
        // The database is part of the id, so one schema and table in two databases counts as two
        // tables; tableOrder keeps schema.table names, first seen first, for the message.
        const QString id = c.database + QLatin1Char('.') + c.schema + QLatin1Char('.') + c.table;
        if (!tables.contains(id)) {
            tables.insert(id);
            tableOrder.append(c.schema.isEmpty() ? c.table : c.schema + QLatin1Char('.') + c.table);
        }
    }
    // Sorted by ordinal so that visible[i] lines up with fields[i] for applySource.
    std::sort(visible.begin(), visible.end(),
              [](const SourceColumn &a, const SourceColumn &b) { return a.ordinal < b.ordinal; });
    if (visible.size() != fields.size()) {
        source.readOnlyReason = QStringLiteral("The result's columns do not match the server's "
                                               "description of them, so they cannot be changed.");
        return source;
    }
    if (tables.isEmpty()) {
        // Some servers answer without any source; then the statement itself may name the table.
        if (!core::hasFromClause(sql))
            source.readOnlyReason = QStringLiteral("No column of the result comes from a table, so "
                                                   "there is nothing to change.");
        else if (!describeFromStatement(connection, sql, source))
            source.readOnlyReason = QStringLiteral("The server did not say which table these columns come from.");
        return source;
    }
    // Example: tables A and B in schema s give "s.A, s.B" in the reason.
    if (tables.size() > 1) {
        source.readOnlyReason = QStringLiteral("The result combines rows of several tables (%1); "
                                               "only a result from a single table can be changed.")
                                    .arg(tableOrder.join(QLatin1String(", ")));
        return source;
    }

    // A key column the server lists as hidden is not among the result's fields, so the key cannot
    // be used to find rows.
    bool allKeysVisible = true;
    for (const SourceColumn &c : columns)
        if (c.hidden && c.key)
            allKeysVisible = false;
    applySource(source, visible, allKeysVisible);
    return source;
}

} // namespace db
