// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Connection;

// The column names of the result of query (a zero-row SELECT, usually), read on connection.
// A connection that was closed before is closed again, also when the query fails (DbError).
QStringList columnNames(Connection *connection, const QString &query);

} // namespace db
