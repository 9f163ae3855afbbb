// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/WriteBack.h"

#include "db/BatchRunner.h"
#include "db/Connection.h"
#include "db/ConnectionImpl.h"
#include "db/DbError.h"
#include "db/ResultSource.h"
#include "db/StoredRows.h"

namespace db {

WriteBackPlan planWriteBack(const ResultSource &source, const RowChanges &changes, const StoredRows &stored)
{
    WriteBackPlan plan;
    for (const auto &[id, change] : changes.pending()) {
        if (change.kind == PendingChange::Deleted) {
            plan.statements.append(deleteStatement(source, stored.row(change.storeRow)));
            plan.insertIds.append(-1);
        }
    }
    for (const auto &[id, change] : changes.pending()) {
        if (change.kind == PendingChange::Modified) {
            BatchStatement st = updateStatement(source, stored.row(change.storeRow), change.values);
            if (!st.isEmpty()) {
                plan.statements.append(st);
                plan.insertIds.append(-1);
            }
        } else if (change.kind == PendingChange::Inserted) {
            plan.statements.append(insertStatement(source, change.values));
            plan.insertIds.append(id);
        }
    }
    return plan;
}

void writeBack(Connection *connection, const ResultSource &source, RowChanges &changes, StoredRows &stored)
{
    const WriteBackPlan plan = planWriteBack(source, changes, stored);
    QList<QVariant> identities;
    try {
        // Through the program's wait: a row locked by another session holds the statement up
        // to the command time-out, and Stop cancels it.
        connection->impl()->runCall([&] { identities = runBatch(connection, source.fields, plan.statements); });
    } catch (const DbError &) {
        if (connection->impl()->linkLost())
            connection->close(); // the next attempt connects afresh
        throw;
    }
    for (qsizetype i = 0; i < plan.statements.size(); ++i) {
        const int column = plan.statements.at(i).identityColumn;
        if (plan.insertIds.at(i) >= 0 && column >= 0 && identities.at(i).isValid())
            changes.setPendingValue(plan.insertIds.at(i), column,
                                    source.fields.at(column).type == core::FieldType::ftLargeint
                                        ? identities.at(i)
                                        : QVariant(identities.at(i).toInt()));
    }
    changes.commit(stored);
}

} // namespace db
