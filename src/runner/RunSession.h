// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace query {

// The result query's connection from one run to the next. Unless it is kept, every run starts on
// a fresh connection, and closing the old one rolls back what the last run left open. A kept
// session lasts until the user ends it (another connection or database) or the connection is
// lost, so temp tables, SET options, USE and open transactions carry over from run to run.
class RunSession
{
public:
    static const QString LostText; // "The connection was lost; this run uses a new session."
    static const QString SavepointName;

    void setKept(bool on) { m_kept = on; }
    bool kept() const { return m_kept; }

    // Before a run: closes the connection, or for a kept session asks the server how many
    // transactions it holds, which also finds a connection that died since the last run.
    // Returns LostText when a kept session is gone for that reason, else "".
    QString begin(db::Connection *connection);

    // Around a read-only open, so that nothing it does stays: begin before the open, end once its
    // rows are read (or it failed). Inside the user's own transaction of a kept session that is a
    // savepoint rolled back to, which leaves the transaction open; otherwise a transaction of its
    // own, rolled back.
    void beginReadOnly(db::Connection *connection);
    void endReadOnly(db::Connection *connection);

    // After a run: asks the server whether a transaction is open (probe), or only takes note
    // that a closed connection holds none.
    void afterRun(db::Connection *connection, bool probe);
    bool transactionOpen() const { return m_transactionOpen; }

    // The user ended the session: nothing carries over, and the next connect is no loss.
    void end();

private:
    bool m_kept = false;
    bool m_savepoint = false; // the read-only open runs inside the user's transaction
    bool m_transactionOpen = false;
    bool m_up = false;          // a kept session was open after the last run ...
    QString m_connectionString; // ... on this connection string
};

} // namespace query
