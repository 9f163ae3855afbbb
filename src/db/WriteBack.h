// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchStatement.h"
#include "db/RowChanges.h"

#include <QList>

namespace db {

class Connection;
class StoredRows;
struct ResultSource;

// The statements that write the pending changes back, in the order they are sent: deletes
// first, so that a key freed by a delete can be taken by a later insert or change; then changes
// and inserts in the order they were made. A change that leaves every column as it was sends
// nothing. insertIds holds, per statement, the pending change an insert comes from (else -1).
struct WriteBackPlan
{
    QList<BatchStatement> statements;
    QList<int> insertIds;
};
WriteBackPlan planWriteBack(const ResultSource &source, const RowChanges &changes, const StoredRows &stored);

// Sends the pending changes in one transaction. On success the identity values the inserts
// received are filled in and the changes become stored rows; on any refusal or error DbError
// is thrown and everything stays pending (a lost link closes the connection first).
void writeBack(Connection *connection, const ResultSource &source, RowChanges &changes, StoredRows &stored);

} // namespace db
