// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchStatement.h"

namespace db {

class Connection;

// Sends the statements of a batch update in one transaction with their values bound as
// parameters. Every statement must change exactly one row; otherwise, and on any error, the
// whole transaction is rolled back and DbError says why:
//   0 rows:  "The row was changed or deleted by someone else."
//   n rows:  "The row is not unique: n rows would change."
// Returns, per statement, the identity value an insert received (invalid for the others).
QList<QVariant> runBatch(Connection *connection, const QList<Field> &fields,
                         const QList<BatchStatement> &statements);

} // namespace db
