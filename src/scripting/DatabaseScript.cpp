// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/DatabaseScript.h"

#include "scripting/CatalogReader.h"
#include "scripting/ObjectScript.h"
#include "scripting/TableScript.h"

#include "db/BlockingCall.h"

#include <QSet>
#include <algorithm>

namespace scripting {

namespace {

// Case-folded key for set lookups, so [Sales].[Order] and [sales].[ORDER] match: both give
// "sales.order".
QString nameKey(const ObjectName &name)
{
    return name.schema.toLower() + QLatin1Char('.') + name.name.toLower();
}

// The tables with those they refer to first, as far as that can be; tables that refer to each
// other in a circle keep their catalog order.
QList<TableDefinition> dependencyOrder(QList<TableDefinition> tables)
{
    // Repeatedly takes the first remaining table whose keys all point at itself or at an already
    // placed table. Example: A refers to B and B to nothing; A is not ready, so B goes first, then
    // A. If A and B refer to each other, neither is ready and A is taken as it stands.
    QList<TableDefinition> ordered;
    QSet<QString> placed;
    while (!tables.isEmpty()) {
        const auto ready = [&placed](const TableDefinition &table) {
            return std::all_of(table.foreignKeys.cbegin(), table.foreignKeys.cend(), [&](const ForeignKeyDefinition &key) {
                return key.referenced == table.name || placed.contains(nameKey(key.referenced));
            });
        };
        auto next = std::find_if(tables.begin(), tables.end(), ready);
        if (next == tables.end())
            next = tables.begin(); // a circle: its keys come after the last table
        placed.insert(nameKey(next->name));
        ordered.append(*next);
        tables.erase(next);
    }
    return ordered;
}

} // namespace

QString scriptDatabase(db::Connection *connection, const ScriptProgress &progress)
{
    const CatalogReader reader(connection);
    QString text;
    for (const QString &schema : reader.schemas())
        text += batch(QStringLiteral("CREATE SCHEMA %1").arg(quotedName(schema)));

    const QList<CatalogObject> objects = reader.objects();
    const int total = int(objects.size());
    int done = 0;
    // Counts one object and asks progress whether to go on; throwing here drops all text built so
    // far.
    const auto step = [&] {
        ++done;
        if (progress && !progress(done, total))
            throw db::stoppedError();
    };

    QList<TableDefinition> tables;
    QList<CatalogObject> modules;
    for (const CatalogObject &object : objects) {
        if (object.kind == ObjectKind::Table) {
            tables.append(reader.table(object));
            step();
        } else if (object.isModule()) {
            modules.append(object);
        }
    }

    // Holds each table as it is written, the current one included, so a self-reference goes out
    // right after its own table.
    QSet<QString> created;
    QString laterKeys;
    for (const TableDefinition &table : dependencyOrder(tables)) {
        created.insert(nameKey(table.name));
        text += createTableText(table) + indexesText(table);
        // Two copies that differ only in which foreign keys they keep: now gets keys to tables
        // already created, later the rest.
        TableDefinition now = table, later = table;
        now.foreignKeys.clear();
        later.foreignKeys.clear();
        for (const ForeignKeyDefinition &key : table.foreignKeys)
            (created.contains(nameKey(key.referenced)) ? now : later).foreignKeys.append(key);
        text += foreignKeysText(now) + triggersText(table);
        laterKeys += foreignKeysText(later);
    }
    // Every table exists by this point, so all deferred keys can be added.
    text += laterKeys;

    // Modules are scripted in ascending object id.
    std::sort(modules.begin(), modules.end(), [](const CatalogObject &a, const CatalogObject &b) { return a.id < b.id; });
    for (const CatalogObject &module : modules) {
        text += scriptObject(connection, module, ScriptForm::Create);
        step();
    }
    return text;
}

} // namespace scripting
