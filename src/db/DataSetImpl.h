// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/CommandRunner.h"
#include "db/CursorPosition.h"
#include "db/DataSet.h"
#include "db/ResultSource.h"
#include "db/RowChanges.h"
#include "db/StoredRows.h"

namespace db {

// The data set's parts, each with one job: the command runner (execution and results), the
// stored rows with the cursor position over the visible rows, the row changes (edit buffer
// and pending changes) and, in updateBatch, the write-back; and the pieces of its interface
// (command, cursor, editing), which reach these parts. The facade keeps the state they share
// and sends the notifications.
class DataSet::Impl
{
public:
    explicit Impl(DataSet *q) : q(q), command(*q), cursor(*q), editing(*q) {}

    DataSet *q;
    Connection *connection = nullptr;
    DataSetCommand command;
    DataSetCursor cursor;
    DataSetEditing editing;
    CommandRunner runner;

    bool active = false;
    QList<Field> fields;
    StoredRows stored;
    RowChanges changes;
    CursorPosition position;

    QString readOnlyReason;
    ResultSource source; // base table and row identity (batch-optimistic only)

    int disabled = 0;
    bool changedWhileDisabled = false;

    DataSetState state() const;
    QVariant rowValue(int row, int column) const { return changes.value(stored, row, column); }

    // Notifications respecting disableControls()
    void notify(void (DataSet::*signal)());
    void resetPosition();
    void insertAt(int row); // a new record there, being inserted
    void checkActive() const;
    void checkBrowse(); // posts an edit in progress before moving
};

} // namespace db
