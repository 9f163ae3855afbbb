// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace db {
class Connection;
}

namespace designer {

// The fields of table (as the tree shows it, "dbo.Orders") of database, from a query that reads no
// rows, named in full so that a table of another database than the connection's current one, or
// with odd characters in its name, works. The connection is left open or closed as it was found.
// Throws DbError when the query fails.
QStringList tableFields(db::Connection *connection, const QString &database, const QString &table);

} // namespace designer
