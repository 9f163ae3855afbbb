// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ColumnNames.h"

#include "db/Connection.h"
#include "db/DataSet.h"

namespace db {

QStringList columnNames(Connection *connection, const QString &query)
{
    // Read before the data set opens, since opening may connect; only a connection this call found
    // closed is closed again, on the failing path before the rethrow as on the succeeding one.
    const bool wasOpen = connection->isOpen();
    QStringList names;
    try {
        DataSet fields(connection);
        fields.command().setText(query);
        fields.open();
        for (const Field &field : fields.fields())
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

} // namespace db
