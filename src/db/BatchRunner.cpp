// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/BatchRunner.h"

#include "db/ConnectionImpl.h"
#include "db/ParameterBinder.h"

#include <QDateTime>
#include <cstring>
#include <deque>

namespace db {

namespace {

// Reads "SELECT @@ROWCOUNT, SCOPE_IDENTITY()" that follows an insert: the count (-1 when the
// result is missing) and the identity value.
SQLLEN readCountAndIdentity(const odbc::Handle &stmt, QVariant &identity)
{
    for (;;) {
        SQLSMALLINT columns = 0;
        stmt.calls().numResultCols(stmt.call(), &columns);
        if (columns >= 2)
            break;
        const SQLRETURN rc = stmt.calls().moreResults(stmt.call());
        if (rc == SQL_NO_DATA)
            return -1;
        odbc::check(rc, stmt, "Reading the new row's identity");
    }
    if (!SQL_SUCCEEDED(stmt.calls().fetch(stmt.call())))
        return -1;
    qint64 count = -1, value = 0;
    SQLLEN countIndicator = 0, valueIndicator = 0;
    odbc::check(stmt.calls().getData(stmt.call(), 1, SQL_C_SBIGINT, &count, sizeof count, &countIndicator), stmt,
                "Reading the number of changed rows");
    odbc::check(stmt.calls().getData(stmt.call(), 2, SQL_C_SBIGINT, &value, sizeof value, &valueIndicator), stmt,
                "Reading the new row's identity");
    if (valueIndicator != SQL_NULL_DATA)
        identity = value;
    return countIndicator == SQL_NULL_DATA ? -1 : static_cast<SQLLEN>(count);
}

SQLLEN runOne(Connection::Impl &connection, const QList<Field> &fields, const BatchStatement &st,
              QVariant &identity)
{
    odbc::Handle stmt = connection.newStatement();
    PublishedStatement running(connection.stop, stmt); // for Stop
    ParameterBinder binder(stmt);
    for (qsizetype i = 0; i < st.values.size(); ++i)
        binder.bind(static_cast<SQLUSMALLINT>(i + 1), st.values.at(i), fields.at(st.columns.at(i)));
    std::vector<SQLWCHAR> sql = odbc::toWide(st.sql);
    const SQLRETURN rc = stmt.calls().execDirect(stmt.call(), sql.data(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw odbc::errorFrom(stmt, QStringLiteral("The change could not be sent."));
    if (st.identityColumn >= 0)
        return readCountAndIdentity(stmt, identity);
    SQLLEN count = -1;
    odbc::check(stmt.calls().rowCount(stmt.call(), &count), stmt, "Reading the number of changed rows");
    return count;
}

void runPlain(Connection::Impl &connection, const QString &sql)
{
    odbc::Handle stmt = connection.newStatement();
    PublishedStatement running(connection.stop, stmt); // for Stop
    std::vector<SQLWCHAR> text = odbc::toWide(sql);
    const SQLRETURN rc = stmt.calls().execDirect(stmt.call(), text.data(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw odbc::errorFrom(stmt, QStringLiteral("The command failed."));
}

// Whether the session is inside a transaction the user began (BEGIN TRAN in a live run).
bool inTransaction(Connection::Impl &connection)
{
    odbc::Handle stmt = connection.newStatement();
    std::vector<SQLWCHAR> sql = odbc::toWide(QStringLiteral("SELECT @@TRANCOUNT"));
    odbc::check(SQLExecDirectW(stmt.get(), sql.data(), SQL_NTS), stmt, "Reading the open transactions");
    SQLINTEGER count = 0;
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLFetch(stmt.get())))
        odbc::check(SQLGetData(stmt.get(), 1, SQL_C_SLONG, &count, sizeof count, &indicator), stmt,
                    "Reading the open transactions");
    return count > 0;
}

const QString Savepoint = QStringLiteral("tarnwell_write_back");

} // namespace

QList<QVariant> runBatch(Connection *connection, const QList<Field> &fields,
                         const QList<BatchStatement> &statements)
{
    QList<QVariant> identities(statements.size());
    if (statements.isEmpty())
        return identities;
    Connection::Impl &c = *connection->impl();
    // Row counts decide whether a change hit exactly its row; a session with NOCOUNT on has none.
    runPlain(c, QStringLiteral("SET NOCOUNT OFF"));
    // Inside the user's open transaction the changes join it: a commit here would end it, a
    // rollback undo it. A savepoint takes back a refused batch alone.
    const bool joined = inTransaction(c);
    if (joined)
        runPlain(c, QStringLiteral("SAVE TRANSACTION ") + Savepoint);
    else
        c.beginTransaction();
    try {
        for (qsizetype i = 0; i < statements.size(); ++i) {
            const SQLLEN count = runOne(c, fields, statements.at(i), identities[i]);
            if (count == 0)
                throw DbError(QStringLiteral("The row was changed or deleted by someone else."));
            if (count > 1)
                throw DbError(QStringLiteral("The row is not unique: %1 rows would change.").arg(count));
            if (count < 0)
                throw DbError(QStringLiteral("The server did not say how many rows changed, so the "
                                             "change was not kept."));
        }
    } catch (...) {
        try {
            if (joined)
                runPlain(c, QStringLiteral("ROLLBACK TRANSACTION ") + Savepoint);
            else
                c.endTransaction(false);
        } catch (const DbError &) {
            // The original error says more than a failed rollback.
        }
        throw;
    }
    if (!joined)
        c.endTransaction(true);
    return identities;
}

} // namespace db
