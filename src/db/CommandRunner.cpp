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
    if (lost && !error.sqlState().startsWith(QLatin1String("08")))
        throw DbError(QStringLiteral("The connection to the server was lost."), error.nativeError(),
                      QStringLiteral("08S01"));
    throw error;
}

namespace {

SQLSMALLINT columnCount(const odbc::Handle &stmt)
{
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt.get(), &n);
    return n;
}

odbc::Handle newStatement(Connection *connection, int timeout)
{
    odbc::Handle stmt = connection->impl()->newStatement();
    if (timeout != connection->commandTimeout())
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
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

std::optional<ResultCopy> CommandRunner::readFirstResult(Connection *connection, const QString &sql)
{
    m_messages.clear();
    const int seconds = timeout(connection);
    std::optional<ResultCopy> result;
    const auto work = [&] {
        odbc::Handle stmt = newStatement(connection, seconds);
        PublishedStatement running(m_stop, stmt.get());
        odbc::BatchDiagnostics batch;
        bool more = odbc::executeBatch(stmt, sql, batch);
        while (more && columnCount(stmt) == 0)
            more = odbc::nextResult(stmt, batch);
        if (more) {
            ResultCopy copy;
            OdbcResultReader reader(stmt);
            reader.describe(copy.fields, copy.types);
            QList<RowStore::Kind> kinds;
            for (const ColumnType &t : copy.types)
                kinds.append(OdbcResultReader::storeKind(t.form));
            copy.store = RowStore(kinds);
            try {
                reader.fetchAll(copy.types, copy.store);
            } catch (const DbError &e) {
                throw timeoutText(e, seconds);
            }
            while (odbc::nextResult(stmt, batch)) {
            }
            copy.store.squeeze();
            result = std::move(copy);
        }
        m_messages = batch.messages();
        if (batch.failed())
            throw timeoutText(batch.error(), seconds);
    };
    runWaiting(m_stop, connection, work);
    return result;
}

int CommandRunner::runForEffects(Connection *connection, const QString &sql)
{
    m_messages.clear();
    const int seconds = timeout(connection);
    int affected = -1;
    const auto work = [&] {
        odbc::Handle stmt = newStatement(connection, seconds);
        PublishedStatement running(m_stop, stmt.get());
        odbc::BatchDiagnostics batch;
        bool more = odbc::executeBatch(stmt, sql, batch);
        while (more) {
            if (columnCount(stmt) == 0) {
                SQLLEN count = -1;
                if (SQL_SUCCEEDED(SQLRowCount(stmt.get(), &count)) && count >= 0)
                    affected = (affected < 0 ? 0 : affected) + static_cast<int>(count);
            }
            more = odbc::nextResult(stmt, batch);
        }
        m_messages = batch.messages();
        if (batch.failed())
            throw timeoutText(batch.error(), seconds);
    };
    runWaiting(m_stop, connection, work);
    return affected;
}

void CommandRunner::cancel()
{
    m_stop.requestStop();
}

} // namespace db
