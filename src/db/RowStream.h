// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/CommandRunner.h"
#include "db/DbError.h"

#include <QElapsedTimer>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace db {

class Connection;

// Reads a command's batch on a thread of its own and hands the kept result's rows over in pieces
// as they come, so that they can be shown while the rest are read. The first piece is handed
// over at once; later ones gather for a moment (or up to a segment of rows), so that the side
// that takes them is not woken for every block. The batch is read to its end as CommandRunner
// reads it: its messages and other results go to the runner's listener meanwhile.
//
// Thread contract: one owner thread starts, waits, takes and finishes; the reading thread only
// fills. wake() is called on the reading thread whenever a piece or the end is there and the
// owner has not yet been woken for an earlier one.
class RowStream : public RowSink
{
public:
    RowStream(CommandRunner &runner, Connection *connection, QString sql, std::function<void()> wake);
    ~RowStream() override; // stops the reading and waits for the thread

    void start();
    // Blocks until the first rows of a result still being read, or the end, are there.
    void waitForFirstRows();
    // The pieces handed over since the last call; ended() once the batch is read to its end.
    std::vector<RowStore> take();
    bool ended() const;
    // Once ended: the result's columns (no value when the batch had no result with columns) and
    // the batch's error, if any.
    const std::optional<ResultCopy> &result() const { return m_result; }
    const std::optional<DbError> &error() const { return m_error; }
    const QList<Field> &fields() const { return m_fields; }
    const QList<ColumnType> &types() const { return m_types; }

    void stop();   // any thread: the reading ends soon after ("Stopped by the user.")
    void waitForEnd(); // any thread
    void finish();     // waits for the end and joins the thread
    std::thread::id readingThread() const { return m_thread.get_id(); }

    void columns(const QList<Field> &fields, const QList<ColumnType> &types) override;
    void rows(RowStore &rows, bool last) override;
    bool takeBack(RowStore &rows) override;

private:
    void read();
    void handOver(RowStore &&piece); // reading thread

    CommandRunner &m_runner;
    Connection *m_connection;
    QString m_sql;
    std::function<void()> m_wake;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<RowStore> m_pieces;
    bool m_rowsComplete = false; // the kept result's rows are all read (the batch may go on)
    bool m_ended = false;
    bool m_woken = false; // the owner was woken and has not taken since
    bool m_shown = false; // the owner went on with the first rows before the end
    QList<Field> m_fields;
    QList<ColumnType> m_types;
    std::optional<ResultCopy> m_result;
    std::optional<DbError> m_error;

    // Reading thread only.
    QElapsedTimer m_sinceHandOver;
    bool m_firstHandedOver = false;
};

} // namespace db
