#pragma once

#include "db/Connection.h"
#include "db/OdbcHandle.h"

namespace db {

// The ODBC side of a Connection, shared with the layer's own classes (data sets, batch updates).
class Connection::Impl
{
public:
    odbc::Handle env;
    odbc::Handle dbc;
    QString connectionString;
    bool loginPrompt = false;
    int loginTimeout = 15;

    void open();
    void close();
    bool isOpen() const { return static_cast<bool>(dbc); }
    bool linkLost() const; // the driver knows the server is gone
    SQLHDBC hdbc() const { return dbc.get(); }
    odbc::Handle newStatement(); // opens the connection first when needed

    // Transactions for batch updates: autocommit off, then commit or roll back.
    void beginTransaction();
    void endTransaction(bool commit);

private:
    void ensureEnvironment();
};

// Driver names registered with the driver manager.
QStringList registeredDrivers(SQLHENV env);

} // namespace db
