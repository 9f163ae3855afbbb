// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace query {

// The statement a table or view dropped on the SQL entry becomes: "Select " + the ticked fields
// + " from " + the bracketed name, or "Select * from " + name when none is ticked. Field i is
// paired with tick i; a field without a tick (its column nodes were never listed) counts as not
// ticked. With quoted set every field name stands in double quotation marks (a quotation mark
// inside a name doubled, so the name cannot end the quoting early).
QString dropStatement(const QString &bracketedName, const QStringList &fieldNames, const QList<bool> &ticks,
                      bool quoted);

// Learns the object's fields through connection with a query that reads no rows and builds the
// statement for nodeText ("dbo.Orders"). The connection is left open or closed as it was found,
// also when the query fails. Throws DbError (the object is gone, the server is unreachable).
QString dropStatementFor(db::Connection *connection, const QString &nodeText, const QList<bool> &ticks,
                         bool quoted);

} // namespace query
