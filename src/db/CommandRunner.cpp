// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/CommandRunner.h"

#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/ConnectionImpl.h"
#include "db/DbError.h"
#include "db/OdbcResultReader.h"

namespace db {

// A lost link leaves the handle useless: closing lets the next command connect afresh. The
// driver's first report of it can be a bare "Unknown error"; say what happened instead.
void closeIfLinkLost(Connection *connection, const DbError &error)
{
    const bool lost = connection->impl()->linkLost();
    if (!lost && !error.sqlState().startsWith(QLatin1String("08")))
        throw error;
    connection->close();
    if (lost)
        throw DbError(QStringLiteral("The connection to the server was lost."), error.nativeError(),
                      QStringLiteral("08S01"));
    throw error;
}

namespace {

SQLSMALLINT columnCount(const odbc::Handle &stmt)
{
    SQLSMALLINT n = 0;
    stmt.calls().numResultCols(stmt.call(), &n);
    return n;
}

odbc::Handle newStatement(Connection *connection, int timeout)
{
    odbc::Handle stmt = connection->impl()->newStatement();
    if (timeout != connection->commandTimeout())
        stmt.calls().setStmtAttr(stmt.call(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, timeout))), 0);
    return stmt;
}

// Waits through the program's wait, whose Stop cancels the command; a lost link closes the
// connection.
void runWaiting(CallStop &stop, Connection *connection, const std::function<void()> &work)
{
    try {
        runStoppable(stop, work);
    } catch (const DbError &e) {
        closeIfLinkLost(connection, e);
    }
}

} // namespace

int CommandRunner::timeout(const Connection *connection) const
{
    if (m_timeout)
        return *m_timeout;
    return connection ? connection->commandTimeout() : 30;
}

namespace {

// The rows go to the copy, or to the sink as they come.
ResultCopy readResult(const odbc::Handle &stmt, int seconds, odbc::BatchDiagnostics &said, qint64 &count,
                      RowSink *sink)
{
    ResultCopy copy;
    OdbcResultReader reader(stmt);
    reader.describe(copy.fields, copy.types);
    QList<RowStore::Kind> kinds;
    for (const ColumnType &t : copy.types)
        kinds.append(OdbcResultReader::storeKind(t.form));
    copy.store = RowStore(kinds);
    std::function<void(RowStore &)> afterBlock;
    if (sink) {
        sink->columns(copy.fields, copy.types);
        afterBlock = [sink](RowStore &rows) { sink->rows(rows, false); };
    }
    try {
        count = reader.fetchAll(copy.types, copy.store, ColumnBlock::RowsPerBlock, &said, afterBlock);
    } catch (const DbError &e) {
        if (sink)
            sink->rows(copy.store, true);
        throw timeoutText(e, seconds);
    }
    if (sink)
        sink->rows(copy.store, true);
    copy.store.squeeze();
    return copy;
}

// The rows a finished statement affected or returned, as the server counted them; -1 when it
// gave no count (SET NOCOUNT ON, or a statement that counts nothing).
qint64 rowCount(const odbc::Handle &stmt)
{
    SQLLEN count = -1;
    if (!SQL_SUCCEEDED(stmt.calls().rowCount(stmt.call(), &count)))
        return -1;
    return count;
}

} // namespace

void CommandRunner::readBatch(Connection *connection, const QString &sql, std::optional<ResultCopy> *first,
                              int *affected, RowSink *sink)
{
    connection->impl()->settle(); // here, on the caller's thread, where the reading can be waited for
    const int seconds = timeout(connection);
    const auto work = [&] {
        odbc::Handle stmt = newStatement(connection, seconds);
        PublishedStatement running(m_stop, stmt);
        odbc::BatchDiagnostics batch;
        batch.setListener(m_listener);
        bool more = odbc::executeBatch(stmt, sql, batch);
        while (more) {
            if (columnCount(stmt) == 0) {
                const qint64 count = rowCount(stmt);
                if (count >= 0) {
                    batch.rowsAffected(count);
                    if (affected)
                        *affected = (*affected < 0 ? 0 : *affected) + static_cast<int>(count);
                }
            } else {
                qint64 count = -1;
                const bool kept = first && !*first;
                ResultCopy copy = readResult(stmt, seconds, batch, count, kept ? sink : nullptr);
                if (kept) {
                    *first = std::move(copy);
                    batch.resultSet(nullptr); // marks where the kept result came
                } else
                    batch.resultSet(std::make_shared<const ResultCopy>(std::move(copy)));
                if (count >= 0)
                    batch.rowsAffected(count);
                batch.release();
            }
            more = odbc::nextResult(stmt, batch);
        }
        if (batch.failed()) {
            // The batch went on after its error: the rows it returned are still shown.
            if (first && *first && (!sink || sink->takeBack((*first)->store))) {
                batch.resultSet(std::make_shared<const ResultCopy>(std::move(**first)), true);
                first->reset();
            }
            throw timeoutText(batch.error(), seconds);
        }
    };
    runWaiting(m_stop, connection, work);
}

std::optional<ResultCopy> CommandRunner::readFirstResult(Connection *connection, const QString &sql, RowSink *sink)
{
    std::optional<ResultCopy> result;
    readBatch(connection, sql, &result, nullptr, sink);
    return result;
}

int CommandRunner::runForEffects(Connection *connection, const QString &sql)
{
    int affected = -1;
    readBatch(connection, sql, nullptr, &affected, nullptr);
    return affected;
}

void CommandRunner::cancel()
{
    m_stop.requestStop();
}

} // namespace db
