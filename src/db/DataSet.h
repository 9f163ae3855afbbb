// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"
#include "db/DataSetCommand.h"
#include "db/DataSetCursor.h"
#include "db/DataSetEditing.h"
#include "db/Field.h"
#include "db/RecordValues.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {

class Connection;

// A query on a Connection with a client-side copy of all rows of its first result that has
// columns (the "static cursor"). Serves the result query, the schema tree's field lists and the
// users query. The facade runs the command and hands out the rows; its pieces do the rest:
// command() what runs, cursor() the current record, current() that record's values typed,
// editing() the changes.
//
// Record numbers are 0-based here (cursor().recNo() == -1 when there is no current record).
// Notifications are signals; disableControls()/enableControls() suspend them (nested), and
// enableControls() of the outermost level sends one dataChanged() so bound controls catch up.
// Thread contract: one thread uses a DataSet; cancel() may be called from any thread.
class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(Connection *connection = nullptr, QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *connection);
    Connection *connection() const;
    DataSetCommand &command();
    const DataSetCommand &command() const;

    void open();    // opens the connection if closed; throws DbError, also when there are no rows
    // Like open(), but a command that returns no result set has simply run: false, still closed.
    bool openIfRows();
    int execute();  // runs the command for its effects, returns rows affected (-1 unknown)
    void close();
    bool isActive() const;
    void cancel();  // any thread: stop a running open/execute

    // Streaming: an open whose result is still being read once a block of rows is in returns
    // then, with those rows; the rest arrive behind them (read on a thread of their own, taken in
    // on this one from its event loop: rowsArrived), until fetchEnded. Meanwhile the rows cannot
    // be changed, and the connection's next use first waits for the reading to end. Off by
    // default: an open returns with every row.
    void setStreaming(bool on);
    bool isFetching() const;
    // Ends the reading soon; the rows read so far stay (fetchEnded follows, Stopped).
    void stopFetch();
    // Waits for the rest of the rows, through the program's wait (whose Stop ends the reading).
    void finishFetch();
    enum class FetchEnd { Complete, Stopped, Failed };
    // How the last streamed reading ended, and its error for Failed.
    FetchEnd fetchEnd() const;
    QString fetchError() const;
    // What the rows cannot be changed for while they arrive.
    static const QString ArrivingText;
    // Told, while an open or execute reads its batch, every message, count of rows and result set
    // the data set does not keep, in order, on the thread that reads (see CommandRunner).
    void setListener(BatchListener listener);
    // A copy of the rows as they were read, for showing them apart once the data set moves on;
    // null when it is not open.
    std::shared_ptr<const ResultCopy> readRows() const;

    const QList<Field> &fields() const;
    const Field &field(int index) const;
    int fieldCount() const;
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent

    // The values of any row (for the grid and exports): an invalid QVariant for NULL, otherwise
    // by field type: ftBoolean bool; ftWord, ftSmallint, ftInteger int; ftLargeint qint64;
    // ftFloat double; ftBCD QString with exactly four decimal places ("12.5000"); ftFMTBcd
    // QString with the server's exact digits; ftDate QDate; ftTime QTime; ftDateTime QDateTime in
    // Qt::UTC (no time-zone shifts), except datetime2 and time columns: core::FineTime (all seven
    // fraction digits; it converts to QTime and QDateTime); ftBytes, ftVarBytes, ftBlob
    // QByteArray; ftGuid QString "{XXXXXXXX-...}"; text types and everything else QString.
    // datetime keeps milliseconds.
    int recordCount() const;
    // Among rows first .. first + count - 1 as read (before any change), the one whose value in
    // the column is likely the widest as text (see StoredRows::widestRow); -1 when none.
    int widestRow(int column, int first, int count) const;
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;

    DataSetCursor &cursor();
    const DataSetCursor &cursor() const;
    RecordValues current() const; // the current record's values, typed
    DataSetEditing &editing();
    const DataSetEditing &editing() const;

    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

signals:
    void opened();
    void closed();
    void recordMoved();
    void dataChanged();
    void stateChanged();
    void afterPost();
    void afterDelete();
    // More rows came in at the end (streaming): rows first .. first + count - 1.
    void rowsArrived(int first, int count);
    void fetchEnded();

private:
    friend class DataSetCommand;
    friend class DataSetCursor;
    friend class DataSetEditing;
    class Impl; // the parts the facade is made of (DataSetImpl.h)
    std::unique_ptr<Impl> d;
};

} // namespace db
