// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <memory>

namespace db {

struct TableInfo
{
    QString schema; // "TABLE_SCHEMA"
    QString name;   // "TABLE_NAME"
    QString type;   // "TABLE_TYPE": "TABLE", "VIEW", "SYSTEM TABLE", "SYSTEM VIEW"
};

// One database connection driven by the program's OLE DB-style connection strings
// ("Data Source=...;Initial Catalog=...;Provider=...;User ID=...;PASSWORD=...;").
// Translated to ODBC for the FreeTDS driver (or Microsoft's, when TARNWELL_ODBC_DRIVER names it).
// Thread contract: used from one thread at a time; cancel() of a running DataSet may come from any
// thread. All failures throw DbError.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setConnectionString(const QString &connectionString); // closes first
    QString connectionString() const;
    void setLoginPrompt(bool on); // there is never an interactive prompt; kept for callers
    bool loginPrompt() const;
    void setLoginTimeout(int seconds); // default 15
    int loginTimeout() const;
    // The time-out of every command on this connection that does not set its own (schema
    // rowsets, write-back, data sets left at their default). Seconds, 0 = none; default 30.
    void setCommandTimeout(int seconds);
    int commandTimeout() const;

    // Connects (no-op when open). Waits through the program's wait for at most the login
    // time-out; Stop closes the connection again as soon as it is made ("Stopped by the user.").
    void open();
    void close();
    bool isOpen() const;
    // Held open by its owner from one use to the next (the runs' kept session): those who
    // connect only around their own work (the schema tree) leave it open.
    void setHeldOpen(bool on);
    bool heldOpen() const;

    QString defaultDatabase() const; // current database of the open connection

    // A transaction that is only ever rolled back, around a read-only run: whatever the command
    // did (SELECT ... INTO, a function with side effects) does not stay. Begin opens the
    // connection when needed and throws DbError. The rollback never throws: when it fails the
    // connection is closed, which ends the transaction on the server as well.
    void beginTransaction();
    void rollbackTransaction();

    // Schema rowsets, in the server's order. Open the connection when needed; wait like open().
    QStringList catalogs();
    QList<TableInfo> tables();

    // Any thread: stops the connection's own call that is running (connect, schema rowset,
    // write-back), or the statement it is about to start.
    void cancel();

    class Impl;
    Impl *impl() const { return d.get(); } // for DataSet and the layer's own classes

private:
    std::unique_ptr<Impl> d;
};

} // namespace db
