// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"
#include "db/BlockingCall.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/FieldTypeMapping.h"
#include "db/RowStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {

class Connection;

// Where the rows of the result a caller keeps go while they are read, when they are not to wait
// for the whole result: told the columns first, then after every block the rows read since it
// last took them. Told on the reading thread.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void columns(const QList<Field> &fields, const QList<ColumnType> &types) = 0;
    // rows: those read since the last piece taken; move them out to take them. last: the
    // result's rows are all read (sent also when rows is empty).
    virtual void rows(RowStore &rows, bool last) = 0;
    // The batch failed: the rows taken so far come back into rows (appended), unless they are
    // already shown where they are (false); rows that come back are told as a result set of
    // their own, as when no sink takes them.
    virtual bool takeBack(RowStore &rows) = 0;
};

// Rethrows error; when the link to the server is lost, closes the connection first (so that the
// next command connects afresh) and says so in the error's place.
[[noreturn]] void closeIfLinkLost(Connection *connection, const DbError &error);

// Runs one command on a connection: either for the rows of its first result that has columns,
// or for its effects. Waits through runBlocking, so the program's wait dialog can stop it.
// A batch is read to its end even when a statement fails, as the server goes on with it; its
// errors are thrown afterwards, as one. The listener is told, as they come, every message, every
// count of rows and every result set the caller does not keep (all of them when it runs for
// effects).
// When the link to the server is lost the connection is closed, so that the next command
// connects afresh.
class CommandRunner
{
public:
    // Seconds, 0 = none. Until set, the connection's command time-out holds.
    void setTimeout(int seconds) { m_timeout = seconds; }
    int timeout(const Connection *connection) const;

    // No value when no result of the command has columns. With a sink, that result's rows go
    // there as they are read, and the value holds its columns only.
    std::optional<ResultCopy> readFirstResult(Connection *connection, const QString &sql, RowSink *sink = nullptr);
    // The rows affected, summed over the batch; -1 when unknown.
    int runForEffects(Connection *connection, const QString &sql);

    // Told on the thread that reads the batch; see BatchListener.
    void setListener(BatchListener listener) { m_listener = std::move(listener); }

    // Any thread: stops the command that is running, if any, or the one about to run (still
    // connecting); it then ends with "Stopped by the user." (isStopped()).
    void cancel();


private:
    void readBatch(Connection *connection, const QString &sql, std::optional<ResultCopy> *first, int *affected,
                   RowSink *sink);

    std::optional<int> m_timeout;
    BatchListener m_listener;
    CallStop m_stop;
};

} // namespace db
