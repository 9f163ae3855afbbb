// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/Connection.h"

#include "db/BlockingCall.h"
#include "db/ConnectAttempt.h"
#include "db/ConnectionImpl.h"
#include "db/DbError.h"
#include "db/OdbcConnectionString.h"

namespace db {

// Lists the names of the drivers the ODBC driver manager has registered. It asks for the first
// one, then each next one, until SQLDrivers stops succeeding (SQL_NO_DATA after the last). The
// attributes are read but not kept.
QStringList registeredDrivers(SQLHENV env)
{
    QStringList names;
    SQLWCHAR name[256];
    SQLWCHAR attributes[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attrLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(env, direction, name, 256, &nameLength, attributes, 1024,
                                     &attrLength))) {
        names.append(odbc::fromWide(name));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

void Connection::Impl::ensureEnvironment()
{
    if (env)
        return;
    // Made once per connection and shared: ConnectAttempt keeps its own reference, so an abandoned
    // connect can still finish on it.
    auto handle = std::make_shared<odbc::Handle>(SQL_HANDLE_ENV, static_cast<SQLHANDLE>(SQL_NULL_HANDLE));
    // ODBC requires the version attribute on an environment before any connection handle is
    // allocated from it.
    odbc::check(SQLSetEnvAttr(handle->get(), SQL_ATTR_ODBC_VERSION,
                              reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                *handle, "Setting the ODBC version");
    env = std::move(handle);
}

namespace {

// The driver's connect error in words that fit this program.
DbError connectError(DbError error, const QString &connectionString, const QString &localDbTarget)
{
    if (error.message().contains(QLatin1String("Adaptive Server"))) {
        // FreeTDS names every server after Sybase's product.
        QString message = error.message();
        message.replace(QLatin1String("Adaptive Server"), QLatin1String("the SQL Server"));
        error = DbError(message, error.nativeError(), error.sqlState());
    }
    const ConnectionParts parts = connectionParts(connectionString);
    // SQLSTATE class 08 is a connection exception and HYT00 a time-out: in both cases the server
    // did not answer.
    const bool unreachable = error.sqlState().startsWith(QLatin1String("08"))
                             || error.sqlState() == QLatin1String("HYT00");
    if (unreachable && isLocalDbSource(parts.dataSource)) {
        // The instance box always offers LocalDB; say why it cannot answer here.
        return DbError(QStringLiteral("No LocalDB instance runs on this machine: \"%1\" stands for "
                                      "the server at %2, and none answers there. Set the "
                                      "environment variable TARNWELL_LOCALDB to host,port to "
                                      "point it at a SQL Server.\n")
                               .arg(parts.dataSource.trimmed(), localDbServer(localDbTarget))
                           + error.message(),
                       error.nativeError(), error.sqlState());
    }
    // Any other failure with integrated security is put down to the ticket and driver needs named
    // here, with the driver's own text appended.
    if (parts.integratedSecurity) {
        return DbError(QStringLiteral("Windows authentication (Integrated Security=SSPI) could not "
                                      "log in. On this computer it needs a Kerberos ticket "
                                      "(get one with kinit) and a driver built with Kerberos "
                                      "support; otherwise use a SQL Server login.\n")
                           + error.message(),
                       error.nativeError(), error.sqlState());
    }
    return error;
}

} // namespace

void Connection::Impl::open()
{
    if (isOpen())
        return;
    ensureEnvironment();
    // The driver is picked from TARNWELL_ODBC_DRIVER, the drivers the manager lists, and the
    // FreeTDS library that is found, as chooseDriver weighs them.
    const DriverChoice driver = chooseDriver(qEnvironmentVariable("TARNWELL_ODBC_DRIVER"),
                                             registeredDrivers(env->get()), findFreeTdsLibrary());
    const QString localDbTarget = qEnvironmentVariable("TARNWELL_LOCALDB");
    const QString odbcString = toOdbcConnectionString(connectionString, driver, localDbTarget);
    // A user's Stop (of this connect or of the call it serves) abandons it at once.
    try {
        // The connect runs on a thread of its own. Because wait() polls currentCallStopped, a Stop
        // throws here while the attempt goes on unwatched. driverCalls is set only once a handle
        // came back.
        dbc = ConnectAttempt::start(env, odbcString, loginTimeout)->wait(currentCallStopped);
        driverCalls = odbc::driverCalls(dbc.get());
    } catch (const DbError &error) {
        // A stop passes through unchanged, so its message is still recognised by isStopped()
        // further up; only driver errors are reworded.
        if (isStopped(error))
            throw;
        throw connectError(error, connectionString, localDbTarget);
    }
}

bool Connection::Impl::linkLost() const
{
    if (!dbc)
        return false;
    // When the attribute cannot be read, the call fails and the link is reported as alive, not
    // lost.
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttrW(dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void Connection::Impl::close()
{
    if (!dbc)
        return;
    settle();
    SQLDisconnect(dbc.get());
    // The handle and the driver's call table are cleared together, so a later open() installs the
    // call table of the new connection.
    dbc.reset();
    driverCalls = nullptr;
}

odbc::Handle Connection::Impl::newStatement()
{
    settle();
    // open() connects first when needed. With driver calls known, the statement is routed to them.
    // Its time-out is the connection's, with negative values taken as 0 (none).
    open();
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
    if (driverCalls)
        stmt.callDriver(driverCalls, odbc::driverStatement(dbc.get(), stmt.get()));
    stmt.calls().setStmtAttr(stmt.call(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, commandTimeout))), 0);
    return stmt;
}

void Connection::Impl::runCall(const std::function<void()> &work)
{
    settle();
    try {
        runStoppable(stop, work);
    } catch (const DbError &e) {
        // Checked after the failure: a connection that is still not open means the connect itself
        // failed.
        if (!isOpen())
            throw; // a failed connect: the driver's text names the login time-out
        throw timeoutText(e, commandTimeout);
    }
}

// Only HYT00 is reworded, with the seconds the caller ran under: 30 gives "...longer than 30
// seconds." Any other error comes back as it is.
DbError timeoutText(const DbError &error, int seconds)
{
    if (error.sqlState() == QLatin1String("HYT00"))
        return DbError(QStringLiteral("Query timeout expired: the command ran longer than %1 seconds.")
                           .arg(seconds),
                       error.nativeError(), error.sqlState());
    return error;
}

void Connection::Impl::beginTransaction()
{
    open();
    // With autocommit off, ODBC begins a transaction implicitly at the next statement;
    // endTransaction turns autocommit back on.
    odbc::check(SQLSetConnectAttrW(dbc.get(), SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                dbc, "Starting a transaction");
}

void Connection::Impl::endTransaction(bool commit)
{
    // Without a handle there is no transaction to end.
    if (!dbc)
        return;
    settle();
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc.get(), commit ? SQL_COMMIT : SQL_ROLLBACK);
    // Autocommit is turned back on whichever way the end went, before its outcome is checked and
    // thrown.
    SQLSetConnectAttrW(dbc.get(), SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!SQL_SUCCEEDED(rc))
        throw odbc::errorFrom(dbc, commit ? QStringLiteral("Commit failed.")
                                          : QStringLiteral("Rollback failed."));
}

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    d->close();
}

void Connection::setConnectionString(const QString &connectionString)
{
    // Closing first makes the next open() connect with the new string instead of keeping the old
    // session.
    d->close();
    d->connectionString = connectionString;
}

QString Connection::connectionString() const
{
    return d->connectionString;
}

void Connection::setLoginPrompt(bool on)
{
    d->loginPrompt = on;
}

bool Connection::loginPrompt() const
{
    return d->loginPrompt;
}

void Connection::setLoginTimeout(int seconds)
{
    d->loginTimeout = seconds;
}

int Connection::loginTimeout() const
{
    return d->loginTimeout;
}

void Connection::setCommandTimeout(int seconds)
{
    d->commandTimeout = seconds;
}

int Connection::commandTimeout() const
{
    return d->commandTimeout;
}

void Connection::open()
{
    // Checked outside runStoppable, so an open connection returns without entering the program's
    // wait.
    if (d->isOpen())
        return;
    // A Stop while it connects abandons the connect; one that comes just as it is made closes
    // it again. Its time-out is the login time-out, which the driver's own text names.
    runStoppable(d->stop, [this] {
        d->open();
        if (d->stop.stopRequested()) {
            d->close();
            throw stoppedError();
        }
    });
}

void Connection::cancel()
{
    d->stop.requestStop();
}

void Connection::close()
{
    d->close();
}

bool Connection::isOpen() const
{
    return d->isOpen();
}

void Connection::setHeldOpen(bool on)
{
    d->heldOpen = on;
}

bool Connection::heldOpen() const
{
    return d->heldOpen;
}

void Connection::beginTransaction()
{
    // Opening may mean connecting: wait for it the way the program waits for queries.
    d->runCall([this] { d->beginTransaction(); });
}

void Connection::rollbackTransaction()
{
    try {
        d->endTransaction(false);
    } catch (const DbError &) {
        d->close();
    }
}

QString Connection::defaultDatabase() const
{
    // A closed connection reports no database instead of connecting to ask.
    if (!d->isOpen())
        return {};
    d->settle();
    SQLWCHAR name[512] = {};
    SQLINTEGER length = 0;
    // The length passed leaves one SQLWCHAR free, and the buffer starts zeroed, so the name read
    // back stays terminated for fromWide.
    const SQLRETURN rc = SQLGetConnectAttrW(d->hdbc(), SQL_ATTR_CURRENT_CATALOG, name,
                                            sizeof(name) - sizeof(SQLWCHAR), &length);
    if (!SQL_SUCCEEDED(rc))
        throw odbc::errorFrom(d->dbc, QStringLiteral("Cannot read the current database."));
    return odbc::fromWide(name);
}

namespace {

// Reads the given 1-based text columns of every row of a catalog function's result.
QList<QStringList> readTextRows(const odbc::Handle &stmt, const QList<SQLUSMALLINT> &columns)
{
    QList<QStringList> rows;
    // Fetches until SQL_NO_DATA; any other answer that is not a success throws through check. Each
    // value is read with SQLGetData into a 520-character buffer, and NULL becomes a null QString.
    for (;;) {
        const SQLRETURN rc = stmt.calls().fetch(stmt.call());
        if (rc == SQL_NO_DATA)
            break;
        odbc::check(rc, stmt, "Reading the schema rowset");
        QStringList row;
        for (SQLUSMALLINT column : columns) {
            SQLWCHAR buffer[520];
            SQLLEN indicator = 0;
            // sizeof gives bytes, the unit SQLGetData takes for the buffer length.
            odbc::check(stmt.calls().getData(stmt.call(), column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator),
                        stmt, "Reading the schema rowset");
            row.append(indicator == SQL_NULL_DATA ? QString() : odbc::fromWide(buffer));
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

QStringList Connection::catalogs()
{
    QStringList names;
    d->runCall([&] {
        odbc::Handle stmt = d->newStatement();
        PublishedStatement running(d->stop, stmt);
        // This is ODBC's special case for SQLTables: catalog "%" with empty schema and table names
        // lists only the catalogs, one per row, in column 1.
        SQLWCHAR all[] = {u'%', 0};
        SQLWCHAR empty[] = {0};
        odbc::check(stmt.calls().tables(stmt.call(), all, SQL_NTS, empty, 0, empty, 0, empty, 0), stmt,
                    "Listing the databases");
        for (const QStringList &row : readTextRows(stmt, {1}))
            names.append(row.at(0));
    });
    return names;
}

QList<TableInfo> Connection::tables()
{
    QList<TableInfo> list;
    d->runCall([&] {
        odbc::Handle stmt = d->newStatement();
        PublishedStatement running(d->stop, stmt);
        // With every name null, no filter applies. Columns 2 to 4 of the result are TABLE_SCHEM,
        // TABLE_NAME and TABLE_TYPE, stored in that order.
        odbc::check(stmt.calls().tables(stmt.call(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), stmt,
                    "Listing the tables");
        for (const QStringList &row : readTextRows(stmt, {2, 3, 4}))
            list.append({row.at(0), row.at(1), row.at(2)});
    });
    return list;
}

} // namespace db
