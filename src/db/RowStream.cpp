// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/RowStream.h"

#include "db/ColumnBlock.h"

namespace db {

namespace {

// How long later pieces gather before they are handed over: long enough that the side that
// shows them is not woken for every block, short enough that rows keep flowing into view.
constexpr qint64 kGatherMs = 50;
// The first rows go over as soon as a whole block is read, or after this long. A result that
// ends sooner arrives whole, as if it had not been streamed.
constexpr qint64 kFirstMs = 200;

} // namespace

RowStream::RowStream(CommandRunner &runner, Connection *connection, QString sql, std::function<void()> wake)
    : m_runner(runner), m_connection(connection), m_sql(std::move(sql)), m_wake(std::move(wake))
{
}

RowStream::~RowStream()
{
    if (m_thread.joinable()) {
        stop();
        finish();
    }
}

void RowStream::start()
{
    m_thread = std::thread([this] { read(); });
}

void RowStream::read()
{
    std::optional<ResultCopy> result;
    std::optional<DbError> error;
    try {
        result = m_runner.readFirstResult(m_connection, m_sql, this);
    } catch (const DbError &e) {
        error = e;
    } catch (const std::exception &e) {
        error = DbError(QString::fromLocal8Bit(e.what()));
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = std::move(result);
        m_error = std::move(error);
        m_ended = true;
        wake = !std::exchange(m_woken, true);
    }
    m_changed.notify_all();
    if (wake && m_wake)
        m_wake();
}

void RowStream::columns(const QList<Field> &fields, const QList<ColumnType> &types)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fields = fields;
        m_types = types;
    }
    m_sinceHandOver.start();
}

void RowStream::rows(RowStore &rows, bool last)
{
    if (last) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rowsComplete = true;
    }
    if (rows.rowCount() == 0)
        return;
    const bool due = last || rows.rowCount() >= RowStore::SegmentRows
                     || (m_firstHandedOver ? m_sinceHandOver.elapsed() >= kGatherMs
                                           : rows.rowCount() >= ColumnBlock::RowsPerBlock
                                                     || m_sinceHandOver.elapsed() >= kFirstMs);
    if (!due)
        return;
    RowStore piece(rows.kinds());
    std::swap(piece, rows);
    piece.squeeze();
    m_firstHandedOver = true;
    m_sinceHandOver.start();
    handOver(std::move(piece));
}

void RowStream::handOver(RowStore &&piece)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pieces.push_back(std::move(piece));
        wake = !std::exchange(m_woken, true);
    }
    m_changed.notify_all();
    if (wake && m_wake)
        m_wake();
}

void RowStream::waitForFirstRows()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Rows of a result that is read to its end wait for the batch's end: they come whole.
    m_changed.wait(lock, [this] { return m_ended || (!m_pieces.empty() && !m_rowsComplete); });
    m_shown = !m_ended;
}

bool RowStream::takeBack(RowStore &rows)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_shown)
        return false;
    for (RowStore &piece : m_pieces)
        rows.append(std::move(piece));
    m_pieces.clear();
    return true;
}

std::vector<RowStore> RowStream::take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_woken = false;
    return std::exchange(m_pieces, {});
}

bool RowStream::ended() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

void RowStream::stop()
{
    m_runner.cancel();
}

void RowStream::waitForEnd()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ended; });
}

void RowStream::finish()
{
    waitForEnd();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace db
