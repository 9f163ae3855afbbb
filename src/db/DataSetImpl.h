// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/CommandRunner.h"
#include "db/CursorPosition.h"
#include "db/DataSet.h"
#include "db/ResultSource.h"
#include "db/RowChanges.h"
#include "db/RowStream.h"
#include "db/StoredRows.h"

#include <memory>
#include <optional>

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

    bool streaming = false;
    std::unique_ptr<RowStream> stream; // while rows arrive
    QString streamSql;
    bool stopAsked = false; // stopFetch(): whatever the reading ends with, the user stopped it
    FetchEnd fetchEnd = FetchEnd::Complete;
    QString fetchError;

    bool openStreamed(const QString &sql);
    void takeRows();      // the pieces that came, and the end when it came
    void endFetch();      // the reading has ended: the stream goes, the rows are complete
    void dropStream();    // closing while rows arrive: stop, wait, forget
    void describeSource(const QString &sql); // after the rows: can they be changed, and where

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
