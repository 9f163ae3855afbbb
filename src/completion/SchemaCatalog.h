// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "completion/SchemaNames.h"

namespace db {
class Connection;
}

namespace completion {

// Reads what completion offers of database (the connection's current one when empty) through
// connection: the server's databases, the database's schemas, its tables and views with their
// columns, and its stored procedures, from sys.databases and the INFORMATION_SCHEMA views.
// Throws db::DbError.
SchemaNames readSchemaNames(db::Connection &connection, const QString &database);

} // namespace completion
