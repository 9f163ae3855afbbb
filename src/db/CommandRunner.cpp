#include "db/CommandRunner.h"

#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/ConnectionImpl.h"
#include "db/DbError.h"
#include "db/OdbcResultReader.h"

namespace db {

// Publishes the running statement for cancel() and withdraws it again on every way out.
class RunningStatement
{
public:
    RunningStatement(CommandRunner *runner, SQLHSTMT stmt) : m_runner(runner)
    {
        std::lock_guard<std::mutex> lock(m_runner->m_runningMutex);
        m_runner->m_running = stmt;
    }
    ~RunningStatement()
    {
        std::lock_guard<std::mutex> lock(m_runner->m_runningMutex);
        m_runner->m_running = nullptr;
    }
    RunningStatement(const RunningStatement &) = delete;
    RunningStatement &operator=(const RunningStatement &) = delete;

private:
    CommandRunner *m_runner;
};

namespace {

bool executeDirect(const odbc::Handle &stmt, const QString &sql, std::optional<DbError> &firstError)
{
    std::vector<SQLWCHAR> text = odbc::toWide(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQL_NTS);
    if (rc == SQL_ERROR) {
        firstError = odbc::errorFrom(stmt, QStringLiteral("The command failed."));
        // A batch may hold further statements whose results follow the error.
        return odbc::nextResult(stmt, firstError);
    }
    if (rc == SQL_SUCCESS_WITH_INFO)
        firstError = odbc::errorAmongInfo(stmt);
    return rc != SQL_INVALID_HANDLE;
}

// The driver reports a time-out as two lines of its own ("Timeout expired", "Operation was
// cancelled"); say what happened in one.
DbError plainError(const DbError &error, int timeout)
{
    if (error.sqlState() == QLatin1String("HYT00"))
        return DbError(QStringLiteral("Query timeout expired: the command ran longer than %1 seconds.")
                           .arg(timeout),
                       error.nativeError(), error.sqlState());
    return error;
}

SQLSMALLINT columnCount(const odbc::Handle &stmt)
{
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt.get(), &n);
    return n;
}

odbc::Handle newStatement(Connection *connection, int timeout)
{
    odbc::Handle stmt = connection->impl()->newStatement();
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, timeout))), 0);
    return stmt;
}

// A lost link leaves the handle useless: closing lets the next command connect afresh. The
// driver's first report of it can be a bare "Unknown error"; say what happened instead.
[[noreturn]] void closeIfLinkLost(Connection *connection, const DbError &error)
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

// Waits through the program's wait, whose Stop cancels the command; a lost link closes the
// connection.
void runWaiting(CommandRunner *runner, Connection *connection, const std::function<void()> &work)
{
    try {
        runBlocking(work, [runner] { runner->cancel(); });
    } catch (const DbError &e) {
        closeIfLinkLost(connection, e);
    }
}

} // namespace

std::optional<ResultCopy> CommandRunner::readFirstResult(Connection *connection, const QString &sql)
{
    std::optional<ResultCopy> result;
    const auto work = [&] {
        odbc::Handle stmt = newStatement(connection, m_timeout);
        RunningStatement running(this, stmt.get());
        std::optional<DbError> firstError;
        bool more = executeDirect(stmt, sql, firstError);
        while (more && columnCount(stmt) == 0)
            more = odbc::nextResult(stmt, firstError);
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
                throw plainError(e, m_timeout);
            }
            while (odbc::nextResult(stmt, firstError)) {
            }
            copy.store.squeeze();
            result = std::move(copy);
        }
        if (firstError)
            throw plainError(*firstError, m_timeout);
    };
    runWaiting(this, connection, work);
    return result;
}

int CommandRunner::runForEffects(Connection *connection, const QString &sql)
{
    int affected = -1;
    const auto work = [&] {
        odbc::Handle stmt = newStatement(connection, m_timeout);
        RunningStatement running(this, stmt.get());
        std::optional<DbError> firstError;
        bool more = executeDirect(stmt, sql, firstError);
        while (more) {
            if (columnCount(stmt) == 0) {
                SQLLEN count = -1;
                if (SQL_SUCCEEDED(SQLRowCount(stmt.get(), &count)) && count >= 0)
                    affected = (affected < 0 ? 0 : affected) + static_cast<int>(count);
            }
            more = odbc::nextResult(stmt, firstError);
        }
        if (firstError)
            throw plainError(*firstError, m_timeout);
    };
    runWaiting(this, connection, work);
    return affected;
}

void CommandRunner::cancel()
{
    std::lock_guard<std::mutex> lock(m_runningMutex);
    if (m_running)
        SQLCancel(static_cast<SQLHSTMT>(m_running));
}

} // namespace db
