// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/OdbcHandle.h"

#include <memory>

namespace db {

// The ODBC side of a Connection, shared with the layer's own classes (data sets, batch updates).
class Connection::Impl
{
public:
    std::shared_ptr<odbc::Handle> env; // shared with a connect the user abandoned
    odbc::Handle dbc;
    QString connectionString;
    bool loginPrompt = false;
    int loginTimeout = 15;
    int commandTimeout = 30; // every statement's time-out, in seconds; 0 = none
    CallStop stop;           // the connection's own calls: connect, schema rowsets, write-back
    bool heldOpen = false;
    const odbc::StatementCalls *driverCalls = nullptr; // statements call the driver itself
    // Rows still arriving behind a data set's open hold the connection, which runs one statement
    // at a time: before anything else uses it, that reading ends. Set by the data set meanwhile.
    std::function<void()> settleReading;
    void settle()
    {
        if (settleReading)
            settleReading();
    }

    void open();
    void close();
    bool isOpen() const { return static_cast<bool>(dbc); }
    bool linkLost() const; // the driver knows the server is gone
    SQLHDBC hdbc() const { return dbc.get(); }
    // Opens the connection first when needed. The statement carries the command time-out.
    odbc::Handle newStatement();

    // Runs one of the connection's own calls (a connect, a schema rowset, a write-back) through
    // the program's wait, with Stop wired to `stop`: statements of the call publish themselves
    // there (PublishedStatement) to be cancelled. A command time-out is said in plain words.
    void runCall(const std::function<void()> &work);

    // Transactions for batch updates: autocommit off, then commit or roll back.
    void beginTransaction();
    void endTransaction(bool commit);

private:
    void ensureEnvironment();
};

// The driver reports a command's time-out as "Timeout expired" (HYT00); says what happened.
DbError timeoutText(const DbError &error, int seconds);

// Driver names registered with the driver manager.
QStringList registeredDrivers(SQLHENV env);

} // namespace db
