// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/FieldQuery.h"

#include "db/Connection.h"
#include "db/DataSet.h"
#include "schema/SchemaText.h"

#include <stdexcept>

namespace designer {

QStringList tableFields(db::Connection *connection, const QString &database, const QString &table)
{
    if (!connection)
        throw std::runtime_error("no connection for the field query");
    const bool wasOpen = connection->isOpen();
    QString target = schema::BracketObjectName(table);
    if (!database.isEmpty())
        target = schema::BracketObjectName(database) + QLatin1Char('.') + target;
    QStringList names;
    try {
        db::DataSet query(connection);
        query.command().setText(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(target));
        query.open();
        for (const db::Field &field : query.fields())
            names.append(field.name);
    } catch (...) {
        if (!wasOpen)
            connection->close();
        throw;
    }
    if (!wasOpen)
        connection->close();
    return names;
}

} // namespace designer
