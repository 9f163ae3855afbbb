// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ForwardQuery.h"

#include "db/ColumnBlock.h"
#include "db/CommandRunner.h"
#include "db/ConnectionImpl.h"
#include "db/DbError.h"
#include "db/OdbcResultReader.h"

#include <atomic>

namespace db {

struct ForwardQuery::State
{
    // The statement's results are read only through this reference, so the Connection passed to
    // the constructor must outlive the query.
    explicit State(Connection &c) : connection(c) {}
    Connection &connection;
    odbc::Handle stmt;
    std::unique_ptr<OdbcResultReader> reader;
    std::unique_ptr<ColumnBlock> columns;
    // Holds the statement's call handle while a batch is under way and nullptr otherwise; cancel()
    // reads it from another thread without a lock, and nullptr means there is nothing to cancel.
    std::atomic<SQLHSTMT> running{nullptr}; // the handle the calls take
    // Set to the statement's calls before running is set, so a cancel() that sees a handle also
    // sees the calls that belong to it.
    std::atomic<const odbc::StatementCalls *> calls{&odbc::managerCalls()};
    odbc::BatchDiagnostics diag;
    BatchListener listener;
    bool open = false;
};

namespace {

// A failed call leaves n at 0, so such a result is skipped as one without columns.
SQLSMALLINT columnCount(const odbc::Handle &stmt)
{
    SQLSMALLINT n = 0;
    stmt.calls().numResultCols(stmt.call(), &n);
    return n;
}

} // namespace

ForwardQuery::ForwardQuery(Connection &connection) : d(std::make_unique<State>(connection)) {}

// The block and the reader were made on the statement, so they go before its cursor is closed.
ForwardQuery::~ForwardQuery()
{
    d->columns.reset();
    d->reader.reset();
    if (d->stmt)
        d->stmt.calls().closeCursor(d->stmt.call());
}

// Results without columns (an UPDATE's count, say) are skipped and their counts told to the
// listener, until one with columns is reached; the statement stays on that result for
// fetchColumns().
bool ForwardQuery::open(const QString &sql, int timeoutSeconds)
{
    d->columns.reset();
    d->reader.reset();
    d->diag = odbc::BatchDiagnostics();
    d->diag.setListener(d->listener);
    d->stmt = d->connection.impl()->newStatement();
    // A negative time-out is clamped to 0, which the ODBC query time-out attribute reads as no
    // limit.
    d->stmt.calls().setStmtAttr(d->stmt.call(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, timeoutSeconds))), 0);
    // calls is stored before running, so a concurrent cancel() never pairs this handle with the
    // calls of an earlier statement.
    d->calls = &d->stmt.calls();
    d->running = d->stmt.call();
    bool more = odbc::executeBatch(d->stmt, sql, d->diag);
    while (more && columnCount(d->stmt) == 0) {
        // A count is told only when the driver gives one; a failed call or -1 (unknown) tells
        // nothing.
        SQLLEN count = -1;
        if (SQL_SUCCEEDED(d->stmt.calls().rowCount(d->stmt.call(), &count)) && count >= 0)
            d->diag.rowsAffected(count);
        more = odbc::nextResult(d->stmt, d->diag);
    }
    // Checked after the loop, so an error of an earlier statement fails open() even when a later
    // result has columns.
    if (d->diag.failed()) {
        d->running = nullptr;
        throw d->diag.error();
    }
    if (!more) {
        d->running = nullptr;
        return false;
    }
    d->reader = std::make_unique<OdbcResultReader>(d->stmt);
    d->reader->describe(m_fields, m_types);
    d->open = true;
    return true;
}

// The block is made on the first call and reused; each fetch overwrites its rows.
const ColumnBlock *ForwardQuery::fetchColumns()
{
    if (!d->open || !d->reader)
        return nullptr;
    try {
        if (!d->columns) {
            d->columns = std::make_unique<ColumnBlock>();
            d->columns->attach(d->stmt, m_types, ColumnBlock::RowsPerBlock, &d->diag);
        }
        return d->columns->fetch() ? d->columns.get() : nullptr;
    } catch (const DbError &e) {
        // fail() never returns, so no value follows.
        fail(e);
    }
}

void ForwardQuery::close()
{
    if (!d->open)
        return;
    d->open = false;
    // Read before the block is reset; -1 when no block was fetched, and then no count is told.
    const qint64 count = d->columns ? d->columns->serverCount() : -1;
    d->columns.reset();
    d->reader.reset();
    if (count >= 0)
        d->diag.rowsAffected(count);
    d->diag.release();
    // Every remaining result is read, so the messages and errors of later statements reach diag.
    while (odbc::nextResult(d->stmt, d->diag)) {
    }
    d->running = nullptr;
    if (d->diag.failed())
        fail(d->diag.error());
}

void ForwardQuery::fail(const DbError &error)
{
    // The statement goes before the connection it belongs to may be closed.
    d->open = false;
    d->running = nullptr;
    d->columns.reset();
    d->reader.reset();
    d->stmt.reset();
    closeIfLinkLost(&d->connection, error);
}

void ForwardQuery::setListener(BatchListener listener)
{
    d->listener = std::move(listener);
    d->diag.setListener(d->listener);
}

void ForwardQuery::cancel()
{
    if (SQLHSTMT stmt = d->running.load())
        d->calls.load()->cancel(stmt);
}

} // namespace db
