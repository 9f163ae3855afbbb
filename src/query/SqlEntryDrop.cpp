// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/SqlEntryDrop.h"

#include "db/ColumnNames.h"
#include "schema/SchemaText.h"

namespace query {

QString dropStatement(const QString &bracketedName, const QStringList &fieldNames, const QList<bool> &ticks,
                      bool quoted)
{
    QStringList columns;
    for (int i = 0; i < fieldNames.size(); ++i) {
        // A tick list shorter than the field list leaves the later fields out. With nothing ticked
        // the list is empty and the statement selects *.
        if (i >= ticks.size() || !ticks.at(i))
            continue;
        QString name = fieldNames.at(i);
        if (quoted)
            name =
                QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        columns.append(name);
    }
    const QString list = columns.join(QStringLiteral(", ")).trimmed();
    return QStringLiteral("Select %1 from %2")
        .arg(list.isEmpty() ? QStringLiteral("*") : list, bracketedName);
}

QString dropStatementFor(db::Connection *connection, const QString &nodeText, const QList<bool> &ticks,
                         bool quoted)
{
    // The field names come from the server first; if that call throws, no statement is built.
    const QStringList names = db::columnNames(connection, schema::fieldListQuery(nodeText));
    return dropStatement(schema::BracketObjectName(nodeText), names, ticks, quoted);
}

} // namespace query
