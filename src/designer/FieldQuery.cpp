// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/FieldQuery.h"

#include "db/ColumnNames.h"
#include "schema/SchemaText.h"

#include <stdexcept>

namespace designer {

QStringList tableFields(db::Connection *connection, const QString &database, const QString &table)
{
    // A null connection throws std::runtime_error, not DbError.
    if (!connection)
        throw std::runtime_error("no connection for the field query");
    QString target = schema::BracketObjectName(table);
    if (!database.isEmpty())
        target = schema::BracketObjectName(database) + QLatin1Char('.') + target;
    // WHERE 1=0 returns no rows, so only the column names come back; the database prefix is added
    // only when one is given.
    return db::columnNames(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(target));
}

} // namespace designer
