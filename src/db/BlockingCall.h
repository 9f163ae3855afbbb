// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/DbError.h"
#include "db/OdbcHandle.h"

#include <functional>
#include <mutex>

namespace db {

// How the data-access layer waits for a long call (a query's open or execute). By default the
// call simply runs in place. The program installs a runner that does the work on another thread
// while the user interface keeps painting and offers to stop it; `cancel` then stops the work
// from the user-interface thread. The runner must return only once `work` has finished.
using BlockingRunner =
    std::function<void(const std::function<void()> &work, const std::function<void()> &cancel)>;

void setBlockingRunner(BlockingRunner runner); // an empty runner restores running in place

// Runs work through the installed runner; an exception thrown by work is rethrown here, on the
// caller's thread.
void runBlocking(const std::function<void()> &work, const std::function<void()> &cancel);

// The stop of one server call. Stop can come at any moment from another thread: while the
// statement runs (it is cancelled), or before the call has a statement at all, e.g. while it
// still connects (the statement is then cancelled as soon as it is published).
class CallStop
{
public:
    void begin(); // a new call: a stop of an earlier one does not count
    void requestStop();
    bool stopRequested() const;

    // Publishes the call's running statement; throws stoppedError() when a stop came first.
    void publish(const odbc::Handle &statement);
    void withdraw();

private:
    mutable std::mutex m_mutex;
    SQLHSTMT m_statement = nullptr; // the handle the statement's calls take
    const odbc::StatementCalls *m_calls = nullptr;
    bool m_stop = false;
};

// Publishes a statement for the length of a scope.
class PublishedStatement
{
public:
    PublishedStatement(CallStop &stop, const odbc::Handle &statement) : m_stop(stop)
    {
        m_stop.publish(statement);
    }
    ~PublishedStatement() { m_stop.withdraw(); }
    PublishedStatement(const PublishedStatement &) = delete;
    PublishedStatement &operator=(const PublishedStatement &) = delete;

private:
    CallStop &m_stop;
};

// "Stopped by the user.": what a call that the user stopped ends with, whatever the driver
// said about the cancelled statement.
DbError stoppedError();
bool isStopped(const DbError &error);

// A new call on stop, waited for through runBlocking with Stop wired to it. A failure after a
// stop was requested becomes stoppedError(); a call that finished anyway keeps its result.
void runStoppable(CallStop &stop, const std::function<void()> &work);

// Whether the user stopped the call whose work runs on this thread (false outside such work):
// for a wait that no statement can cancel, such as a connect.
bool currentCallStopped();

} // namespace db
