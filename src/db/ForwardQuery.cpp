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
    explicit State(Connection &c) : connection(c) {}
    Connection &connection;
    odbc::Handle stmt;
    std::unique_ptr<OdbcResultReader> reader;
    std::unique_ptr<ColumnBlock> columns;
    std::atomic<SQLHSTMT> running{nullptr};
    odbc::BatchDiagnostics diag;
    bool open = false;
};

namespace {

SQLSMALLINT columnCount(const odbc::Handle &stmt)
{
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt.get(), &n);
    return n;
}

} // namespace

ForwardQuery::ForwardQuery(Connection &connection) : d(std::make_unique<State>(connection)) {}

ForwardQuery::~ForwardQuery()
{
    d->columns.reset();
    d->reader.reset();
    if (d->stmt)
        SQLCloseCursor(d->stmt.get());
}

bool ForwardQuery::open(const QString &sql, int timeoutSeconds)
{
    d->columns.reset();
    d->reader.reset();
    d->diag = odbc::BatchDiagnostics();
    d->stmt = d->connection.impl()->newStatement();
    SQLSetStmtAttr(d->stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, timeoutSeconds))), 0);
    d->running = d->stmt.get();
    bool more = odbc::executeBatch(d->stmt, sql, d->diag);
    while (more && columnCount(d->stmt) == 0)
        more = odbc::nextResult(d->stmt, d->diag);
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

const ColumnBlock *ForwardQuery::fetchColumns()
{
    if (!d->open || !d->reader)
        return nullptr;
    try {
        if (!d->columns) {
            d->columns = std::make_unique<ColumnBlock>();
            d->columns->attach(d->stmt, m_types);
        }
        return d->columns->fetch() ? d->columns.get() : nullptr;
    } catch (const DbError &e) {
        fail(e);
    }
}

void ForwardQuery::close()
{
    if (!d->open)
        return;
    d->open = false;
    d->columns.reset();
    d->reader.reset();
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

QStringList ForwardQuery::messages() const
{
    return d->diag.messages();
}

void ForwardQuery::cancel()
{
    if (SQLHSTMT stmt = d->running.load())
        SQLCancel(stmt);
}

} // namespace db
