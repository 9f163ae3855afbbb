#pragma once

#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/FieldTypeMapping.h"
#include "db/ResultSource.h"
#include "db/RowStore.h"

#include <QVariant>
#include <map>
#include <mutex>
#include <vector>

namespace db {

// A change kept in the client copy until updateBatch() sends it.
struct PendingChange
{
    enum Kind { Modified, Inserted, Deleted };
    Kind kind = Modified;
    int storeRow = -1;        // the row's original values; -1 for an inserted row
    QList<QVariant> values;   // current values (Modified, Inserted)
};

// One visible row: its original values in the store and, when changed, its pending change.
struct RowSlot
{
    int storeRow = -1;
    int pendingId = -1;
};

class DataSet::Impl
{
public:
    explicit Impl(DataSet *q) : q(q) {}

    DataSet *q;
    Connection *connection = nullptr;
    QStringList lines;
    LockType lockType = LockType::ReadOnly;
    int commandTimeout = 30;

    bool active = false;
    QList<Field> fields;
    QList<ColumnType> types;
    RowStore store;
    std::vector<RowSlot> rows;       // visible rows in order
    std::vector<int> committedRows;  // store rows in order as last read or sent (for cancelBatch)
    std::map<int, PendingChange> pending; // by id, in the order changes were made
    int nextPendingId = 0;

    int current = -1;
    bool bof = true;
    bool eof = true;

    DataSetState state = DataSetState::Inactive;
    QList<QVariant> editBuffer;
    int editRow = -1;

    QString readOnlyReason;
    ResultSource source; // base table and row identity (batch-optimistic only)

    int disabled = 0;
    bool changedWhileDisabled = false;

    std::mutex runningMutex;
    void *running = nullptr; // statement handle while a command runs (for cancel)

    // Values
    QVariant storedValue(int storeRow, int column) const;
    QVariant rowValue(int row, int column) const;
    QList<QVariant> storedRow(int storeRow) const;
    int appendStoreRow(const QList<QVariant> &values); // committed values -> new store row

    // Notifications respecting disableControls()
    void notify(void (DataSet::*signal)());
    void resetPosition();
    void setCurrent(int row, bool atBof, bool atEof);
    void checkActive() const;
    void checkBrowse(); // posts an edit in progress before moving
};

} // namespace db
