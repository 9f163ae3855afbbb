#include "db/DataSet.h"

#include "db/BlockingCall.h"

#include "db/ConnectionImpl.h"
#include "db/DataSetImpl.h"
#include "db/OdbcResultReader.h"
#include "db/ResultSource.h"

#include <optional>

namespace db {

namespace {

// Publishes the running statement for cancel() and withdraws it again on every way out.
class RunningGuard
{
public:
    RunningGuard(DataSet::Impl *d, SQLHSTMT stmt) : m_d(d)
    {
        std::lock_guard<std::mutex> lock(m_d->runningMutex);
        m_d->running = stmt;
    }
    ~RunningGuard()
    {
        std::lock_guard<std::mutex> lock(m_d->runningMutex);
        m_d->running = nullptr;
    }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    DataSet::Impl *m_d;
};

// Moves to the next result; remembers the first error and carries on, as the server runs the
// rest of a batch after a statement's error. False when there are no more results.
bool nextResult(const odbc::Handle &stmt, std::optional<DbError> &firstError)
{
    for (int guard = 0; guard < 100000; ++guard) {
        const SQLRETURN rc = SQLMoreResults(stmt.get());
        if (rc == SQL_NO_DATA)
            return false;
        if (SQL_SUCCEEDED(rc)) {
            if (rc == SQL_SUCCESS_WITH_INFO && !firstError)
                firstError = odbc::errorAmongInfo(stmt);
            return true;
        }
        if (rc != SQL_ERROR)
            return false;
        if (!firstError)
            firstError = odbc::errorFrom(stmt, QStringLiteral("The command failed."));
    }
    return false;
}

bool executeDirect(const odbc::Handle &stmt, const QString &sql, std::optional<DbError> &firstError)
{
    std::vector<SQLWCHAR> text = odbc::toWide(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQL_NTS);
    if (rc == SQL_ERROR) {
        firstError = odbc::errorFrom(stmt, QStringLiteral("The command failed."));
        // A batch may hold further statements whose results follow the error.
        return nextResult(stmt, firstError);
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

// Runs sql and copies the rows of its first result that has columns; false when no result has.
bool readFirstResult(DataSet::Impl *d, const QString &sql, QList<Field> &fields, QList<ColumnType> &types,
                     RowStore &store)
{
    odbc::Handle stmt = d->connection->impl()->newStatement();
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, d->commandTimeout))), 0);
    {
        RunningGuard running(d, stmt.get());
        std::optional<DbError> firstError;
        bool more = executeDirect(stmt, sql, firstError);
        while (more && columnCount(stmt) == 0)
            more = nextResult(stmt, firstError);
        if (more) {
            OdbcResultReader reader(stmt);
            reader.describe(fields, types);
            QList<RowStore::Kind> kinds;
            for (const ColumnType &t : types)
                kinds.append(OdbcResultReader::storeKind(t.form));
            store = RowStore(kinds);
            try {
                reader.fetchAll(types, store);
            } catch (const DbError &e) {
                throw plainError(e, d->commandTimeout);
            }
            while (nextResult(stmt, firstError)) {
            }
        }
        if (firstError)
            throw plainError(*firstError, d->commandTimeout);
        if (!more)
            return false;
    }
    return true;
}

// Runs sql for its effects; the rows affected, -1 when unknown.
int runForEffects(DataSet::Impl *d, const QString &sql)
{
    odbc::Handle stmt = d->connection->impl()->newStatement();
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, d->commandTimeout))), 0);
    RunningGuard running(d, stmt.get());
    std::optional<DbError> firstError;
    int affected = -1;
    bool more = executeDirect(stmt, sql, firstError);
    while (more) {
        if (columnCount(stmt) == 0) {
            SQLLEN count = -1;
            if (SQL_SUCCEEDED(SQLRowCount(stmt.get(), &count)) && count >= 0)
                affected = (affected < 0 ? 0 : affected) + static_cast<int>(count);
        }
        more = nextResult(stmt, firstError);
    }
    if (firstError)
        throw plainError(*firstError, d->commandTimeout);
    return affected;
}

// A lost link leaves the handle useless: closing lets the next command connect afresh. The
// driver's first report of it can be a bare "Unknown error"; say what happened instead.
[[noreturn]] void closeIfLinkLost(DataSet::Impl *d, const DbError &error)
{
    if (!d->connection)
        throw error;
    const bool lost = d->connection->impl()->linkLost();
    if (!lost && !error.sqlState().startsWith(QLatin1String("08")))
        throw error;
    d->connection->close();
    if (lost && !error.sqlState().startsWith(QLatin1String("08")))
        throw DbError(QStringLiteral("The connection to the server was lost."), error.nativeError(),
                      QStringLiteral("08S01"));
    throw error;
}

} // namespace

DataSet::DataSet(Connection *connection, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(this))
{
    d->connection = connection;
}

DataSet::~DataSet() = default;

void DataSet::setConnection(Connection *connection)
{
    close();
    d->connection = connection;
}

Connection *DataSet::connection() const
{
    return d->connection;
}

void DataSet::clearCommand()
{
    close();
    d->lines.clear();
}

void DataSet::addLine(const QString &line)
{
    close();
    d->lines.append(line);
}

void DataSet::setCommandText(const QString &text)
{
    close();
    d->lines = text.split(QLatin1Char('\n'));
    if (text.isEmpty())
        d->lines.clear();
}

QString DataSet::commandText() const
{
    return d->lines.join(QLatin1Char('\n'));
}

QStringList DataSet::lines() const
{
    return d->lines;
}

void DataSet::setLockType(LockType type)
{
    if (d->active)
        throw DbError(QStringLiteral("The lock type can only change while the data set is closed."));
    d->lockType = type;
}

LockType DataSet::lockType() const
{
    return d->lockType;
}

void DataSet::setCommandTimeout(int seconds)
{
    d->commandTimeout = seconds;
}

int DataSet::commandTimeout() const
{
    return d->commandTimeout;
}

void DataSet::open()
{
    if (!openIfRows())
        throw DbError(QStringLiteral("The command did not return a result set."));
}

bool DataSet::openIfRows()
{
    if (d->active)
        return true;
    if (!d->connection)
        throw DbError(QStringLiteral("The data set has no connection."));
    const QString sql = commandText();
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("The command text is empty."));

    QList<Field> fields;
    QList<ColumnType> types;
    RowStore store;
    try {
        bool hasRows = false;
        runBlocking([&] { hasRows = readFirstResult(d.get(), sql, fields, types, store); },
                    [this] { cancel(); });
        if (!hasRows)
            return false;
    } catch (const DbError &e) {
        closeIfLinkLost(d.get(), e); // throws
    }

    d->fields = fields;
    d->types = types;
    d->store = std::move(store);
    d->store.squeeze();
    d->rows.clear();
    d->rows.reserve(static_cast<size_t>(d->store.rowCount()));
    d->committedRows.clear();
    for (int r = 0; r < d->store.rowCount(); ++r) {
        d->rows.push_back({r, -1});
        d->committedRows.push_back(r);
    }
    d->pending.clear();
    d->source = ResultSource();
    if (d->lockType == LockType::ReadOnly) {
        d->readOnlyReason = QStringLiteral("The query was opened read-only.");
    } else {
        d->source = describeResultSource(d->connection, sql, d->fields);
        d->readOnlyReason = d->source.readOnlyReason;
        d->fields = d->source.fields; // with their source columns, keys and read-only flags
    }
    d->active = true;
    d->state = DataSetState::Browse;
    d->resetPosition();
    d->notify(&DataSet::opened);
    d->notify(&DataSet::stateChanged);
    return true;
}

int DataSet::execute()
{
    if (!d->connection)
        throw DbError(QStringLiteral("The data set has no connection."));
    close();
    try {
        int affected = -1;
        const QString sql = commandText();
        runBlocking([&] { affected = runForEffects(d.get(), sql); }, [this] { cancel(); });
        return affected;
    } catch (const DbError &e) {
        closeIfLinkLost(d.get(), e); // throws
    }
}

void DataSet::close()
{
    if (!d->active)
        return;
    d->active = false;
    d->fields.clear();
    d->types.clear();
    d->store = RowStore();
    d->rows.clear();
    d->committedRows.clear();
    d->pending.clear();
    d->editBuffer.clear();
    d->editRow = -1;
    d->readOnlyReason.clear();
    d->state = DataSetState::Inactive;
    d->current = -1;
    d->bof = d->eof = true;
    d->notify(&DataSet::closed);
    d->notify(&DataSet::stateChanged);
}

bool DataSet::isActive() const
{
    return d->active;
}

void DataSet::cancel()
{
    std::lock_guard<std::mutex> lock(d->runningMutex);
    if (d->running)
        SQLCancel(static_cast<SQLHSTMT>(d->running));
}

int DataSet::fieldCount() const
{
    return static_cast<int>(d->fields.size());
}

const Field &DataSet::field(int index) const
{
    return d->fields.at(index);
}

const QList<Field> &DataSet::fields() const
{
    return d->fields;
}

int DataSet::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < d->fields.size(); ++i)
        if (d->fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace db
